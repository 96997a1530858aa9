/*
 * Turns frames that another process leaves in a shared memory block into I420 pictures, one look
 * per call. read() attaches the block on demand, copies the header out under the lock, compares
 * its stamp with the last one seen and converts the pixels only if fits() accepts that copy.
 * setName() drops the attached block, so the next read() attaches by the new name.
 */
#include "hxpushframereader.h"

#include "hxlivekernel_p.h"

#include <hxpushframeformat.h>
#include <hxvideocapturer.h>

#include <QSharedMemory>

#include <cstring>

namespace {

using HxPushFrame::HeaderBytes;
using HxPushFrame::RgbaFormat;
using Header = HxPushFrame::Header;

// A frame the converter may read: the capture size, even and positive,
// inside the block, into a buffer of one I420 frame of that size.
bool fits(const Header &header, const QSize &resolution, qint64 blockSize, int bufferSize)
{
    // Equality with the QSize comes first and bounds both sizes to int, which the int casts in
    // read() rely on.
    if (header.width != resolution.width() || header.height != resolution.height())
        return false;
    if (header.width <= 0 || header.height <= 0 || (header.width | header.height) & 1)
        return false;
    // For 1280x720 this is 921600 pixels: the block must hold the header plus 3686400 bytes, and
    // the buffer exactly 1382400.
    const qint64 pixels = header.width * header.height;
    return HeaderBytes + pixels * 4 <= blockSize && pixels * 3 / 2 == bufferSize;
}

} // namespace

HxPushFrameReader::HxPushFrameReader() = default;
HxPushFrameReader::~HxPushFrameReader() = default;

QString HxPushFrameReader::name() const
{
    return m_name;
}

bool HxPushFrameReader::setName(const QString &name)
{
    m_name = name;
    const bool wasAttached = !m_memory.isNull();
    m_memory.reset();
    return wasAttached;
}

bool HxPushFrameReader::isAttached() const
{
    return m_memory && m_memory->isAttached();
}

bool HxPushFrameReader::attach()
{
    auto memory = QSharedPointer<QSharedMemory>::create(m_name);
    if (!memory->attach(QSharedMemory::ReadWrite)) {
        // Tried on every tick: one line per name is enough to tell.
        if (m_refusedName != m_name)
            qCWarning(lcLiveKernel, "attach memory failed: %s", m_name.toLocal8Bit().constData());
        m_refusedName = m_name;
        return false;
    }
    qCInfo(lcLiveKernel, "attach memory: %s", m_name.toLocal8Bit().constData());
    // Stored only after a successful attach, so after a failure m_memory stays null and the next
    // read() tries again.
    m_memory = memory;
    return true;
}

HxPushFrameReader::Result HxPushFrameReader::read(const QSize &resolution, QByteArray &i420)
{
    if (m_name.isEmpty() || (!m_memory && !attach()))
        return NoBlock;
    if (!m_memory->isAttached() || !m_memory->lock())
        return Busy;
    Result result = SameFrame;
    Header header {};
    const qint64 blockSize = m_memory->size();
    if (blockSize >= HeaderBytes)
        std::memcpy(&header, m_memory->constData(), sizeof header);
    if (blockSize >= HeaderBytes && header.stamp != m_lastStamp) {
        // Stored before the fit check, so an unfit frame gives Skipped once and SameFrame
        // afterwards.
        m_lastStamp = header.stamp;
        result = Skipped;
        if (fits(header, resolution, blockSize, i420.size())) {
            int size = 0;
            const char *pixels = static_cast<const char *>(m_memory->constData()) + HeaderBytes;
            const int order = header.format == RgbaFormat ? 1 : 0;
            if (HxVideoCapturer::rgb2yuv420(pixels, int(header.width), int(header.height), order, i420.data(),
                                            int(header.width), int(header.height), size)
                == 0)
                result = Converted;
        }
    }
    // Unlocked only after the conversion, because pixels points straight into the block.
    m_memory->unlock();
    return result;
}
