# The media SDK's audio mixer beside a plain saturating add of the same blocks.
if(TARGET mediasdk_internal)
  hx_add_benchmark(bench_mediasdk_mixer SOURCES mediasdk_mixer/bench_mixer.cpp LIBS mediasdk_internal)
endif()
