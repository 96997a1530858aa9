# The live media library: pictures from a media SDK thread to a sink and to a
# video surface on the GUI thread, against delivery on the GUI thread itself.
hx_add_benchmark(bench_live_delivery SOURCES live/bench_live_delivery.cpp
  LIBS MivonLive mediasdk Qt5::Multimedia)
if(TARGET bench_live_delivery)
  # The framework's private classes: the SDK's frame callback of a stream.
  target_include_directories(bench_live_delivery PRIVATE ${CMAKE_SOURCE_DIR}/live/src)
endif()
