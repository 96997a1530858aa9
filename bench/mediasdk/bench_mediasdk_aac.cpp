// The SDK's AAC path (CAudioEncoder: the "pcm data" ring, the encoder
// thread, the sample-format conversion and FFmpeg's AAC encoder, with the
// settings the pusher opens it with) beside the ffmpeg command line encoding
// the same stereo PCM at 44100 Hz and 64 kbit/s. Both are paced in real time
// (the SDK fed in 10 ms blocks, as the live core's mixer hands them over;
// ffmpeg reading with -re), in rounds that alternate between the two; the
// figure is the CPU time each spent over the same seconds of sound (the
// SDK's whole process, ffmpeg's child), and their ratio per round.
#include "caudioencoder.h"
#include "hxtestffmpeg.h"
#include "mediasdk.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

namespace {

constexpr int SampleRate = 44100;
constexpr int Seconds = 20;
constexpr int SamplesPerBlock = 441;
constexpr int AudioBitRate = 64000;

QTemporaryDir *folder = nullptr;
std::vector<short> tone; // Seconds of stereo PCM
std::vector<double> sdkCpu;
std::vector<double> ffmpegCpu;
std::atomic<long long> sdkPackets {0};

double cpuSeconds(const rusage &usage)
{
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void makeInput()
{
    tone.resize(size_t(SampleRate) * Seconds * 2);
    uint32_t noise = 3;
    for (size_t i = 0; i < tone.size() / 2; ++i) {
        const double t = double(i) / SampleRate;
        noise = noise * 1103515245u + 12345u;
        // Two tones and a little noise: the encoder has a spectrum to code.
        const short value
            = static_cast<short>(6000 * std::sin(2 * M_PI * 440 * t) + 2000 * std::sin(2 * M_PI * 1330 * t)
                                 + int((noise >> 16) & 0x1ff) - 256);
        tone[2 * i] = value;
        tone[2 * i + 1] = static_cast<short>(value / 2);
    }
    QFile audio(folder->filePath("tone.pcm"));
    if (audio.open(QIODevice::WriteOnly))
        audio.write(reinterpret_cast<const char *>(tone.data()), qint64(tone.size() * sizeof(short)));
}

// The AAC context as the pusher opens it for its audio stream.
AVCodecContext *openLikeThePusher()
{
    const AVCodec *codec = avcodec_find_encoder_by_name("libfdk_aac");
    if (!codec)
        codec = avcodec_find_encoder_by_name("aac");
    if (!codec)
        return nullptr;
    AVCodecContext *context = avcodec_alloc_context3(codec);
    if (!context)
        return nullptr;
    context->sample_rate = SampleRate;
    av_channel_layout_from_mask(&context->ch_layout, AV_CH_LAYOUT_STEREO);
    context->codec_type = AVMEDIA_TYPE_AUDIO;
    context->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    context->time_base = AVRational {1, SampleRate};
    context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER; // FLV asks for it
    context->bit_rate = AudioBitRate;
    context->frame_size = 1024;
    if (avcodec_open2(context, codec, nullptr) < 0)
        avcodec_free_context(&context);
    return context;
}

// CPU seconds of the SDK's path over the sound; < 0 when it cannot run.
double runSdk()
{
    {
        AVCodecContext *context = openLikeThePusher();
        if (!context)
            return -1;
        rusage before {};
        getrusage(RUSAGE_SELF, &before);
        {
            // The pusher copies each packet into its ring; so does this.
            std::vector<uint8_t> kept;
            CAudioEncoder encoder(context, [&](AVPacket *packet, int64_t) {
                kept.assign(packet->data, packet->data + packet->size);
                ++sdkPackets;
            });
            encoder.StartEncode();
            const auto start = std::chrono::steady_clock::now();
            const int blocks = SampleRate * Seconds / SamplesPerBlock;
            for (int block = 0; block < blocks; ++block) {
                std::this_thread::sleep_until(
                    start
                    + std::chrono::microseconds(static_cast<long long>(block) * SamplesPerBlock * 1000000
                                                / SampleRate));
                encoder.AddAudio(tone.data() + size_t(block) * SamplesPerBlock * 2, SamplesPerBlock * 2,
                                 static_cast<long long>(block) * 10);
            }
            encoder.StopEncode();
        }
        rusage after {};
        getrusage(RUSAGE_SELF, &after);
        avcodec_free_context(&context);
        return cpuSeconds(after) - cpuSeconds(before);
    }
}

// CPU seconds of ffmpeg's child over the same sound; < 0 when it fails.
double runFfmpeg()
{
    const QByteArray program = HxTestFfmpeg::ffmpegProgram().toUtf8();
    const QByteArray audio = folder->filePath("tone.pcm").toUtf8();
    const QByteArray bitRate = QByteArray::number(AudioBitRate);
    const std::vector<const char *> arguments = {program.constData(),
                                                 "-hide_banner",
                                                 "-nostdin",
                                                 "-loglevel",
                                                 "error",
                                                 "-threads",
                                                 "1",
                                                 "-re",
                                                 "-f",
                                                 "s16le",
                                                 "-ar",
                                                 "44100",
                                                 "-ac",
                                                 "2",
                                                 "-i",
                                                 audio.constData(),
                                                 "-c:a",
                                                 "aac",
                                                 "-b:a",
                                                 bitRate.constData(),
                                                 "-ar",
                                                 "44100",
                                                 "-ac",
                                                 "2",
                                                 "-f",
                                                 "null",
                                                 "-",
                                                 nullptr};
    const pid_t child = fork();
    if (child == 0) {
        execv(arguments[0], const_cast<char *const *>(arguments.data()));
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return cpuSeconds(usage);
}

int rounds = 3;

// The rounds alternate between the two, so that a change of load falls on
// both.
void BM_AacRounds(benchmark::State &state)
{
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            const double sdk = runSdk();
            const double ffmpeg = runFfmpeg();
            if (sdk < 0 || ffmpeg < 0) {
                state.SkipWithError(sdk < 0 ? "no AAC encoder" : "ffmpeg failed");
                return;
            }
            sdkCpu.push_back(sdk);
            ffmpegCpu.push_back(ffmpeg);
        }
        state.counters["sdk_cpu_s"] = sdkCpu.back();
        state.counters["ffmpeg_cpu_s"] = ffmpegCpu.back();
    }
}

} // namespace

BENCHMARK(BM_AacRounds)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    HX_InitSDK();
    QTemporaryDir temporary;
    if (!temporary.isValid())
        return 1;
    folder = &temporary;
    makeInput();
    const char *repeat = std::getenv("HX_BENCH_REPEAT");
    rounds = std::max(1, repeat ? std::atoi(repeat) : 3);
    benchmark::RunSpecifiedBenchmarks();
    HX_UnInitSDK();
    double load[3] = {};
    getloadavg(load, 3);
    const size_t n = std::min(sdkCpu.size(), ffmpegCpu.size());
    if (n == 0)
        return 1;
    std::vector<double> ratios;
    for (size_t i = 0; i < n; ++i) {
        ratios.push_back(sdkCpu[i] / ffmpegCpu[i]);
        printf("round %zu: SDK %.3f s, ffmpeg %.3f s of CPU for %d s of sound: %.3f\n", i + 1, sdkCpu[i],
               ffmpegCpu[i], Seconds, ratios.back());
    }
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios[ratios.size() / 2];
    printf("AAC CPU time, SDK / ffmpeg, median of %zu rounds: %.3f (target <= 1.50): %s; load average %.2f\n",
           n, median, median <= 1.5 ? "met" : "MISSED", load[0]);
    return 0;
}
