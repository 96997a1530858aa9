// 30 s of synthetic 1280x720 I420 at 30 frames a second with stereo PCM,
// pushed through the media SDK to a local nginx, against the ffmpeg command
// line pushing the same raw pictures and samples with the same encoder
// settings to the same server. Both are paced in real time, one after the
// other; the figure is the CPU time each spent (the SDK's process, ffmpeg's
// child). The SDK run also times each picture from HX_AddCaptureData_Yuv to
// the moment the FLV muxer has written its packet to the connection (the
// pusher writes without FFmpeg's interleaving queue, which would hold a
// packet back after the call returned).
#include "cpushsession.h"
#include "cstreampusher.h"
#include "hxtestffmpeg.h"
#include "hxtestrtmpserver.h"
#include "mediasdk.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <numeric>
#include <thread>
#include <unordered_map>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr int FrameRate = 30;
constexpr int Seconds = 30;
// Must divide Seconds * FrameRate evenly: 900 / 90 gives ten whole passes. With a remainder,
// ffmpeg's loop count below would be rounded down and its run would be shorter than the SDK's.
constexpr int LoopFrames = 90; // the raw clip that both loop over
constexpr int SampleRate = 44100;
// Counted per channel, so a stereo block holds 882 values. 30 s make 44100 * 30 / 441 = 3000
// blocks with nothing left over.
constexpr int SamplesPerBlock = 441; // 10 ms blocks, as a mixer hands them over
constexpr int VideoBitRate = 1500000;
constexpr int AudioBitRate = 64000;
constexpr size_t FrameBytes = size_t(Width) * Height * 3 / 2;

// Both point at locals of main, which sets them before makeInput and the benchmarks use them;
// nothing here owns them.
HxTestRtmpServer *server = nullptr;
QTemporaryDir *folder = nullptr;
std::vector<char> clip; // LoopFrames pictures
std::vector<short> tone; // Seconds of stereo PCM

// Both stay 0 when their benchmark fails or is filtered out, and main then prints no ratio.
double sdkCpuSeconds = 0;
double ffmpegCpuSeconds = 0;
std::vector<double> latenciesMs;

