# The file player decoding and presenting a 60 s 1280x720 H.264+AAC file at
# its highest speed on SDL's dummy drivers, beside `ffmpeg -i file -f null -`
# decoding the same file; prints the CPU-time ratio.
if(TARGET mediasdk AND TARGET hxtestsupport)
  hx_add_benchmark(bench_mediasdk_player SOURCES mediasdk_player/bench_mediasdk_player.cpp
    LIBS mediasdk Qt5::Core)
endif()
