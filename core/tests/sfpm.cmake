# The sort/filter proxy model with its filters, sorters and proxy roles,
# driven from QML over an HxListModel.
foreach(group model filters sorters proxyroles)
  hx_add_test(tst_sfpm_${group}
    SOURCES sfpm/tst_sfpm_${group}.cpp sfpm/sfpmfixture.h sfpm/sfpm.qrc
    LIBS Hx::MivonLiveCore Qt5::Qml Qt5::Gui)
endforeach()
