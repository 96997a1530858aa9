# The audio and video players, on local files that ffmpeg makes.
hx_add_test(tst_live_videoplayer
  SOURCES tst_live_videoplayer.cpp hxlivetestsurface.h
  LIBS Hx::HxTestSupportApp Hx::MivonLive Hx::mediasdk Qt5::Multimedia
  TIMEOUT 120 LABELS live)

hx_add_test(tst_live_audioplayer
  SOURCES tst_live_audioplayer.cpp
  LIBS Hx::HxTestSupportApp Hx::MivonLive Hx::mediasdk
  TIMEOUT 120 LABELS live)
