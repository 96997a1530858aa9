# The audio mixer over the media SDK's mixer, and the three microphone
# capturers: through the publish/subscribe library and Qt Multimedia on a
# private PulseAudio daemon fed with a tone, through the media SDK on its
# virtual microphones.
hx_add_test(tst_live_audiomixer
  SOURCES tst_live_audiomixer.cpp hxlivetestsinks.h
  LIBS Hx::MivonLivePrivate mediasdk
  TIMEOUT 60 LABELS live)

hx_add_test(tst_live_audiocapturers
  SOURCES tst_live_audiocapturers.cpp hxlivelogcapture.h hxlivetestsinks.h
  LIBS Hx::MivonLivePrivate mediasdk conmic PkgConfig::PULSE
  NEEDS pulse
  TIMEOUT 90 LABELS live)
target_include_directories(tst_live_audiocapturers PRIVATE ${CMAKE_SOURCE_DIR}/platform/conmic/tests)
