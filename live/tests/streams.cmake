# The RTMP push and pull streams, against a private nginx-rtmp server.
set(live_stream_test_sources hxlivertmpprobe.h)

hx_add_test(tst_live_pushstream
  SOURCES tst_live_pushstream.cpp ${live_stream_test_sources}
  LIBS Hx::HxTestSupportApp Hx::MivonLivePrivate Hx::mediasdk Qt5::Multimedia
  TIMEOUT 120 LABELS live)

hx_add_test(tst_live_pushretry
  SOURCES tst_live_pushretry.cpp hxlivegateproxy.h ${live_stream_test_sources}
  LIBS Hx::HxTestSupportApp Hx::MivonLivePrivate Hx::mediasdk Qt5::Multimedia Qt5::Network
  TIMEOUT 120 LABELS live)

# Its sound plays on the private PulseAudio daemon's virtual speakers, so the
# output device can be chosen by name.
hx_add_test(tst_live_pullstream
  SOURCES tst_live_pullstream.cpp hxlivetestsurface.h ${live_stream_test_sources}
  LIBS Hx::MivonLivePrivate Hx::mediasdk Qt5::Multimedia
  NEEDS pulse
  TIMEOUT 120 LABELS live)
set_property(TEST tst_live_pullstream APPEND PROPERTY ENVIRONMENT "SDL_AUDIODRIVER=pulseaudio")
# SDL2's own leak inside libpulse (see lsan.supp); without ASan the variable is ignored.
set_property(TEST tst_live_pullstream APPEND PROPERTY
  ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp")
