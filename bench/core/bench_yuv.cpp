// 1280x720 ARGB32 to I420: our point-sampled full-range conversion beside
// libyuv's ARGBToI420 on the same buffers, for comparison only. No fair
// anchor exists: libyuv has no point-sampled 4:2:0 conversion, and its
// ARGBToI420 averages each 2x2 block for the chroma (four reads a sample
// where ours takes one) while ours composes every pixel over black first,
// which libyuv does not; the work differs both ways, so no target is set.
#include "ratioreporter.h"

#include <hxyuvutils.h>

#include <libyuv.h>

#include <QByteArray>
#include <QRandomGenerator>

namespace {

constexpr int Width = 1280;
constexpr int Height = 720;

const QByteArray &frame()
{
    static const QByteArray pixels = [] {
        QByteArray data(Width * Height * 4, Qt::Uninitialized);
        QRandomGenerator random(2015);
        for (char &byte : data)
            byte = char(random.bounded(256));
        return data;
    }();
    return pixels;
}

void BM_HxYuv420pFromArgb32(benchmark::State &state)
{
    QByteArray out(Width * Height * 3 / 2, Qt::Uninitialized);
    const auto *src = reinterpret_cast<const uchar *>(frame().constData());
    auto *dst = reinterpret_cast<uchar *>(out.data());
    for (auto _ : state) {
        HxYuvUtils::yuv420pFromArgb32(dst, src, Width, Height);
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HxYuv420pFromArgb32)->Unit(benchmark::kMicrosecond);

void BM_HxYuv420pFromArgb32Premultiplied(benchmark::State &state)
{
    QByteArray out(Width * Height * 3 / 2, Qt::Uninitialized);
    const auto *src = reinterpret_cast<const uchar *>(frame().constData());
    auto *dst = reinterpret_cast<uchar *>(out.data());
    for (auto _ : state) {
        HxYuvUtils::yuv420pFromArgb32Premultiplied(dst, src, Width, Height);
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HxYuv420pFromArgb32Premultiplied)->Unit(benchmark::kMicrosecond);

void BM_LibyuvArgbToI420(benchmark::State &state)
{
    QByteArray out(Width * Height * 3 / 2, Qt::Uninitialized);
    const auto *src = reinterpret_cast<const uint8_t *>(frame().constData());
    auto *y = reinterpret_cast<uint8_t *>(out.data());
    uint8_t *u = y + Width * Height;
    uint8_t *v = u + Width * Height / 4;
    for (auto _ : state) {
        libyuv::ARGBToI420(src, Width * 4, y, Width, u, Width / 2, v, Width / 2, Width, Height);
        benchmark::DoNotOptimize(y);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LibyuvArgbToI420)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("BM_HxYuv420pFromArgb32", "BM_LibyuvArgbToI420", 0);
    reporter.printRatio("BM_HxYuv420pFromArgb32Premultiplied", "BM_LibyuvArgbToI420", 0);
    benchmark::Shutdown();
    return 0;
}
