// The file player beside the ffmpeg command line on the same files, doing
// the same work at the same pace. The figure is CPU time: the SDK's whole
// process from HX_StartLocalPlayer to the end event, ffmpeg's child less
// its start (see below).
//
// The files: H.264 (B-frames, 2 per group) and AAC 44100 Hz stereo, 640x360
// at 800 kbit/s and 1280x720 at 2500 kbit/s, HX_BENCH_SECONDS long (20).
//
// What each side does:
// - SDK: demultiplexes, decodes video with one decoder thread (its decoder
//   never asks for more), packs every picture to I420 and hands it to the
//   video callback, decodes the audio and converts it to signed 16-bit
//   stereo at 44100 Hz, moves it through the play stage's ring and hands
//   every device block to the audio callback. No window: no picture is
//   drawn.
// - ffmpeg: `-threads 1 -i file -c:v rawvideo -pix_fmt yuv420p -c:a
//   pcm_s16le -ar 44100 -ac 2 -f null -`: demultiplexes, decodes video
//   with one thread, packs every picture into a packet of packed I420 (the
//   raw video encoder), decodes the audio and converts it to interleaved
//   signed 16-bit stereo at 44100 Hz (the PCM encoder), and hands both to
//   the null muxer. Draws nothing either.
// - ffmpeg's start: the SDK's figure leaves out loading its libraries and
//   opening and probing the file (HX_InitLocalPlayer). ffmpeg does all of
//   that in its child, about 0.08 s on this machine, more than a quarter of
//   a flat-out 360p decode. It is measured on its own (the same command
//   with `-t 0`: start, open, probe, set up, stop) and taken off every
//   ffmpeg figure.
//
// The cases:
// - RealTime: the SDK at speed 1 on SDL's dummy audio driver (which takes
//   its blocks in real time), ffmpeg with -re; both take the file's
//   duration. Target 1.2.
// - Fastest: the SDK at its highest speed (2.0 times, the audio through
//   SoundTouch's tempo change) on the dummy driver, ffmpeg reading at twice
//   the rate (-readrate 2) with its tempo filter (-af atempo=2). Target 1.3.
// - FlatOut: no pace on either side. The SDK at speed 1 without an audio
//   device: its audio play thread hands each device block on as soon as
//   the ring holds one, so the audio clock runs ahead and every picture is
//   due when it is decoded; ffmpeg without -re. Target 1.3.
// - DecodeOnly, for comparison: ffmpeg flat out with the null muxer's own
//   formats (the pictures handed on as they were decoded, not packed; the
//   sound as 16-bit PCM): less than the SDK does.
// ffmpeg's Fastest run beside its FlatOut run shows what the pace (with
// the tempo change) costs a decoder on this machine: one that decodes a
// picture now and then finds its caches cold each time.
// The short runs (FlatOut, DecodeOnly, ffmpeg's start) are repeated in
// rounds (HX_BENCH_REPEAT, 7); the paced ones (RealTime, Fastest) are
// repeated HX_BENCH_PACED_REPEAT times (3), all repetitions of both sides
// run in random interleaved order, and every figure is the median of its
// runs.
#include "benchinterleave.h"
#include "cplayerbase.h"
#include "hxtestffmpeg.h"
#include "mediasdk.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum Pace { RealTime, Fastest, FlatOut, StartOnly, DecodeOnly };

struct MediaFile
{
    QSize size;
    const char *bitRate;
    QByteArray path;
};

std::vector<MediaFile> mediaFiles = {{QSize(640, 360), "800k", {}}, {QSize(1280, 720), "2500k", {}}};
std::map<std::string, std::vector<double>> cpuSecondsOf; // by benchmark name, one per run

std::mutex endLock;
std::condition_variable endSeen;
bool ended = false;
std::atomic<int> pictures {0};
std::atomic<int> audioBlocks {0};

