# Hot paths of the core services library, each beside the reference a user
# would pick instead; every executable ends with the ratio it is judged by.
hx_add_benchmark(bench_yuv SOURCES core/bench_yuv.cpp LIBS MivonLiveCore Qt5::Gui yuv::yuv)
# The reference reads the library's own reading table.
hx_add_benchmark(bench_pinyin SOURCES core/bench_pinyin.cpp LIBS Hx::MivonLiveCorePrivate)
hx_add_benchmark(bench_bus SOURCES core/bench_bus.cpp LIBS MivonLiveCore)
