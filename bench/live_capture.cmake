# The item capture from a QML scene through the push frame block and the
# memory source to I420, beside QQuickWindow::grabWindow plus libyuv.
hx_add_benchmark(bench_live_capture SOURCES live_capture/bench_live_capture.cpp
  LIBS MivonLive HxQuickEffects Qt5::Quick Qt5::Multimedia yuv::yuv)
