#pragma once

#include <hxmediasource.h>

#include "hxmediasource_p.h"

#include <mediasdk.h>

#include <hxtestffmpeg.h>
#include <hxtestprocess.h>

#include <QElapsedTimer>
#include <QSize>
#include <QTimer>
#include <QVector>

#include <cmath>

// A source on the test's thread that produces what the live core would hand a
// push stream: I420 pictures of a given size at a given rate and a 1 kHz
// stereo tone at 44100 Hz, paced by the wall clock. Time stamps are the media
// SDK's clock, as the mixer's are.
//
// The pictures are a moving ramp, or one second of an ffmpeg test picture
// (loadPictures), whose detail gives the encoder a bit rate like a lesson's.
class HxLiveTestSource : public HxMediaSource
{
    Q_OBJECT

public:
    explicit HxLiveTestSource(const QSize &size, int frameRate, QObject *parent = nullptr)
        : HxMediaSource(*new HxMediaSourcePrivate, parent)
        , m_size(size)
        , m_frameRate(frameRate)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, &HxLiveTestSource::tick);
    }

    void setPictureSize(const QSize &size)
    {
        m_size = size;
        m_pictures.clear();
    }
    // Pictures of this many bytes instead of width*height*3/2.
    void setPictureBytes(int bytes)
    {
        m_bytes = bytes;
        m_pictures.clear();
    }
    // One second of pictures of ffmpeg's lavfi `filter` (e.g.
    // "testsrc2=s=640x360:r=15"), played in a loop.
    bool loadPictures(const QString &filter, QString *error = nullptr)
    {
        const int frame = m_size.width() * m_size.height() * 3 / 2;
        HxTestProcess ffmpeg;
        ffmpeg.setProcessChannelMode(QProcess::SeparateChannels);
        const QStringList arguments
            = {QStringLiteral("-v"),        QStringLiteral("error"),      QStringLiteral("-f"),
               QStringLiteral("lavfi"),     QStringLiteral("-i"),         filter,
               QStringLiteral("-frames:v"), QString::number(m_frameRate), QStringLiteral("-pix_fmt"),
               QStringLiteral("yuv420p"),   QStringLiteral("-f"),         QStringLiteral("rawvideo"),
               QStringLiteral("-")};
        if (!ffmpeg.startAndWait(HxTestFfmpeg::ffmpegProgram(), arguments) || !ffmpeg.waitForFinished(60000)
            || ffmpeg.exitCode() != 0) {
            if (error)
                *error = ffmpeg.report();
            return false;
        }
        const QByteArray raw = ffmpeg.standardOutputData();
        m_pictures.clear();
        for (int offset = 0; offset + frame <= raw.size(); offset += frame)
            m_pictures.append(raw.mid(offset, frame));
        if (m_pictures.size() != m_frameRate && error)
            *error = QStringLiteral("%1 pictures from ffmpeg").arg(m_pictures.size());
        return m_pictures.size() == m_frameRate;
    }

    void setVideo(bool on) { m_video = on; }
    void setAudio(bool on) { m_audio = on; }

    int framesSent() const { return m_frames; }

protected:
    bool _q_start() override
    {
        m_clock.start();
        m_frames = 0;
        m_samples = 0;
        m_timer.start();
        return true;
    }
    void _q_stop() override { m_timer.stop(); }

private:
    void makePictures()
    {
        const int bytes = m_bytes > 0 ? m_bytes : m_size.width() * m_size.height() * 3 / 2;
        for (int n = 0; n < 8; ++n) {
            QByteArray picture(bytes, Qt::Uninitialized);
            for (int i = 0; i < bytes; ++i)
                picture[i] = char(((i % qMax(1, m_size.width()) + 8 * n) & 0xff) >> 1);
            m_pictures.append(picture);
        }
    }

    void tick()
    {
        const qint64 now = m_clock.elapsed();
        long long stamp = 0;
        HX_GetCurrentTime(stamp);
        if (m_video && m_frameRate > 0) {
            if (m_pictures.isEmpty())
                makePictures();
            const qint64 due = qint64(m_frames) * 1000 / m_frameRate;
            if (now >= due) {
                const QByteArray &picture = m_pictures.at(m_frames % m_pictures.size());
                presentVideoFrame(stamp, picture.constData(), picture.size());
                ++m_frames;
            }
        }
        if (m_audio) {
            const qint64 dueSamples = now * 44100 / 1000;
            const int count = int(dueSamples - m_samples);
            if (count >= 441) {
                QVector<short> block(count * 2);
                for (int i = 0; i < count; ++i) {
                    const double t = double(m_samples + i) / 44100.0;
                    const short value = short(8000 * std::sin(2 * M_PI * 1000 * t));
                    block[2 * i] = value;
                    block[2 * i + 1] = value;
                }
                presentAudioFrame(stamp, reinterpret_cast<const char *>(block.constData()), block.size() * 2);
                m_samples += count;
            }
        }
    }

    QSize m_size;
    int m_frameRate;
    int m_bytes = 0;
    bool m_video = true;
    bool m_audio = true;
    QTimer m_timer;
    QElapsedTimer m_clock;
    QVector<QByteArray> m_pictures;
    int m_frames = 0;
    qint64 m_samples = 0;
};
