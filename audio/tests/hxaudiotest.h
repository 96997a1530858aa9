#pragma once

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtEndian>

// What the device tests share: the sound server's own tools as the second
// party (pactl to change devices, paplay to feed a tone, parec to listen),
// and ffmpeg/ffprobe to make and check files.
namespace hxaudiotest {

inline QString pactl(const QStringList &args)
{
    QProcess process;
    process.start("pactl", args);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

inline bool makeTone(const QString &file, double seconds, const QString &extra = "-ac 2",
                     const QString &source = "sine=frequency=1000:sample_rate=48000")
{
    QStringList args {
        "-v", "error", "-y", "-f", "lavfi", "-i", source + ":duration=" + QString::number(seconds)};
    args << extra.split(' ', Qt::SkipEmptyParts) << file;
    return QProcess::execute("ffmpeg", args) == 0;
}

inline bool play(QProcess *player, const QString &file, const QString &sink)
{
    player->start("paplay", {"--device=" + sink, file});
    return player->waitForStarted();
}

inline QJsonObject probeAudio(const QString &file)
{
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-show_streams", "-show_format", "-of", "json", file});
    probe.waitForFinished(10000);
    return QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
}

inline quint32 le32(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

inline quint16 le16(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

// The process id of this sandbox's sound server (started by the test runner
// with its configuration in the sandbox folder), 0 when there is none.
inline qint64 sandboxPulsePid()
{
    const QString sandbox = QFileInfo(QDir::tempPath()).absolutePath();
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile cmdline("/proc/" + entry + "/cmdline");
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> args = cmdline.readAll().split('\0');
        if (!args.isEmpty() && args.first().endsWith("pulseaudio")
            && args.contains((sandbox + "/default.pa").toLocal8Bit()))
            return pid;
    }
    return 0;
}

} // namespace hxaudiotest
