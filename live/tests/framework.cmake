# The media framework: SDK lifetime and callbacks, sources and sinks, the
# player base and the custom events. The tests drive the SDK's callbacks
# through the private classes, hence the private include folder.
hx_add_test(tst_live_framework
  SOURCES tst_live_framework.cpp
  LIBS Hx::MivonLivePrivate Hx::mediasdk Qt5::Multimedia
  TIMEOUT 60 LABELS live)

hx_add_test(tst_live_framering
  SOURCES tst_live_framering.cpp
  LIBS Hx::MivonLivePrivate Hx::mediasdk Qt5::Multimedia
  TIMEOUT 60 LABELS live)