double cpuSeconds(const rusage &usage)
{
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Moving texture with some detail, so the encoder has real work to do.
void makeInput()
{
    clip.resize(FrameBytes * LoopFrames);
    uint32_t noise = 7;
    for (int n = 0; n < LoopFrames; ++n) {
        char *y = clip.data() + FrameBytes * n;
        for (int row = 0; row < Height; ++row) {
            for (int column = 0; column < Width; ++column) {
                // One value from 0 to 63 per 16x16 cell, the cells moving left by 3 pixels a
                // picture. In picture 0, column 16 of row 0 gives 7919 & 63 = 47, and column 0 of
                // row 16 gives 104729 & 63 = 25.
                const int blockNoise = ((column + 3 * n) / 16 * 7919 + row / 16 * 104729) & 0x3f;
                // The sum can pass 255; the cast keeps its low eight bits, so the brightness wraps
                // around.
                y[row * Width + column] = static_cast<char>(((column + 2 * n) ^ (row + n)) + blockNoise);
            }
        }
        // Fills both chroma planes in one pass. The generator starts from a fixed seed and runs on
        // from picture to picture, so each run of the program encodes the same clip.
        for (size_t i = size_t(Width) * Height; i < FrameBytes; ++i) {
            noise = noise * 1103515245u + 12345u;
            // At most 128 + 15 + 31 = 174, so chroma never wraps. The noise comes from high bits
            // because the low bits of such a generator repeat after a short period.
            y[i] = static_cast<char>(128 + ((noise >> 24) & 0x0f) + ((i / 64 + n) & 0x1f));
        }
    }
    // Unlike the clip, the sound is held at full length and is not looped.
    tone.resize(size_t(SampleRate) * Seconds * 2);
    for (size_t i = 0; i < tone.size() / 2; ++i) {
        const double t = double(i) / SampleRate;
        // The two amplitudes add up to at most 8000, well inside the range of a short.
        const short value
            = static_cast<short>(6000 * std::sin(2 * M_PI * 440 * t) + 2000 * std::sin(2 * M_PI * 1330 * t));
        tone[2 * i] = value;
        tone[2 * i + 1] = value;
    }
    QFile video(folder->filePath("clip.yuv"));
    QFile audio(folder->filePath("tone.pcm"));
    if (!video.open(QIODevice::WriteOnly) || !audio.open(QIODevice::WriteOnly))
        return;
    // Both files are flushed and closed when the QFile objects go out of scope, before the ffmpeg
    // child opens them.
    video.write(clip.data(), qint64(clip.size()));
    audio.write(reinterpret_cast<const char *>(tone.data()), qint64(tone.size() * sizeof(short)));
}

// Feeds pictures and sound from this one thread, merging two timelines by due time, while the sent
// observer matches each written video packet to its feeding time by timestamp. CPU time is read
// from just after the starts until both stops have returned, so HX_InitPush is left out and the
// work done while stopping is counted.
void BM_SdkPush(benchmark::State &state)
{
    for (auto _ : state) {
        HX_HANDLE push = HX_CreatePush();
        HX_SetVideoCapPara(push, Width, Height, FrameRate);
        HX_SetVideoEnPara(push, VideoBitRate);
        HX_SetAudioEnPara(push, AudioBitRate);
        const QByteArray url = server->rtmpUrl(QStringLiteral("sdk")).toUtf8();
        if (HX_InitPush(push, nullptr, nullptr, url.constData(), false, 2000) != 0) {
            state.SkipWithError("HX_InitPush failed");
            HX_ReleasePush(push);
            return;
        }

        using Clock = std::chrono::steady_clock;
        // Guards fedAt, which the feeding loop fills and the observer searches and empties.
        std::mutex lock;
        std::unordered_map<long long, Clock::time_point> fedAt;
        latenciesMs.clear();
        // The lambda holds lock and fedAt by reference, so it must not be called after this
        // iteration ends; the push is stopped and released before that. It is set before
        // HX_StartPush so that the first picture is timed too.
        HandleObject<CPushSession>(push)->Pusher()->SetSentObserver([&](int stream, int64_t ptsMs) {
            // Only pictures are in fedAt, but sound can carry the same timestamp: picture 3 and
            // block 10 are both due at 100 ms. Without this test a sound packet could be taken for
            // the picture.
            if (stream != 0)
                return;
            // Read before taking the lock, so that waiting for it does not count as latency.
            const Clock::time_point now = Clock::now();
            std::lock_guard<std::mutex> guard(lock);
            const auto it = fedAt.find(ptsMs);
            if (it != fedAt.end()) {
                latenciesMs.push_back(std::chrono::duration<double, std::milli>(now - it->second).count());
                fedAt.erase(it);
            }
        });

        HX_StartEncode(push);
        HX_StartPush(push);
        rusage before {};
        getrusage(RUSAGE_SELF, &before);
        // Timestamps count from the SDK's own clock, while the pacing below runs on the steady
        // clock.
        long long base = 0;
        HX_GetCurrentTime(base);
        const Clock::time_point start = Clock::now();
        const int frames = Seconds * FrameRate;
        const int blocks = Seconds * SampleRate / SamplesPerBlock;
        int frame = 0, block = 0;
        while (frame < frames || block < blocks) {
            // Due times are worked out from the index, not added up, so rounding does not build up
            // over the run.
            const double videoDue = frame * 1000.0 / FrameRate;
            const double audioDue = block * 1000.0 * SamplesPerBlock / SampleRate;
            // The earlier item goes first and a picture wins a tie: picture 0, blocks 0 to 3 (0 to
            // 30 ms), picture 1 (33.3 ms), block 4 (40 ms). Once one kind runs out, the other is
            // fed alone.
            const bool video = frame < frames && (block >= blocks || videoDue <= audioDue);
            const double due = video ? videoDue : audioDue;
            // Sleeps until a fixed point in time, so after a slow call the following items go out
            // at once until the schedule is caught up.
            std::this_thread::sleep_until(start
                                          + std::chrono::microseconds(static_cast<long long>(due * 1000)));
            if (video) {
                // Cut to whole milliseconds (0, 33, 66, 100), which still differ from picture to
                // picture and so serve as keys. The SDK must get the very value stored in fedAt,
                // or the observer finds no match.
                const long long pts = base + static_cast<long long>(videoDue);
                {
                    std::lock_guard<std::mutex> guard(lock);
                    // Stored before the call, since the packet may be written before it returns.
                    // The lock is released first, so an observer called from within
                    // HX_AddCaptureData_Yuv can take it.
                    fedAt[pts] = Clock::now();
                }
                HX_AddCaptureData_Yuv(push, clip.data() + FrameBytes * (frame % LoopFrames), Width, Height,
                                      pts);
                ++frame;
            } else {
                // Offset and length count values of both channels. The last block, 2999, starts at
                // 2645118 and ends exactly at the end of tone, 2646000.
                HX_AddCaptureData_Pcm(push, tone.data() + size_t(block) * SamplesPerBlock * 2,
                                      SamplesPerBlock * 2, base + static_cast<long long>(audioDue));
                ++block;
            }
        }
        HX_StopEncode(push);
        HX_StopPush(push);
        rusage after {};
        getrusage(RUSAGE_SELF, &after);
        HX_ReleasePush(push);
        sdkCpuSeconds = cpuSeconds(after) - cpuSeconds(before);
        state.counters["cpu_s"] = sdkCpuSeconds;
        state.counters["frames_sent"] = double(latenciesMs.size());
    }
}

// Runs ffmpeg as a child on the files from makeInput and takes its CPU time from wait4. That
// covers the child's whole life, its start and connection included.
void BM_FfmpegPush(benchmark::State &state)
{
    // These arrays stay in named variables because the argument list keeps only raw pointers into
    // them; a temporary would leave a dangling pointer.
    const QByteArray program = HxTestFfmpeg::ffmpegProgram().toUtf8();
    const QByteArray video = folder->filePath("clip.yuv").toUtf8();
    const QByteArray audio = folder->filePath("tone.pcm").toUtf8();
    const QByteArray url = server->rtmpUrl(QStringLiteral("ffmpeg")).toUtf8();
    const QByteArray size = QByteArray::number(Width) + "x" + QByteArray::number(Height);
    const QByteArray rate = QByteArray::number(FrameRate);
    // -stream_loop counts the extra passes after the first: 900 / 90 - 1 = 9, ten passes in all.
    const QByteArray loops = QByteArray::number(Seconds * FrameRate / LoopFrames - 1);
    const QByteArray bitRate = QByteArray::number(VideoBitRate);
    const QByteArray maxRate = QByteArray::number(VideoBitRate + 100000);
    const QByteArray audioBitRate = QByteArray::number(AudioBitRate);
    // The settings the SDK's pusher gives the encoders.
    std::vector<const char *> arguments = {program.constData(),
                                           "-hide_banner",
                                           "-nostdin",
                                           "-loglevel",
                                           "error",
                                           "-re",
                                           "-f",
                                           "rawvideo",
                                           "-pix_fmt",
                                           "yuv420p",
                                           "-s",
                                           size.constData(),
                                           "-r",
                                           rate.constData(),
                                           "-stream_loop",
                                           loops.constData(),
                                           "-i",
                                           video.constData(),
                                           "-re",
                                           "-f",
                                           "s16le",
                                           "-ar",
                                           "44100",
                                           "-ac",
                                           "2",
                                           "-i",
                                           audio.constData(),
                                           "-map",
                                           "0:v",
                                           "-map",
                                           "1:a",
                                           "-c:v",
                                           "libx264",
                                           "-preset",
                                           "superfast",
                                           "-tune",
                                           "zerolatency",
                                           "-coder",
                                           "cabac",
                                           "-b:v",
                                           bitRate.constData(),
                                           "-maxrate",
                                           maxRate.constData(),
                                           "-minrate",
                                           bitRate.constData(),
                                           "-g",
                                           rate.constData(),
                                           "-qmin",
                                           "20",
                                           "-qmax",
                                           "32",
                                           "-bf",
                                           "0",
                                           "-qcomp",
                                           "1.0",
                                           "-cmp",
                                           "chroma",
                                           "-subq",
                                           "2",
                                           "-me_range",
                                           "64",
                                           "-c:a",
                                           "aac",
                                           "-b:a",
                                           audioBitRate.constData(),
                                           "-f",
                                           "flv",
                                           url.constData(),
                                           nullptr};
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0) {
            // The list was built before the fork, so the child allocates nothing. execv does not
            // search PATH, so the first argument has to be a usable path.
            execv(arguments[0], const_cast<char *const *>(arguments.data()));
            // Reached only if execv fails. _exit skips the exit handlers and stdio buffers copied
            // from the parent, and 127 makes the status check below report the failure.
            _exit(127);
        }
        int status = 0;
        rusage usage {};
        wait4(child, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        ffmpegCpuSeconds = cpuSeconds(usage);
        state.counters["cpu_s"] = ffmpegCpuSeconds;
    }
}

