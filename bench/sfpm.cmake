# The sort/filter proxy model over a 5,000-row list against Qt's own
# QSortFilterProxyModel with the same rules in C++; prints the ratios.
hx_add_benchmark(bench_sfpm SOURCES sfpm/bench_sfpm.cpp LIBS MivonLiveCore Qt5::Qml)
