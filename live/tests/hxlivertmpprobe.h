#pragma once

#include <hxtestffmpeg.h>
#include <hxtestprocess.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <memory>

// What a player of an RTMP stream receives during a few seconds, as ffprobe
// counts it: the video stream as announced and the packets that came.
struct HxLiveRtmpProbe
{
    QString error;
    QString codec;
    int width = 0;
    int height = 0;
    // The encoder's bit rate as the stream's metadata announces it.
    qint64 announcedBitRate = 0;
    int packets = 0;
    // Measured over the packets' time stamps.
    double frameRate = 0;
    double bitRate = 0;

    bool ok() const { return error.isEmpty(); }

    // Starts ffprobe on the stream; the test's event loop must keep running
    // (the stream is fed from it) until finished() holds, then read().
    void start(const QString &url, int seconds)
    {
        m_seconds = seconds;
        const QStringList arguments
            = {QStringLiteral("-v"),
               QStringLiteral("error"),
               QStringLiteral("-rw_timeout"),
               QStringLiteral("5000000"),
               QStringLiteral("-analyzeduration"),
               QStringLiteral("1000000"),
               QStringLiteral("-read_intervals"),
               QStringLiteral("%+%1").arg(seconds),
               QStringLiteral("-select_streams"),
               QStringLiteral("v:0"),
               QStringLiteral("-show_entries"),
               QStringLiteral("stream=codec_name,width,height,bit_rate:packet=pts_time,size"),
               QStringLiteral("-of"),
               QStringLiteral("json"),
               url};
        m_process.reset(new HxTestProcess);
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        if (!m_process->startAndWait(HxTestFfmpeg::ffprobeProgram(), arguments))
            error = m_process->report();
    }

    bool finished() const { return !error.isEmpty() || m_process->state() == QProcess::NotRunning; }
    int timeoutMs() const { return (m_seconds + 20) * 1000; }

    void read()
    {
        if (!error.isEmpty())
            return;
        if (m_process->state() != QProcess::NotRunning) {
            m_process->killNow();
            error = QStringLiteral("ffprobe took too long: ") + m_process->report();
            return;
        }
        const QJsonObject json = QJsonDocument::fromJson(m_process->standardOutputData()).object();
        const QJsonArray streams = json.value(QLatin1String("streams")).toArray();
        if (m_process->exitCode() != 0 || streams.isEmpty()) {
            error = QStringLiteral("no video stream: ") + m_process->report();
            return;
        }
        const QJsonObject video = streams.at(0).toObject();
        codec = video.value(QLatin1String("codec_name")).toString();
        width = video.value(QLatin1String("width")).toInt();
        height = video.value(QLatin1String("height")).toInt();
        announcedBitRate = video.value(QLatin1String("bit_rate")).toString().toLongLong();

        const QJsonArray list = json.value(QLatin1String("packets")).toArray();
        packets = list.size();
        double first = -1;
        double last = -1;
        qint64 bytes = 0;
        for (int i = 0; i < list.size(); ++i) {
            const QJsonObject packet = list.at(i).toObject();
            const double pts = packet.value(QLatin1String("pts_time")).toString().toDouble();
            if (first < 0)
                first = pts;
            last = pts;
            // The last packet's bytes belong past the measured span.
            if (i + 1 < list.size())
                bytes += packet.value(QLatin1String("size")).toString().toLongLong();
        }
        if (packets > 1 && last > first) {
            frameRate = (packets - 1) / (last - first);
            bitRate = bytes * 8 / (last - first);
        }
    }

private:
    std::unique_ptr<HxTestProcess> m_process;
    int m_seconds = 0;
};
