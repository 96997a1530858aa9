# Hot paths of the core services library, each beside the reference a user
# would pick instead; every executable ends with the ratio it is judged by.
hx_add_benchmark(bench_yuv SOURCES core/bench_yuv.cpp LIBS MivonLiveCore Qt5::Gui yuv::yuv)