// One iteration is already a full 30 s run. The two run in the order registered here, so they do
// not compete for the processor.
BENCHMARK(BM_SdkPush)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_FfmpegPush)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    HX_InitSDK();
    HxTestRtmpServer rtmp;
    QTemporaryDir temporary;
    if (!rtmp.start() || !temporary.isValid()) {
        fprintf(stderr, "cannot start the RTMP server: %s\n", qPrintable(rtmp.errorString()));
        return 1;
    }
    server = &rtmp;
    folder = &temporary;
    makeInput();
    benchmark::RunSpecifiedBenchmarks();
    rtmp.stop();
    HX_UnInitSDK();

    if (sdkCpuSeconds > 0 && ffmpegCpuSeconds > 0) {
        const double ratio = sdkCpuSeconds / ffmpegCpuSeconds;
        printf("CPU time, SDK / ffmpeg: %.2f s / %.2f s = %.3f (target <= 1.10): %s\n", sdkCpuSeconds,
               ffmpegCpuSeconds, ratio, ratio <= 1.10 ? "met" : "MISSED");
    }
    if (!latenciesMs.empty()) {
        std::vector<double> sorted = latenciesMs;
        std::sort(sorted.begin(), sorted.end());
        const double mean = std::accumulate(sorted.begin(), sorted.end(), 0.0) / double(sorted.size());
        // Nearest rank: for 900 pictures, ceil(855) - 1 picks index 854; for 10, ceil(9.5) - 1
        // picks index 9, the largest. The list must not be empty, or the subtraction would wrap
        // around.
        const double p95
            = sorted[std::min(sorted.size() - 1, size_t(std::ceil(0.95 * double(sorted.size()))) - 1)];
        // Pictures whose packet was never matched are missing from mean and percentile; the count
        // at the end shows how many were timed.
        printf("Picture fed to packet written to the connection: mean %.1f ms, 95th percentile %.1f ms "
               "(target <= 40 ms): %s (%zu of %d pictures)\n",
               mean, p95, p95 <= 40 ? "met" : "MISSED", sorted.size(), Seconds * FrameRate);
    }
    benchmark::Shutdown();
    return 0;
}
