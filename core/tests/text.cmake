# Text helpers: the stored-text cipher and the pinyin of names.
hx_add_test(tst_hxencoder SOURCES tst_hxencoder.cpp LIBS Hx::MivonLiveCore)
hx_add_test(tst_hxhanzi2pinyin SOURCES tst_hxhanzi2pinyin.cpp LIBS Hx::MivonLiveCore)
# The reader of outside JSON, against Qt's own parser.
hx_add_test(tst_hxjson SOURCES tst_hxjson.cpp LIBS Hx::MivonLiveCore)
