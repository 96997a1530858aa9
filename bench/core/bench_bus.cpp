// Shared-bus notifications to 10 receivers in the notifying thread, in
// receiver calls per second, beside a plain Qt signal with 10 direct slots.
#include "ratioreporter.h"

#include <hxsharedbus.h>

#include <QCoreApplication>
#include <QObject>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Receivers = 10;

class Counter : public QObject
{
    Q_OBJECT

public:
    long long calls = 0;

public Q_SLOTS:
    // Adds the value, not 1. Both benchmarks send 1, so the sum equals the number of calls.
    void touch(int value) { calls += value; }
};

class Emitter : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void fired(int value);
};

void BM_SharedBusNotify10(benchmark::State &state)
{
    // Receivers are held by pointer because the bus is given their addresses: when the vector
    // grows, only the pointers move.
    std::vector<std::unique_ptr<Counter>> counters;
    for (int i = 0; i < Receivers; ++i) {
        counters.push_back(std::make_unique<Counter>());
        // The leading 2 is what Qt's SIGNAL macro puts before a signature, as SLOT puts a 1.
        // notify has to pass the same string to reach these receivers.
        HxSharedBus::attach("2benchFired(int)", counters.back().get(), SLOT(touch(int)));
    }
    // Built once, so the timed loop does not pay for making the QVariant.
    const QVariant one(1);
    for (auto _ : state)
        HxSharedBus::notify("2benchFired(int)", one);
    long long calls = 0;
    for (const auto &counter : counters)
        calls += counter->calls;
    // kIsRate divides the total by the measured time: 1,000,000 notifications make 10,000,000
    // calls, and over 0.5 s that is 20,000,000 per second.
    state.counters["calls"] = benchmark::Counter(double(calls), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SharedBusNotify10);

void BM_QtSignal10(benchmark::State &state)
{
    Emitter emitter;
    std::vector<std::unique_ptr<Counter>> counters;
    for (int i = 0; i < Receivers; ++i) {
        counters.push_back(std::make_unique<Counter>());
        QObject::connect(&emitter, &Emitter::fired, counters.back().get(), &Counter::touch,
                         Qt::DirectConnection);
    }
    for (auto _ : state)
        emit emitter.fired(1);
    long long calls = 0;
    for (const auto &counter : counters)
        calls += counter->calls;
    state.counters["calls"] = benchmark::Counter(double(calls), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QtSignal10);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double bus = reporter.seconds("BM_SharedBusNotify10");
    const double qt = reporter.seconds("BM_QtSignal10");
    // A benchmark left out by a command line filter has no time to divide by. At 2 microseconds a
    // notification, 10 receivers give 5,000,000 calls per second.
    if (bus > 0 && qt > 0) {
        std::printf("shared bus: %.0f receiver calls per second (%.0f notifications per second)\n",
                    Receivers / bus, 1 / bus);
        std::printf("plain Qt signal: %.0f receiver calls per second\n", Receivers / qt);
    }
    reporter.printRatio("BM_SharedBusNotify10", "BM_QtSignal10", 0);
    benchmark::Shutdown();
    return 0;
}

#include "bench_bus.moc"
