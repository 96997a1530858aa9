# Frame conversion for the encoders and the stopwatch beside it.
# Checked against libyuv's full-range BT.601 conversion.
hx_add_test(tst_hxyuvutils SOURCES tst_hxyuvutils.cpp LIBS Hx::MivonLiveCore Qt5::Gui yuv::yuv)
hx_add_test(tst_hxprofiler SOURCES tst_hxprofiler.cpp LIBS Hx::MivonLiveCore)
