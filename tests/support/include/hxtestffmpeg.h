#pragma once

#include <QJsonObject>
#include <QSize>
#include <QString>
#include <QStringList>

class HxTestProcess;
class QObject;

// What HxTestFfmpeg makes: a test picture (lavfi testsrc) and a sine tone.
struct HxTestMediaOptions
{
    // <= 0 for a publisher: until it is stopped.
    double seconds = 2.0;
    bool video = true;
    QSize videoSize = QSize(320, 240);
    int frameRate = 25;
    // Frames between key frames; 0: one per second.
    int keyFrameInterval = 0;
    // Empty: the container's default encoder.
    QString videoCodec = QStringLiteral("libx264");
    bool audio = true;
    int sampleRate = 44100;
    int channels = 2;
    int toneHz = 1000;
    QString audioCodec = QStringLiteral("aac");
    // Output options added before the output (e.g. {"-b:v", "500k"}).
    QStringList extraOutputArguments;
};

// The ffmpeg and ffprobe command-line tools, as independent peers for media
// code: a publisher to push into a server the code under test plays from, a
// maker of media files, and a prober to check what the code under test wrote
// or streamed.
class HxTestFfmpeg
{
public:
    // ffmpeg's input arguments for the test picture and tone; `realtime`
    // paces them at their own rate (-re).
    static QStringList inputArguments(const HxTestMediaOptions &options, bool realtime);
    // Encoder arguments for the options (libx264 tuned for low latency, no
    // B-frames, the given key-frame interval; the audio codec).
    static QStringList encoderArguments(const HxTestMediaOptions &options);

    // Writes a file of options.seconds; the format follows the file name's
    // extension (.mp4, .flv, .mkv, .wav, ...). Blocks until ffmpeg is done.
    static bool makeMediaFile(const QString &path, const HxTestMediaOptions &options = HxTestMediaOptions(),
        QString *error = nullptr);

    // Starts ffmpeg pushing the test picture and tone in real time as FLV to
    // `url` (an rtmp:// URL, usually). Returns the running process, owned by
    // `parent`, or nullptr (with the reason in *error). Stop it with stop().
    static HxTestProcess *startPublisher(const QString &url,
        const HxTestMediaOptions &options = HxTestMediaOptions(), QObject *parent = nullptr,
        QString *error = nullptr);

    // ffprobe -show_streams -show_format (and -count_frames) as JSON; an
    // empty object, with the reason in *error, if ffprobe failed. Network
    // URLs get a read time-out, so a dead server cannot block the test, and a
    // short analysis time (a live stream has no end to analyse up to).
    static QJsonObject probe(
        const QString &urlOrPath, bool countFrames = false, int timeoutMs = 15000, QString *error = nullptr);
    // The first stream of the probe whose codec_type is "video" or "audio"
    // (empty if none).
    static QJsonObject firstStream(const QJsonObject &probe, const QString &codecType);

    static QString ffmpegProgram();
    static QString ffprobeProgram();
};
