/*
 * Drives the ffmpeg and ffprobe programs to make test media, publish it live and inspect the
 * result. One set of options feeds both makeMediaFile(), which encodes as fast as it can and waits
 * for the end, and startPublisher(), which sends at real-time speed and hands back the running
 * process. Picture and tone come from ffmpeg's own generators, so no sample files are needed.
 * probe() returns ffprobe's JSON, from which firstStream() picks a stream. Failures are logged and
 * copied to the caller's error string if there is one.
 */
#include "hxtestffmpeg.h"

#include "hxtestprocess.h"
#include "hxtestutils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTestFfmpeg, "Hx.Test.Ffmpeg")

namespace {

// Returns false so that a function with a bool result can report and leave in one statement; those
// returning a pointer or an object ignore the result. A null error pointer is allowed.
bool setError(QString *error, const QString &why)
{
    qCWarning(lcTestFfmpeg).noquote() << why;
    if (error)
        *error = why;
    return false;
}

QStringList commonArguments()
{
    // -nostdin: ffmpeg would otherwise read our pipe for its interactive keys.
    return { QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-nostats"),
        QStringLiteral("-loglevel"), QStringLiteral("warning") };
}

} // namespace

QString HxTestFfmpeg::ffmpegProgram()
{
    return hxtest::findProgram(QStringLiteral("ffmpeg"));
}

QString HxTestFfmpeg::ffprobeProgram()
{
    return hxtest::findProgram(QStringLiteral("ffprobe"));
}

// Options in ffmpeg apply to the input that follows them, so -re, which reads at the native rate,
// has to be repeated before each source. A size of 640 by 360 at 25 frames gives
// "testsrc=size=640x360:rate=25".
QStringList HxTestFfmpeg::inputArguments(const HxTestMediaOptions &options, bool realtime)
{
    QStringList arguments;
    if (options.video) {
        if (realtime)
            arguments << QStringLiteral("-re");
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << QStringLiteral("testsrc=size=%1x%2:rate=%3")
                         .arg(options.videoSize.width())
                         .arg(options.videoSize.height())
                         .arg(options.frameRate);
    }
    if (options.audio) {
        if (realtime)
            arguments << QStringLiteral("-re");
        arguments
            << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
            << QStringLiteral("sine=frequency=%1:sample_rate=%2").arg(options.toneHz).arg(options.sampleRate);
    }
    return arguments;
}

QStringList HxTestFfmpeg::encoderArguments(const HxTestMediaOptions &options)
{
    QStringList arguments;
    if (options.video) {
        // Without an explicit interval there is one key frame a second: at 25 frames per second,
        // -g 25. The lower bound of 1 covers a frame rate of zero.
        const int gop = options.keyFrameInterval > 0 ? options.keyFrameInterval : qMax(1, options.frameRate);
        // An empty codec name leaves the choice to ffmpeg, which goes by the output format.
        if (!options.videoCodec.isEmpty())
            arguments << QStringLiteral("-c:v") << options.videoCodec;
        // These options belong to x264, and other encoders may refuse them. No B-frames means that
        // frames leave the encoder in display order, without the delay of reordering.
        if (options.videoCodec == QLatin1String("libx264")) {
            arguments << QStringLiteral("-preset") << QStringLiteral("veryfast") << QStringLiteral("-tune")
                      << QStringLiteral("zerolatency") << QStringLiteral("-bf") << QStringLiteral("0");
        }
        arguments << QStringLiteral("-g") << QString::number(gop) << QStringLiteral("-pix_fmt")
                  << QStringLiteral("yuv420p");
    } else {
        // Says outright that there is no video, so none is encoded whatever the inputs or the
        // format would suggest; -an below does the same for audio.
        arguments << QStringLiteral("-vn");
    }
    if (options.audio) {
        if (!options.audioCodec.isEmpty())
            arguments << QStringLiteral("-c:a") << options.audioCodec;
        arguments << QStringLiteral("-ar") << QString::number(options.sampleRate) << QStringLiteral("-ac")
                  << QString::number(options.channels);
    } else {
        arguments << QStringLiteral("-an");
    }
    return arguments;
}

bool HxTestFfmpeg::makeMediaFile(const QString &path, const HxTestMediaOptions &options, QString *error)
{
    const QString program = ffmpegProgram();
    if (program.isEmpty())
        return setError(error, QStringLiteral("ffmpeg is not installed"));
    // The generated sources never end by themselves, so without a positive -t the encoder would
    // run until the time-out.
    if (options.seconds <= 0)
        return setError(error, QStringLiteral("a media file needs a duration"));
    // -y overwrites an existing file; with -nostdin ffmpeg cannot ask and would give up instead.
    QStringList arguments = commonArguments() << QStringLiteral("-y");
    arguments << inputArguments(options, false) << encoderArguments(options) << QStringLiteral("-t")
              << QString::number(options.seconds) << options.extraOutputArguments << path;
    HxTestProcess ffmpeg;
    // One minute plus two seconds for each second of media: a 10 second file may take 80 seconds.
    const int timeoutMs = 60000 + int(options.seconds * 2000);
    // The exit status is tested as well, because the exit code means nothing after a crash.
    if (!ffmpeg.startAndWait(program, arguments) || !ffmpeg.waitForFinished(timeoutMs)
        || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        return setError(error, QStringLiteral("ffmpeg could not make %1: %2").arg(path, ffmpeg.report()));
    }
    return true;
}

