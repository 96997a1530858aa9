# List models shown by QML.
hx_add_test(tst_hxlistmodel SOURCES tst_hxlistmodel.cpp LIBS Hx::HxListModel Qt5::Qml Qt5::Quick)
