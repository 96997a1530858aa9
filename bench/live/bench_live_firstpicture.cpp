// From the teacher's click on 上课 to the first picture a student decodes:
// the push graph of the client (the microphone into the mixer, the mixer into
// the RTMP push, pictures of the stream window into the push) started at
// once, against a private nginx-rtmp server, with ffmpeg as the student. The
// student waits on the stream before the click, as the class's players do.
//
// Two ways side by side, in turns: the client's (the microphone starts with
// the click) and the anchor, where the microphone has been delivering before
// the click, so that nothing waits for its start. Each run prints the
// milliseconds from the click to each step; the medians are printed against
// the 1.5 s target and against each other.
//   bench-bin/bench_live_firstpicture [runs]   (starts its own PulseAudio)
#include "../audio/benchpulse.h"

#include <hxaudiocapturerwebrtc.h>
#include <hxaudiomixer.h>
#include <hxaudiosink.h>
#include <hxpushstream.h>

#include <hxlivetestsource.h>

#include <hxtestffmpeg.h>
#include <hxtestprocess.h>
#include <hxtestrtmpserver.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

namespace {

const char Device[] = "virt_mic_in";
const QSize Size(960, 540);
const int FrameRate = 15;
constexpr double TargetMs = 1500;

std::atomic<qint64> pushMadeUs {0};
QtMessageHandler previousHandler = nullptr;

qint64 nowUs();

void noteMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message == QLatin1String("Create PushStream: Done.")) {
        qint64 none = 0;
        pushMadeUs.compare_exchange_strong(none, nowUs());
        return;
    }
    if (type != QtDebugMsg && previousHandler)
        previousHandler(type, context, message);
}

qint64 nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Notes when the first block passes (any thread).
class FirstBlockSink : public QObject, public HxAudioSink
{
    Q_OBJECT
    Q_INTERFACES(HxAudioSink)

public:
    std::atomic<qint64> firstUs {0};
    void presentAudioEvent(HxMediaSource *, qint64, const char *, int) override
    {
        qint64 none = 0;
        firstUs.compare_exchange_strong(none, nowUs());
    }
};

struct Steps
{
    double pushMade = -1;
    double firstMicBlock = -1;
    double firstMix = -1;
    double firstPicture = -1;
};

void spin(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        QThread::msleep(1);
    }
}