// The returned process belongs to parent, or to the caller if parent is null. Only a failed start
// is reported through error; a connection refused later by the server is not.
HxTestProcess *HxTestFfmpeg::startPublisher(
    const QString &url, const HxTestMediaOptions &options, QObject *parent, QString *error)
{
    const QString program = ffmpegProgram();
    if (program.isEmpty()) {
        setError(error, QStringLiteral("ffmpeg is not installed"));
        return nullptr;
    }
    QStringList arguments = commonArguments();
    arguments << inputArguments(options, true) << encoderArguments(options);
    // Zero or less means no limit: the stream goes on until the process is stopped.
    if (options.seconds > 0)
        arguments << QStringLiteral("-t") << QString::number(options.seconds);
    // An RTMP address has no file extension to tell ffmpeg the format, so FLV, which RTMP carries,
    // is named.
    arguments << options.extraOutputArguments << QStringLiteral("-f") << QStringLiteral("flv") << url;
    auto *ffmpeg = new HxTestProcess(parent);
    if (!ffmpeg->startAndWait(program, arguments)) {
        setError(error, QStringLiteral("cannot start the publisher: ") + ffmpeg->report());
        delete ffmpeg;
        return nullptr;
    }
    return ffmpeg;
}

QJsonObject HxTestFfmpeg::probe(const QString &urlOrPath, bool countFrames, int timeoutMs, QString *error)
{
    const QString program = ffprobeProgram();
    if (program.isEmpty()) {
        setError(error, QStringLiteral("ffprobe is not installed"));
        return QJsonObject();
    }
    QStringList arguments { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-print_format"),
        QStringLiteral("json"), QStringLiteral("-show_streams"), QStringLiteral("-show_format") };
    // Counting makes ffprobe read and decode the streams to their end, so a live stream that does
    // not end in time runs into timeoutMs.
    if (countFrames)
        arguments << QStringLiteral("-count_frames");
    if (urlOrPath.contains(QLatin1String("://"))) {
        // Shorter than our own time-out, so a silent server shows up as
        // ffprobe's error rather than as a kill.
        const qint64 readTimeoutUs = qMin<qint64>(5000, timeoutMs / 2) * 1000;
        // The option takes microseconds: a timeoutMs of 4000 gives 2000000, and from 10000 upwards
        // it stays at 5000000. The analysis is held to one second, so a live stream is not watched
        // for longer than needed.
        arguments << QStringLiteral("-rw_timeout") << QString::number(readTimeoutUs)
                  << QStringLiteral("-analyzeduration") << QStringLiteral("1000000");
    }
    arguments << urlOrPath;

    HxTestProcess ffprobe;
    // Error text on stderr must not mix with the JSON on stdout, which is parsed below.
    ffprobe.setProcessChannelMode(QProcess::SeparateChannels);
    if (!ffprobe.startAndWait(program, arguments)) {
        setError(error, QStringLiteral("cannot start ffprobe: ") + ffprobe.report());
        return QJsonObject();
    }
    if (!ffprobe.waitForFinished(timeoutMs)) {
        ffprobe.killNow();
        setError(error,
            QStringLiteral("ffprobe %1 took longer than %2 ms: %3")
                .arg(urlOrPath)
                .arg(timeoutMs)
                .arg(ffprobe.report()));
        return QJsonObject();
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(ffprobe.standardOutputData(), &parseError);
    // Both tests are needed: ffprobe can print well-formed JSON and still exit with an error.
    if (ffprobe.exitCode() != 0 || !document.isObject()) {
        setError(error,
            QStringLiteral("ffprobe %1 failed (%2): %3")
                .arg(urlOrPath, parseError.errorString(), ffprobe.report()));
        return QJsonObject();
    }
    return document.object();
}

// Gives an empty object when no stream has this type, and also for the empty result of a failed
// probe.
QJsonObject HxTestFfmpeg::firstStream(const QJsonObject &probe, const QString &codecType)
{
    const QJsonArray streams = probe.value(QLatin1String("streams")).toArray();
    for (const QJsonValue &stream : streams) {
        if (stream.toObject().value(QLatin1String("codec_type")).toString() == codecType)
            return stream.toObject();
    }
    return QJsonObject();
}
