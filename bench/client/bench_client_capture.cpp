// The live core's capture tick for one new frame of the push frame block
// (lock, header, conversion into the I420 frame, unlock), at 1280x720 and
// 960x540, against libyuv's ARGBToI420 of the same pixels alone: the target
// is 1.2x. The lock is held for the whole tick, so the tick's time is also
// what the writer may wait; a memcpy of one frame (what the writer itself
// holds the lock for) is printed beside it.
#include "hxpushframereader.h"

#include "../support/ratioreporter.h"

#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <QCoreApplication>
#include <QSharedMemory>
#include <QSize>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

// A push block as the core makes it, with one frame of a gradient in it.
struct Block
{
    explicit Block(const QSize &size)
        : memory(QStringLiteral("push_%1x%2_b%3").arg(size.width()).arg(size.height()).arg(getpid()))
    {
        const int pixels = size.width() * size.height();
        if (!memory.create(pixels * 4 + 1024))
            return;
        auto *data = static_cast<uint8_t *>(memory.data());
        const qint64 header[4] = {1, 5, size.width(), size.height()};
        std::memcpy(data, header, sizeof header);
        for (int i = 0; i < pixels; ++i) {
            data[32 + i * 4] = uint8_t(i % size.width());
            data[32 + i * 4 + 1] = uint8_t(i / size.width());
            data[32 + i * 4 + 2] = uint8_t(i * 7);
            data[32 + i * 4 + 3] = 255;
        }
    }
    // A new frame is a new stamp.
    void touch(qint64 stamp) { std::memcpy(memory.data(), &stamp, sizeof stamp); }
    const uint8_t *pixels() const { return static_cast<const uint8_t *>(memory.constData()) + 32; }

    QSharedMemory memory;
};

void BM_CaptureTick(benchmark::State &state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    Block block(size);
    HxPushFrameReader reader;
    reader.setName(block.memory.key());
    QByteArray i420(size.width() * size.height() * 3 / 2, 0);
    qint64 stamp = 1;
    for (auto _ : state) {
        block.touch(++stamp);
        if (reader.read(size, i420) != HxPushFrameReader::Converted) {
            state.SkipWithError("the frame was not converted");
            break;
        }
        benchmark::DoNotOptimize(i420.data());
    }
}

void BM_LibyuvARGBToI420(benchmark::State &state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    Block block(QSize(w, h));
    std::vector<uint8_t> i420(size_t(w) * h * 3 / 2);
    uint8_t *y = i420.data(), *u = y + w * h, *v = u + w * h / 4;
    for (auto _ : state) {
        libyuv::ARGBToI420(block.pixels(), w * 4, y, w, u, w / 2, v, w / 2, w, h);
        benchmark::DoNotOptimize(i420.data());
    }
}

void BM_MemcpyOneFrame(benchmark::State &state)
{
    const size_t bytes = size_t(state.range(0)) * size_t(state.range(1)) * 4;
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    }
}

// A second of both sides' work first, so that neither pays for a cold
// processor (clock ramping up) or first page touches.
void warmUp()
{
    const QSize size(1280, 720);
    Block block(size);
    HxPushFrameReader reader;
    reader.setName(block.memory.key());
    QByteArray i420(size.width() * size.height() * 3 / 2, 0);
    auto *y = reinterpret_cast<uint8_t *>(i420.data());
    uint8_t *u = y + size.width() * size.height(), *v = u + size.width() * size.height() / 4;
    qint64 stamp = 1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < until) {
        block.touch(++stamp);
        reader.read(size, i420);
        libyuv::ARGBToI420(block.pixels(), size.width() * 4, y, size.width(), u, size.width() / 2, v,
                           size.width() / 2, size.width(), size.height());
    }
}

BENCHMARK(BM_CaptureTick)->Args({1280, 720})->Args({960, 540})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibyuvARGBToI420)->Args({1280, 720})->Args({960, 540})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyOneFrame)->Args({1280, 720})->Args({960, 540})->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    warmUp();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bool ok = true;
    for (const char *size : {"1280/720", "960/540"}) {
        const std::string s(size);
        ok &= reporter.printRatio("BM_CaptureTick/" + s, "BM_LibyuvARGBToI420/" + s, 1.2);
        std::printf("lock held per tick at %s: %.1f us; memcpy of one frame: %.1f us\n", size,
                    reporter.seconds("BM_CaptureTick/" + s) * 1e6,
                    reporter.seconds("BM_MemcpyOneFrame/" + s) * 1e6);
    }
    return ok ? 0 : 1;
}