// One start of the push; steps in milliseconds after the click, -1 when one
// did not come within 15 s.
Steps once(HxTestRtmpServer &server, HxLiveTestSource &pictures, bool microphoneFirst, int run)
{
    const QString url = server.rtmpUrl(QStringLiteral("click%1%2").arg(run).arg(microphoneFirst ? "a" : "c"));
    // The student: plays the stream as soon as it is published, and writes
    // its first decoded picture (shrunk to a few bytes) at once.
    HxTestProcess student;
    student.setProcessChannelMode(QProcess::SeparateChannels);
    qint64 pictureUs = 0;
    QObject::connect(&student, &QProcess::readyReadStandardOutput, [&] {
        if (!pictureUs)
            pictureUs = nowUs();
    });
    // A player that shows each picture as soon as it has decoded it: no
    // probing beyond the first packet, no decoder threads holding pictures
    // back (each would hold one picture).
    const QStringList arguments
        = {"-v",     "error",    "-threads",   "1",        "-flags",      "low_delay", "-probesize",
           "32",     "-analyzeduration", "0",  "-rw_timeout", "20000000", "-i",        url,
           "-frames:v", "1",     "-vf",        "scale=16:16", "-pix_fmt", "gray",      "-flush_packets",
           "1",      "-f",       "rawvideo",   "-"};
    Steps steps;
    if (!student.startAndWait(HxTestFfmpeg::ffmpegProgram(), arguments))
        return steps;
    spin(700); // the student has connected and waits for the stream

    HxAudioCapturerWebRtc microphone;
    HxAudioMixer mixer;
    HxPushStream push;
    FirstBlockSink micSink;
    FirstBlockSink mixSink;
    microphone.setDeviceName(QString::fromLatin1(Device));
    microphone.addSink(&mixer);
    microphone.addSink(&micSink);
    mixer.addSink(&push);
    mixer.addSink(&mixSink);
    pictures.addSink(&push);
    push.setUrl(QUrl(url));
    push.setResolution(Size);
    if (microphoneFirst) {
        microphone.setActive(true);
        mixer.setActive(true);
        const QElapsedTimer started = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        while (!mixSink.firstUs && started.elapsed() < 10000)
            spin(5);
        spin(300);
    }

    // The click: the client's live core turns all of it on in one go.
    pushMadeUs = 0;
    const qint64 clickUs = nowUs();
    microphone.setActive(true);
    mixer.setActive(true);
    push.setActive(true);
    pictures.setActive(true);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 15000 && (!pictureUs || !pushMadeUs || !micSink.firstUs)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::usleep(200);
    }
    const auto since = [clickUs](qint64 us) { return us ? (us - clickUs) / 1000.0 : -1.0; };
    steps.pushMade = since(pushMadeUs.exchange(0));
    steps.firstMicBlock = microphoneFirst ? 0 : since(micSink.firstUs);
    steps.firstMix = microphoneFirst ? 0 : since(mixSink.firstUs);
    steps.firstPicture = since(pictureUs);

    pictures.setActive(false);
    pictures.removeSink(&push);
    push.setActive(false);
    mixer.setActive(false);
    microphone.setActive(false);
    student.killNow();
    spin(300);
    return steps;
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    ensureSoundServer(argc, argv);
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral(
        "Hx.*.debug=false\nHx.*.info=false\nConmic.*.info=false\nHx.PushStream.debug=true"));
    previousHandler = qInstallMessageHandler(noteMessages);
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 7;
    if (HxTestFfmpeg::ffmpegProgram().isEmpty()) {
        std::fprintf(stderr, "ffmpeg is not installed\n");
        return 2;
    }
    HxTestRtmpServer server;
    if (!server.start()) {
        std::fprintf(stderr, "nginx-rtmp does not start: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    HxLiveTestSource pictures(Size, FrameRate);
    pictures.setAudio(false);
    QString error;
    if (!pictures.loadPictures(QStringLiteral("testsrc2=s=960x540:r=15,boxblur=2"), &error)) {
        std::fprintf(stderr, "no test pictures: %s\n", qPrintable(error));
        return 1;
    }

    std::printf("click to the first pulled picture, %dx%d at %d pictures/s, ms after the click\n", Size.width(),
                Size.height(), FrameRate);
    QVector<double> client, anchor, microphoneBlocks;
    for (int run = 0; run < runs; ++run) {
        for (bool microphoneFirst : {false, true}) {
            const Steps s = once(server, pictures, microphoneFirst, run);
            std::printf("run %d %-22s push made %7.1f  first microphone block %7.1f  first mix %7.1f  "
                        "first pulled picture %7.1f\n",
                        run + 1, microphoneFirst ? "microphone beforehand" : "as the client", s.pushMade,
                        s.firstMicBlock, s.firstMix, s.firstPicture);
            std::fflush(stdout);
            if (s.firstPicture < 0)
                return 1;
            (microphoneFirst ? anchor : client) << s.firstPicture;
            if (!microphoneFirst)
                microphoneBlocks << s.firstMicBlock;
        }
    }
    const double clientMs = median(client);
    const double anchorMs = median(anchor);
    std::printf("median of %d: as the client %.0f ms (target %.0f ms, ratio %.2f; its microphone's first block "
                "at %.0f ms), microphone beforehand %.0f ms; client / anchor %.2f\n",
                runs, clientMs, TargetMs, clientMs / TargetMs, median(microphoneBlocks), anchorMs,
                clientMs / anchorMs);
    return 0;
}

#include "bench_live_firstpicture.moc"
