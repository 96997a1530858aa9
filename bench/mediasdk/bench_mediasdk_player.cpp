// A 60 s 1280x720 H.264+AAC file played through the file player at its
// highest speed (2.0 times) on SDL's dummy audio and video drivers, every
// picture drawn (into the hidden window the dummy driver gets) and handed to
// the video callback, against `ffmpeg -i file -f null -` decoding the same
// file. The figure is the CPU time each spent: the SDK's process from start
// to the end event, ffmpeg's child.
#include "hxtestffmpeg.h"
#include "mediasdk.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray mediaFile;
double sdkCpuSeconds = 0;
double ffmpegCpuSeconds = 0;
std::atomic<int> pictures {0};
std::atomic<bool> ended {false};

double cpuSeconds(const rusage &usage)
{
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int onInfo(void *, OBJ_TYPE_SDK type, INFO_TYPE_SDK, int code, void *)
{
    if (type == OBJ_TYPE_PLAYER && code == 12)
        ended = true;
    return 0;
}

int onPicture(HX_HANDLE, const char *frame, int width, int height, long long, void *)
{
    // What a caller that keeps the picture does at the least: one look.
    volatile char last = frame[width * height * 3 / 2 - 1];
    (void)last;
    ++pictures;
    return 0;
}

void BM_SdkFilePlayer(benchmark::State &state)
{
    for (auto _ : state) {
        HX_HANDLE player = HX_CreateLocalPlayer();
        HX_SetLocalPlayerCallBack(player, &onPicture, nullptr, nullptr);
        // The dummy video driver has no windows to wrap; the output then
        // draws into a hidden window of its own.
        if (getenv("HX_BENCH_WINDOW"))
            HX_SetLocalPlayerVideoParam(player, reinterpret_cast<void *>(uintptr_t(1)));
        if (HX_InitLocalPlayer(player, mediaFile.constData()) != 0) {
            state.SkipWithError("HX_InitLocalPlayer failed");
            HX_ReleaseLocalPlayer(player);
            return;
        }
        HX_SetLocalPlayerSpeed(player, 5);
        pictures = 0;
        ended = false;
        rusage before {};
        getrusage(RUSAGE_SELF, &before);
        if (HX_StartLocalPlayer(player, false, nullptr) != 0) {
            state.SkipWithError("HX_StartLocalPlayer failed");
            HX_ReleaseLocalPlayer(player);
            return;
        }
        for (int waited = 0; !ended && waited < 120000; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        HX_StopLocalPlayer(player);
        rusage after {};
        getrusage(RUSAGE_SELF, &after);
        HX_UnInitLocalPlayer(player);
        HX_ReleaseLocalPlayer(player);
        if (!ended) {
            state.SkipWithError("no end of file");
            return;
        }
        sdkCpuSeconds = cpuSeconds(after) - cpuSeconds(before);
        state.counters["cpu_s"] = sdkCpuSeconds;
        state.counters["pictures"] = pictures.load();
    }
}

void BM_FfmpegNull(benchmark::State &state)
{
    const QByteArray program = HxTestFfmpeg::ffmpegProgram().toUtf8();
    std::vector<const char *> arguments
        = {program.constData(),   "-hide_banner", "-nostdin", "-loglevel", "error", "-i",
           mediaFile.constData(), "-f",           "null",     "-",         nullptr};
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0) {
            execv(arguments[0], const_cast<char *const *>(arguments.data()));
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

BENCHMARK(BM_SdkFilePlayer)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_FfmpegNull)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir temporary;
    HxTestMediaOptions options;
    options.seconds = 60;
    options.videoSize = QSize(1280, 720);
    options.frameRate = 25;
    options.keyFrameInterval = 250;
    // An ordinary file: B-frames, a usual bit rate.
    options.extraOutputArguments = QStringList {"-bf", "2", "-b:v", "2500k"};
    QString error;
    // HX_BENCH_MEDIA: a file made by an earlier run, to save making it again.
    const QString given = QString::fromLocal8Bit(qgetenv("HX_BENCH_MEDIA"));
    const QString path = given.isEmpty() ? temporary.filePath("hd.mp4") : given;
    if (!temporary.isValid() || (given.isEmpty() && !HxTestFfmpeg::makeMediaFile(path, options, &error))) {
        fprintf(stderr, "cannot make the test file: %s\n", qPrintable(error));
        return 1;
    }
    mediaFile = path.toUtf8();
    HX_InitSDK();
    HX_SetCALLBACK_INFO(&onInfo, nullptr);
    benchmark::RunSpecifiedBenchmarks();
    HX_UnInitSDK();

    if (sdkCpuSeconds > 0 && ffmpegCpuSeconds > 0) {
        const double ratio = sdkCpuSeconds / ffmpegCpuSeconds;
        printf("CPU time, file player / ffmpeg -f null: %.2f s / %.2f s = %.3f (target <= 1.30): %s\n",
               sdkCpuSeconds, ffmpegCpuSeconds, ratio, ratio <= 1.30 ? "met" : "MISSED");
    }
    return 0;
}
