# The named-notification buses, with real worker threads.
hx_add_test(tst_hxsharedbus SOURCES tst_hxsharedbus.cpp busfixtures.h LIBS Hx::MivonLiveCore)
hx_add_test(tst_hxscopedbus SOURCES tst_hxscopedbus.cpp busfixtures.h LIBS Hx::MivonLiveCore)
