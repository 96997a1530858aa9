/*
 * Opens a sound file with libsndfile and serves its raw sample bytes through QIODevice. openFile()
 * has to succeed first: it settles the format that frameBytes() and thereby all conversions
 * between bytes and frames rest on. Some reads also emit a peak level.
 */
#include "hxwavfileread_p.h"

#include "hxendpoints_p.h"

#include <QAtomicInt>
#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWavRead, "Hx.wavfileread")

namespace {

// One read in eleven reports a level, counted over all readers.
QAtomicInt levelCounter;

} // namespace

HxWAVFileRead::HxWAVFileRead() = default;

HxWAVFileRead::~HxWAVFileRead()
{
    close();
}

bool HxWAVFileRead::openFile(const QString &fileName)
{
    close();
    m_info = SF_INFO {};
    m_sndfile = sf_open(QFile::encodeName(fileName).constData(), SFM_READ, &m_info);
    if (!m_sndfile)
        return false;
    // A size of 0 survives the switch for encodings it does not list, and is refused below.
    m_format = {m_info.samplerate, m_info.channels, 0, 0};
    m_unsigned8 = false;
    switch (m_info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8:
        m_unsigned8 = true;
        m_format.sampleSize = 8;
        break;
    case SF_FORMAT_PCM_S8:
        m_format.sampleSize = 8;
        break;
    case SF_FORMAT_PCM_16:
        m_format.sampleSize = 16;
        break;
    case SF_FORMAT_PCM_24:
        m_format.sampleSize = 24;
        break;
    case SF_FORMAT_PCM_32:
        m_format.sampleSize = 32;
        break;
    case SF_FORMAT_FLOAT:
        m_format.sampleSize = 32;
        m_format.sampleType = 1;
        break;
    default:
        break;
    }
    // Raw bytes are played as they are: only WAV files' little-endian linear
    // PCM and float can be.
    const int container = m_info.format & SF_FORMAT_TYPEMASK;
    const bool wave = container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX
        || container == SF_FORMAT_RF64 || container == SF_FORMAT_W64;
    if (!wave || m_format.sampleSize == 0 || m_format.channels <= 0
        || sf_command(m_sndfile, SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_TRUE) {
        qCWarning(lcWavRead) << fileName << "is not linear little-endian PCM";
        close();
        return false;
    }
    // Unbuffered, so that QIODevice does not read ahead: pos() reports libsndfile's position.
    return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 HxWAVFileRead::readData(char *data, qint64 maxSize)
{
    // Also guards the division below, since an opened file has a non-zero frame size.
    if (!m_sndfile)
        return -1;
    // Raw reads must cover whole frames: with 4-byte frames, 1023 becomes 1020.
    const qint64 whole = maxSize / frameBytes() * frameBytes();
    if (whole <= 0)
        return 0;
    const sf_count_t read = sf_read_raw(m_sndfile, data, whole);
    // The fetch returns the old value, so ten reads see 0 to 9 and the eleventh sees 10, reports
    // and resets.
    if (read > 0 && levelCounter.fetchAndAddRelaxed(1) >= 10) {
        levelCounter.storeRelaxed(0);
        const double level = peakLevel(data, read, m_format, m_unsigned8);
        if (level >= 0)
            Q_EMIT sig_dbChanged(level);
    }
    return read < 0 ? -1 : read;
}

qint64 HxWAVFileRead::pos() const
{
    if (!m_sndfile)
        return 0;
    // Seeking by 0 from the current place only queries it, in frames.
    return sf_seek(m_sndfile, 0, SEEK_CUR) * frameBytes();
}

qint64 HxWAVFileRead::size() const
{
    return m_sndfile ? m_info.frames * frameBytes() : 0;
}

bool HxWAVFileRead::seek(qint64 pos)
{
    // Only frame boundaries can be reached: with 4-byte frames 6 is refused and 8 is frame 2.
    if (!m_sndfile || pos < 0 || pos % frameBytes() != 0)
        return false;
    if (sf_seek(m_sndfile, pos / frameBytes(), SEEK_SET) < 0)
        return false;
    return QIODevice::seek(pos);
}

bool HxWAVFileRead::reset()
{
    return seek(0);
}

bool HxWAVFileRead::atEnd() const
{
    return !m_sndfile || pos() >= size();
}

void HxWAVFileRead::close()
{
    // May be called repeatedly; afterwards size() is 0 and atEnd() is true.
    if (m_sndfile) {
        sf_close(m_sndfile);
        m_sndfile = nullptr;
    }
    QIODevice::close();
}
