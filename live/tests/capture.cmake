# The item capture into push frame blocks and the shared-memory frame source,
# over blocks that the tests make. The capture renders QML offscreen with the
# software scene graph.
hx_add_test(tst_live_videocapturer
  SOURCES tst_live_videocapturer.cpp hxlivepushblock.h
  LIBS Hx::MivonLivePrivate Hx::mediasdk Hx::HxQuickEffects Hx::MivonCore Qt5::Quick
  TIMEOUT 90 LABELS live)

hx_add_test(tst_live_memorysource
  SOURCES tst_live_memorysource.cpp hxlivepushblock.h hxlivetestsurface.h
  LIBS Hx::MivonLive Qt5::Multimedia
  TIMEOUT 60 LABELS live)

hx_add_test(tst_live_sharedblock
  SOURCES tst_live_sharedblock.cpp
  LIBS Hx::MivonLive
  LABELS live)
