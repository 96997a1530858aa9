# The WebRTC-style push and pull streams over our publish/subscribe library:
# its trace hook shows the calls the request maps make, and a push and a pull
# connect to each other on 127.0.0.1, with a private PulseAudio daemon whose
# default microphone hears a tone.
hx_add_test(tst_live_webrtc
  SOURCES tst_live_webrtc.cpp
  LIBS Hx::HxTestSupportApp Hx::MivonLivePrivate Hx::mediasdk Hx::conmic PkgConfig::PULSE
  NEEDS pulse
  TIMEOUT 90 LABELS live)
# GLib's own leak at exit (see the file); without ASan the variable is ignored.
set_property(TEST tst_live_webrtc APPEND PROPERTY
  ENVIRONMENT
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan-gstreamer.supp:fast_unwind_on_malloc=0")
