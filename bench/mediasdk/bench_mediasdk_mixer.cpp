// The audio mixer's arithmetic beside what a user would write instead: a
// plain saturating int16 add of the same five stereo blocks of 2048 values,
// left to the compiler's vectoriser and built for the same targets. The mixer does more per value (a gain
// in double precision, truncation toward zero, a clip after every slot and
// the master gain), so it is judged on staying within twice the plain add.
#include "ratioreporter.h"
#include "caudiomix.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int Values = CAudioMix::BlockValues;
constexpr int Blocks = 5;

struct Fixture
{
    Fixture()
    {
        std::mt19937 random(7);
        std::uniform_int_distribution<int> sample(-20000, 20000);
        for (auto &block : blocks) {
            block.resize(Values);
            for (short &value : block)
                value = short(sample(random));
        }
    }
    std::vector<short> blocks[Blocks];
    // Volumes 90, 75, 60, 100 and 45 on the mixer's volume scale, rounded to
    // single precision as the mixer keeps its gains.
    const double gains[Blocks] = {0.4869f, 0.1476f, 0.0447f, 1.0f, 0.0074f};
    const double masterGain = 0.8f;
};

const Fixture &fixture()
{
    static const Fixture f;
    return f;
}

// What a user would write: add each block with saturation. Built for the
// same targets as the mixer's kernels (AVX2 where the processor has it,
// picked by the loader), so neither side wins by its instruction set.
__attribute__((noinline, target_clones("avx2", "default"))) void saturatingAdd(short *__restrict out, const short *__restrict block, int count)
{
    for (int i = 0; i < count; ++i) {
        const int sum = out[i] + block[i];
        out[i] = short(sum < -32768 ? -32768 : (sum > 32767 ? 32767 : sum));
    }
}

void BM_PlainSaturatingAdd(benchmark::State &state)
{
    const Fixture &f = fixture();
    std::vector<short> out(Values);
    for (auto _ : state) {
        std::memset(out.data(), 0, Values * sizeof(short));
        for (const auto &block : f.blocks)
            saturatingAdd(out.data(), block.data(), Values);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Values * Blocks);
}
BENCHMARK(BM_PlainSaturatingAdd);

// The arithmetic of one mix step, as the mix thread runs it.
void BM_MixerWithGains(benchmark::State &state)
{
    const Fixture &f = fixture();
    std::vector<short> sum(Values);
    std::vector<short> out(Values);
    for (auto _ : state) {
        std::memset(sum.data(), 0, Values * sizeof(short));
        for (int b = 0; b < Blocks; ++b)
            CAudioMix::AddScaled(sum.data(), f.blocks[b].data(), Values, f.gains[b]);
        CAudioMix::Scale(out.data(), sum.data(), Values, f.masterGain);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Values * Blocks);
}
BENCHMARK(BM_MixerWithGains);

// A whole mix step with its feeding: five blocks copied into the slots'
// rings under their locks, popped, mixed and handed to the output.
void BM_MixStepWithFeeding(benchmark::State &state)
{
    const Fixture &f = fixture();
    int64_t handed = 0;
    CAudioMix mix([&](const short *pcm, int, int64_t) {
        benchmark::DoNotOptimize(pcm);
        ++handed;
    });
    const int volumes[Blocks] = {90, 75, 60, 100, 45};
    for (int b = 0; b < Blocks; ++b)
        mix.SetSlotVolume(b + 1, volumes[b]);
    mix.SetMasterVolume(97);
    for (auto _ : state) {
        for (int b = 0; b < Blocks; ++b)
            mix.AddAudioMixData(f.blocks[b].data(), Values, 0, b + 1);
        mix.MixStep();
    }
    state.SetItemsProcessed(state.iterations() * Values * Blocks);
    if (handed != int64_t(state.iterations()))
        state.SkipWithError("a mix step handed out no block");
}
BENCHMARK(BM_MixStepWithFeeding);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("BM_MixerWithGains", "BM_PlainSaturatingAdd", 2.0);
    reporter.printRatio("BM_MixStepWithFeeding", "BM_PlainSaturatingAdd", 0);
    benchmark::Shutdown();
    return 0;
}
