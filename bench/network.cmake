# MQTT dispatch through the real broker (started by the benchmark itself,
# hence the test peers), beside a bare libmosquitto subscriber.
if(TARGET hxtestsupport)
  hx_add_benchmark(bench_mqttdispatch SOURCES network/bench_mqttdispatch.cpp
    LIBS MivonLiveCore PkgConfig::MOSQUITTO Qt5::Network)
endif()
