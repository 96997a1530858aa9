# The audio mixer over the media SDK's mixer, and the three microphone
# capturers: through the publish/subscribe library and Qt Multimedia on a
# private PulseAudio daemon fed with a tone, through the media SDK on its
# virtual microphones.
hx_add_test(tst_live_audiomixer
  SOURCES tst_live_audiomixer.cpp
  LIBS Hx::HxTestSupportApp Hx::MivonLivePrivate Hx::mediasdk
  TIMEOUT 60 LABELS live)

hx_add_test(tst_live_audiocapturers
  SOURCES tst_live_audiocapturers.cpp
  LIBS Hx::HxTestSupportApp Hx::MivonLivePrivate Hx::mediasdk Hx::conmic PkgConfig::PULSE
  NEEDS pulse
  TIMEOUT 90 LABELS live)
# The publish/subscribe capturer brings GStreamer in: GLib's own leak at exit
# (see the file); without ASan the variable is ignored.
set_property(TEST tst_live_audiocapturers APPEND PROPERTY
  ENVIRONMENT
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan-gstreamer.supp:fast_unwind_on_malloc=0")
