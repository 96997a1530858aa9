/*
 * Passes pictures from a producer to a video surface through a fixed set of slots. put() claims a
 * slot under the lock, copies the pixels without it, then locks again to let the slot wait; take()
 * wraps the waiting slot in a frame whose buffer frees it on destruction. After a Notify no other
 * follows until take() or clear() resets the notice, so each one must lead to a take().
 */
#include "hxframering_p.h"

#include <QAbstractVideoBuffer>
#include <QAbstractVideoSurface>
#include <QVideoSurfaceFormat>

#include <cstring>
#include <mutex>

// A std::mutex rather than a QMutex: the thread sanitizer sees the order it
// gives between the producer's copy and the consumer's reads.
struct HxFrameRing::State
{
    // A slot goes from Free through Writing and Waiting to Out, then back to Free when its frame's
    // buffer dies. A newer picture can send a waiting slot back to Writing or Free.
    enum SlotState { Free, Writing, Waiting, Out };

    struct Slot
    {
        SlotState state = Free;
        std::unique_ptr<uchar[]> storage;
        int capacity = 0;
        int bytes = 0;
        QSize size;
        int bytesPerLine = 0;
        QVideoFrame::PixelFormat format = QVideoFrame::Format_Invalid;
    };

    // A slot no frame holds, or else the one waiting (its picture is
    // replaced); -1 when every slot is out. Locked.
    int slotToWrite()
    {
        for (int i = 0; i < Slots; ++i) {
            if (entries[i].state == Free)
                return i;
        }
        // With slots 0 and 1 out and 2 waiting, this returns 2 and sets waiting to -1, so take()
        // cannot hand out the slot while it is overwritten.
        return std::exchange(waiting, -1);
    }

    std::mutex mutex;
    Slot entries[Slots];
    int waiting = -1;
    bool noticePending = false;
};

namespace {

// The pixels of one slot, lent to a frame. The slot is free again when the
// last copy of the frame lets the buffer go.
class HxRingVideoBuffer : public QAbstractVideoBuffer
{
public:
    HxRingVideoBuffer(std::shared_ptr<HxFrameRing::State> state, int index)
        : QAbstractVideoBuffer(NoHandle)
        , m_state(std::move(state))
        , m_index(index)
        , m_slot(m_state->entries[index])
    {
    }

    ~HxRingVideoBuffer() override
    {
        // The buffer shares ownership of the state, so the mutex and the pixels stay valid even
        // when a frame outlives the ring.
        std::lock_guard<std::mutex> locker(m_state->mutex);
        m_state->entries[m_index].state = HxFrameRing::State::Free;
    }

    MapMode mapMode() const override { return m_mode; }

    uchar *map(MapMode mode, int *numBytes, int *bytesPerLine) override
    {
        if (mode == NotMapped || m_mode != NotMapped)
            return nullptr;
        m_mode = mode;
        if (numBytes)
            *numBytes = m_slot.bytes;
        if (bytesPerLine)
            *bytesPerLine = m_slot.bytesPerLine;
        return m_slot.storage.get();
    }

    void unmap() override { m_mode = NotMapped; }

private:
    const std::shared_ptr<HxFrameRing::State> m_state;
    const int m_index;
    // Nobody else touches a slot while it is out.
    const HxFrameRing::State::Slot &m_slot;
    MapMode m_mode = NotMapped;
};

} // namespace

HxFrameRing::HxFrameRing()
    : m_state(std::make_shared<State>())
{
}

HxFrameRing::~HxFrameRing() = default;

HxFrameRing::Put HxFrameRing::put(const void *data, int bytes, const QSize &size, int bytesPerLine,
                                  QVideoFrame::PixelFormat format)
{
    if (!data || bytes <= 0)
        return Put::Dropped;
    int index;
    {
        std::lock_guard<std::mutex> locker(m_state->mutex);
        index = m_state->slotToWrite();
        if (index < 0)
            return Put::Dropped;
        m_state->entries[index].state = State::Writing;
    }
    // The slot is the producer's alone until it waits.
    State::Slot &slot = m_state->entries[index];
    if (slot.capacity != bytes) {
        slot.storage.reset(new uchar[size_t(bytes)]);
        slot.capacity = bytes;
    }
    std::memcpy(slot.storage.get(), data, size_t(bytes));
    slot.bytes = bytes;
    slot.size = size;
    slot.bytesPerLine = bytesPerLine;
    slot.format = format;

    std::lock_guard<std::mutex> locker(m_state->mutex);
    // A picture still waiting here is in another slot: it stayed available to take() during the
    // copy and is now superseded.
    if (m_state->waiting >= 0)
        m_state->entries[m_state->waiting].state = State::Free;
    slot.state = State::Waiting;
    m_state->waiting = index;
    // The earlier notice is still unanswered; the take() it leads to will get this picture.
    if (m_state->noticePending)
        return Put::Waiting;
    m_state->noticePending = true;
    return Put::Notify;
}

HxFrameRing::Put HxFrameRing::putI420(const char *data, int width, int height)
{
    // One full luma plane and two quarter-size chroma planes: 640 × 480 gives 307200 * 3 / 2 =
    // 460800 bytes.
    return put(data, width * height * 3 / 2, QSize(width, height), width, QVideoFrame::Format_YUV420P);
}

QVideoFrame HxFrameRing::take()
{
    std::lock_guard<std::mutex> locker(m_state->mutex);
    // Reset even when nothing waits, as when put() is just rewriting the waiting slot; that put()
    // then answers Notify.
    m_state->noticePending = false;
    const int index = std::exchange(m_state->waiting, -1);
    if (index < 0)
        return QVideoFrame();
    State::Slot &slot = m_state->entries[index];
    slot.state = State::Out;
    return QVideoFrame(new HxRingVideoBuffer(m_state, index), slot.size, slot.format);
}

void HxFrameRing::clear()
{
    std::lock_guard<std::mutex> locker(m_state->mutex);
    m_state->waiting = -1;
    m_state->noticePending = false;
    for (State::Slot &slot : m_state->entries) {
        // Frames still read the Out slots and put() fills a Writing one without the lock, so their
        // storage must stay. A picture being written during clear() still waits afterwards.
        if (slot.state == State::Out || slot.state == State::Writing)
            continue;
        slot = State::Slot();
    }
}

bool HxFrameRing::present(QAbstractVideoSurface *surface, const QVideoFrame &frame)
{
    if (!surface || !frame.isValid())
        return true;
    bool started = true;
    if (!surface->isActive())
        started = surface->start(QVideoSurfaceFormat(frame.size(), frame.pixelFormat()));
    // Asked again because start() may have refused; only that refusal is reported to the caller.
    if (surface->isActive())
        surface->present(frame);
    return started;
}
