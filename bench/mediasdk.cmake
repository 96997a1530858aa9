# The media SDK's push path (1280x720 at 30 frames a second with stereo PCM
# into the local RTMP server) beside the ffmpeg command line pushing the same
# raw input with the same encoder settings; prints the CPU-time ratio and the
# time from feeding a picture to its packet leaving the pusher.
if(TARGET mediasdk_internal AND TARGET hxtestsupport
   AND EXISTS "${CMAKE_SOURCE_DIR}/tests/support/include/hxtestrtmpserver.h")
  hx_add_benchmark(bench_mediasdk_push SOURCES mediasdk/bench_mediasdk_push.cpp
    LIBS mediasdk_internal Qt5::Core)
endif()
