# Frame conversion for the encoders and the stopwatch beside it.
hx_add_test(tst_hxyuvutils SOURCES tst_hxyuvutils.cpp LIBS MivonLiveCore Qt5::Gui)
hx_add_test(tst_hxprofiler SOURCES tst_hxprofiler.cpp LIBS MivonLiveCore)