double cpuSeconds(const rusage &usage)
{
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int onInfo(void *, OBJ_TYPE_SDK type, INFO_TYPE_SDK, int code, void *)
{
    if (type == OBJ_TYPE_PLAYER && code == 12) {
        std::lock_guard<std::mutex> guard(endLock);
        ended = true;
        endSeen.notify_all();
    }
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

int onAudio(HX_HANDLE, const short *pcm, int count, long long, void *)
{
    volatile short last = count > 0 ? pcm[count - 1] : 0;
    (void)last;
    ++audioBlocks;
    return 0;
}

std::string caseName(const char *side, Pace pace, const MediaFile &file)
{
    static const char *paces[] = {"RealTime", "Fastest", "FlatOut", "StartOnly", "DecodeOnly"};
    return std::string(side) + paces[pace] + "/" + std::to_string(file.size.height()) + "p";
}

bool waitForEnd(int seconds)
{
    std::unique_lock<std::mutex> lock(endLock);
    return endSeen.wait_for(lock, std::chrono::seconds(seconds), [] { return ended; });
}

void sdkPlayer(benchmark::State &state, Pace pace, const MediaFile *file)
{
    for (auto _ : state) {
        HX_HANDLE player = HX_CreateLocalPlayer();
        HX_SetLocalPlayerCallBack(player, &onPicture, &onAudio, nullptr);
        if (HX_InitLocalPlayer(player, file->path.constData()) != 0) {
            state.SkipWithError("HX_InitLocalPlayer failed");
            HX_ReleaseLocalPlayer(player);
            return;
        }
        HX_SetLocalPlayerSpeed(player, pace == Fastest ? 5 : 1);
        HandleObject<CPlayerBase>(player)->SetFreeRunning(pace == FlatOut);
        pictures = 0;
        audioBlocks = 0;
        {
            std::lock_guard<std::mutex> guard(endLock);
            ended = false;
        }
        rusage before {};
        getrusage(RUSAGE_SELF, &before);
        if (HX_StartLocalPlayer(player, false, nullptr) != 0) {
            state.SkipWithError("HX_StartLocalPlayer failed");
            HX_ReleaseLocalPlayer(player);
            return;
        }
        const bool done = waitForEnd(600);
        rusage after {};
        getrusage(RUSAGE_SELF, &after);
        HX_StopLocalPlayer(player);
        HX_UnInitLocalPlayer(player);
        HX_ReleaseLocalPlayer(player);
        if (!done) {
            state.SkipWithError("no end of file");
            return;
        }
        const double cpu = cpuSeconds(after) - cpuSeconds(before);
        cpuSecondsOf[caseName("Sdk", pace, *file)].push_back(cpu);
        state.counters["cpu_s"] = cpu;
        // Every thread of the process that went to sleep and was woken
        // again: the SDK's, SDL's audio thread and this one's single wait.
        state.counters["wakeups_per_s"]
            = benchmark::Counter(double(after.ru_nvcsw - before.ru_nvcsw), benchmark::Counter::kIsRate);
        state.counters["pictures"] = pictures.load();
        state.counters["audio_blocks"] = audioBlocks.load();
    }
}

void ffmpegNull(benchmark::State &state, Pace pace, const MediaFile *file)
{
    const QByteArray program = HxTestFfmpeg::ffmpegProgram().toUtf8();
    std::vector<const char *> arguments
        = {program.constData(), "-hide_banner", "-nostdin", "-loglevel", "error"};
    if (pace == RealTime)
        arguments.push_back("-re");
    if (pace == Fastest)
        arguments.insert(arguments.end(), {"-readrate", "2"});
    arguments.insert(arguments.end(), {"-threads", "1", "-i", file->path.constData()});
    if (pace == Fastest)
        arguments.insert(arguments.end(), {"-af", "atempo=2"});
    if (pace == StartOnly)
        arguments.insert(arguments.end(), {"-t", "0"});
    // What the SDK hands its callbacks.
    if (pace != DecodeOnly)
        arguments.insert(
            arguments.end(),
            {"-c:v", "rawvideo", "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le", "-ar", "44100", "-ac", "2"});
    arguments.insert(arguments.end(), {"-f", "null", "-", nullptr});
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
        const double cpu = cpuSeconds(usage);
        cpuSecondsOf[caseName("Ffmpeg", pace, *file)].push_back(cpu);
        state.counters["cpu_s"] = cpu;
    }
}

void registerCase(const char *side, Pace pace, const MediaFile &file, const std::string &suffix = {},
                  int repetitions = 1)
{
    const std::string name = caseName(side, pace, file) + suffix;
    auto *run = side[0] == 'S' ? benchmark::RegisterBenchmark(name.c_str(), &sdkPlayer, pace, &file)
                               : benchmark::RegisterBenchmark(name.c_str(), &ffmpegNull, pace, &file);
    run->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
    if (repetitions > 1)
        run->Repetitions(repetitions);
}

int repeatsFromEnvironment(const char *name, int fallback)
{
    return qEnvironmentVariableIsSet(name) ? qMax(1, qEnvironmentVariableIntValue(name)) : fallback;
}

void registerCases()
{
    const int shortRepeats = repeatsFromEnvironment("HX_BENCH_REPEAT", 7);
    const int pacedRepeats = repeatsFromEnvironment("HX_BENCH_PACED_REPEAT", 3);
    for (const MediaFile &file : mediaFiles) {
        for (Pace pace : {RealTime, Fastest}) {
            registerCase("Sdk", pace, file, {}, pacedRepeats);
            registerCase("Ffmpeg", pace, file, {}, pacedRepeats);
        }
        // Round by round, so that both sides meet the same load on this
        // shared machine.
        for (int round = 1; round <= shortRepeats; ++round) {
            const std::string suffix = "/round:" + std::to_string(round);
            registerCase("Sdk", FlatOut, file, suffix);
            for (Pace pace : {FlatOut, DecodeOnly, StartOnly})
                registerCase("Ffmpeg", pace, file, suffix);
        }
    }
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The CPU seconds of a case: the median of its runs; ffmpeg's less the
// median of its start on the same file.
double cpuOf(const std::string &name, const MediaFile &file)
{
    const auto it = cpuSecondsOf.find(name);
    if (it == cpuSecondsOf.end())
        return 0;
    double cpu = median(it->second);
    if (name.rfind("Ffmpeg", 0) == 0) {
        const auto start = cpuSecondsOf.find(caseName("Ffmpeg", StartOnly, file));
        if (start == cpuSecondsOf.end())
            return 0;
        cpu -= median(start->second);
    }
    return cpu;
}

void printRatio(const MediaFile &file, const std::string &ours, const std::string &reference, double target)
{
    const double a = cpuOf(ours, file);
    const double b = cpuOf(reference, file);
    if (a <= 0 || b <= 0) {
        printf("CPU time %s / %s: not measured\n", ours.c_str(), reference.c_str());
        return;
    }
    const double ratio = a / b;
    if (target > 0)
        printf("CPU time (medians) %s / %s: %.3f s / %.3f s = %.2f (target <= %.1f: %s)\n", ours.c_str(),
               reference.c_str(), a, b, ratio, target, ratio <= target ? "met" : "MISSED");
    else
        printf("CPU time (medians) %s / %s: %.3f s / %.3f s = %.2f (for comparison)\n", ours.c_str(), reference.c_str(),
               a, b, ratio);
}

bool makeFiles(const QTemporaryDir &temporary, QString *error)
{
    const int seconds = qEnvironmentVariableIsSet("HX_BENCH_SECONDS")
        ? qEnvironmentVariableIntValue("HX_BENCH_SECONDS")
        : 20;
    // HX_BENCH_MEDIA: a folder of files made by an earlier run.
    const QString given = QString::fromLocal8Bit(qgetenv("HX_BENCH_MEDIA"));
    for (MediaFile &file : mediaFiles) {
        const QString name = QString("bench%1p.mp4").arg(file.size.height());
        const QString path = given.isEmpty() ? temporary.filePath(name) : given + "/" + name;
        file.path = path.toUtf8();
        if (!given.isEmpty() && QFile::exists(path))
            continue;
        HxTestMediaOptions options;
        options.seconds = seconds;
        options.videoSize = file.size;
        options.frameRate = 25;
        options.keyFrameInterval = 250;
        options.extraOutputArguments = QStringList {"-bf", "2", "-b:v", file.bitRate};
        if (!HxTestFfmpeg::makeMediaFile(path, options, error))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    QCoreApplication app(argc, argv);
    hxbench::initializeInterleaved(&argc, argv);
    QTemporaryDir temporary;
    QString error;
    if (!temporary.isValid() || !makeFiles(temporary, &error)) {
        fprintf(stderr, "cannot make the test files: %s\n", qPrintable(error));
        return 1;
    }
    registerCases();
    HX_InitSDK();
    HX_SetCALLBACK_INFO(&onInfo, nullptr);
    benchmark::RunSpecifiedBenchmarks();
    HX_UnInitSDK();

    for (const MediaFile &file : mediaFiles) {
        printf("%dp: ffmpeg's start, taken off its figures: %.3f s\n", file.size.height(),
               median(cpuSecondsOf[caseName("Ffmpeg", StartOnly, file)]));
        printRatio(file, caseName("Sdk", RealTime, file), caseName("Ffmpeg", RealTime, file), 1.2);
        printRatio(file, caseName("Sdk", Fastest, file), caseName("Ffmpeg", Fastest, file), 1.3);
        printRatio(file, caseName("Sdk", FlatOut, file), caseName("Ffmpeg", FlatOut, file), 1.3);
        printRatio(file, caseName("Sdk", FlatOut, file), caseName("Ffmpeg", DecodeOnly, file), 0);
        printRatio(file, caseName("Ffmpeg", Fastest, file), caseName("Ffmpeg", FlatOut, file), 0);
    }
    benchmark::Shutdown();
    return 0;
}
