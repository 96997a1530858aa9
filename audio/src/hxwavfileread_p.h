#pragma once

#include "hxaudio.h"

#include <QIODevice>

#include <sndfile.h>

// A read-only device over the sample bytes of a sound file (libsndfile),
// measuring their level as they are read. Positions and sizes are in bytes
// of sample data, as QIODevice counts them; reads serve whole frames.
class MIVONAUDIO_EXPORT HxWAVFileRead : public QIODevice
{
    Q_OBJECT
public:
    HxWAVFileRead();
    ~HxWAVFileRead() override;

    bool openFile(const QString &fileName);
    HX_AUDIO_FORMAT_H format() const { return m_format; }
    bool isUnsigned8() const { return m_unsigned8; }

    bool isSequential() const override { return false; }
    bool canReadLine() const override { return false; }
    qint64 pos() const override;
    qint64 size() const override;
    bool seek(qint64 pos) override;
    bool reset() override;
    bool atEnd() const override;
    void close() override;

Q_SIGNALS:
    void sig_dbChanged(double db);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return 0; }

private:
    qint64 frameBytes() const { return qint64(m_format.channels) * (m_format.sampleSize / 8); }

    SNDFILE *m_sndfile = nullptr;
    SF_INFO m_info {};
    HX_AUDIO_FORMAT_H m_format;
    bool m_unsigned8 = false;
};

// Nothing creates it: the capture writes its WAV files itself.
class HxWAVFileWrite : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void signalUpdate(float level);
};
