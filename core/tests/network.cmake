# Web API, MQTT, object storage and downloads, each against its real peer.
hx_add_test(tst_hxwebservice SOURCES tst_hxwebservice.cpp LIBS Hx::MivonLiveCore
  TIMEOUT 90 LABELS network)
hx_add_test(tst_hxmqttservice SOURCES tst_hxmqttservice.cpp LIBS Hx::MivonLiveCore
  TIMEOUT 90 LABELS network)
# The upload of a 2.1 GiB file moves and hashes it three times over.
hx_add_test(tst_hxossservice SOURCES tst_hxossservice.cpp LIBS Hx::MivonLiveCore TIMEOUT 180
  LABELS network)
hx_add_test(tst_hxdownloadmanager SOURCES tst_hxdownloadmanager.cpp LIBS Hx::MivonLiveCore TIMEOUT 90 LABELS network)
