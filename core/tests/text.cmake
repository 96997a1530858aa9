# Text helpers: the stored-text cipher and the pinyin of names.
hx_add_test(tst_hxencoder SOURCES tst_hxencoder.cpp LIBS MivonLiveCore)
hx_add_test(tst_hxhanzi2pinyin SOURCES tst_hxhanzi2pinyin.cpp LIBS MivonLiveCore)
