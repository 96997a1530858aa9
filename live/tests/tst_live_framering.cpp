// The ring of three pictures between a producer thread and a video surface:
// a frame the surface still holds is never written, and when the GUI thread
// falls behind the newest picture replaces the one it has not shown yet.
#include <hxframeevent.h>
#include <hxlivestream.h>

#include "hxframering_p.h"
#include "hxlivestream_p.h"

#include <QAbstractVideoSurface>
#include <QVideoSurfaceFormat>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

constexpr int Width = 16;
constexpr int Height = 16;
constexpr int Bytes = Width * Height * 3 / 2;

QByteArray picture(char value)
{
    return QByteArray(Bytes, value);
}

// Every byte of the frame, or an empty array when it cannot be mapped.
QByteArray contents(QVideoFrame frame)
{
    if (!frame.map(QAbstractVideoBuffer::ReadOnly))
        return QByteArray();
    const QByteArray bytes(reinterpret_cast<const char *>(frame.bits()), frame.mappedBytes());
    frame.unmap();
    return bytes;
}

HxFrameRing::Put put(HxFrameRing &ring, char value)
{
    const QByteArray bytes = picture(value);
    return ring.putI420(bytes.constData(), Width, Height);
}

// Keeps every frame it is shown, as a VideoOutput keeps its last one until
// the next one is drawn, and the contents each had when it came.
class KeepingSurface : public QAbstractVideoSurface
{
    Q_OBJECT

public:
    QList<QVideoFrame::PixelFormat>
    supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const override
    {
        return type == QAbstractVideoBuffer::NoHandle
            ? QList<QVideoFrame::PixelFormat> {QVideoFrame::Format_YUV420P}
            : QList<QVideoFrame::PixelFormat> {};
    }
    bool present(const QVideoFrame &frame) override
    {
        kept.append(frame);
        seen.append(contents(frame));
        return true;
    }

    QList<QVideoFrame> kept;
    QList<QByteArray> seen;
};

// A stream that shows pictures once it is active, without any SDK handle.
class TestStream : public HxLiveStream
{
    Q_OBJECT

public:
    TestStream()
        : HxLiveStream(*new HxLiveStreamPrivate, nullptr)
    {
    }
    void *user() const { return d_ptr->user(); }

protected:
    bool _q_start() override
    {
        setStatus(Starting);
        return true;
    }
    void _q_stop() override { setStatus(Stopped); }
};

void captureOnAnotherThread(void *user, const QList<char> &values)
{
    std::thread sdkThread([&] {
        for (char value : values) {
            const QByteArray bytes = picture(value);
            HxLiveStreamPrivate::captureVideoYuv(nullptr, bytes.constData(), Width, Height, 0, user);
        }
    });
    sdkThread.join();
}

} // namespace

class tst_LiveFrameRing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newestReplacesTheUnshownOne();
    void framesOutAreNeverWritten();
    void sizeChangeReallocates();
    void clearDropsTheWaitingPicture();
    void producerThreadAgainstAHoldingSurface();
    void streamShowsTheNewestPicture();
};

void tst_LiveFrameRing::newestReplacesTheUnshownOne()
{
    HxFrameRing ring;
    QVERIFY(!ring.take().isValid());
    QCOMPARE(put(ring, 1), HxFrameRing::Put::Notify);
    // The consumer was told once; later pictures replace the waiting one.
    QCOMPARE(put(ring, 2), HxFrameRing::Put::Waiting);
    QCOMPARE(put(ring, 3), HxFrameRing::Put::Waiting);
    QCOMPARE(put(ring, 4), HxFrameRing::Put::Waiting);
    const QVideoFrame shown = ring.take();
    QCOMPARE(shown.size(), QSize(Width, Height));
    QCOMPARE(shown.pixelFormat(), QVideoFrame::Format_YUV420P);
    QCOMPARE(contents(shown), picture(4));
    QVERIFY(!ring.take().isValid());
    // Taken, the next picture asks for a notice again.
    QCOMPARE(put(ring, 5), HxFrameRing::Put::Notify);
}

void tst_LiveFrameRing::framesOutAreNeverWritten()
{
    HxFrameRing ring;
    put(ring, 1);
    QVideoFrame first = ring.take();
    put(ring, 2);
    QVideoFrame second = ring.take();
    put(ring, 3);
    QVideoFrame third = ring.take();
    // All three slots are out: the next picture has nowhere to go.
    QCOMPARE(put(ring, 4), HxFrameRing::Put::Dropped);
    QVERIFY(!ring.take().isValid());

    // A copy of a frame holds its slot as long as the frame itself.
    const QVideoFrame copyOfFirst = first;
    first = QVideoFrame();
    QCOMPARE(put(ring, 5), HxFrameRing::Put::Dropped);
    QCOMPARE(contents(copyOfFirst), picture(1));
    QCOMPARE(contents(second), picture(2));
    QCOMPARE(contents(third), picture(3));

    second = QVideoFrame();
    QCOMPARE(put(ring, 6), HxFrameRing::Put::Notify);
    QCOMPARE(put(ring, 7), HxFrameRing::Put::Waiting);
    QCOMPARE(contents(ring.take()), picture(7));
    QCOMPARE(contents(copyOfFirst), picture(1));
    QCOMPARE(contents(third), picture(3));
}

void tst_LiveFrameRing::sizeChangeReallocates()
{
    HxFrameRing ring;
    const QByteArray small(640 * 360 * 3 / 2, 9);
    QCOMPARE(ring.putI420(small.constData(), 640, 360), HxFrameRing::Put::Notify);
    QVideoFrame frame = ring.take();
    QVERIFY(frame.map(QAbstractVideoBuffer::ReadOnly));
    QCOMPARE(frame.mappedBytes(), 345600);
    QCOMPARE(frame.bytesPerLine(0), 640);
    QCOMPARE(frame.planeCount(), 3);
    frame.unmap();
    frame = QVideoFrame();

    const QByteArray large(1280 * 720 * 3 / 2, 7);
    ring.putI420(large.constData(), 1280, 720);
    frame = ring.take();
    QCOMPARE(frame.size(), QSize(1280, 720));
    QCOMPARE(contents(frame), large);
}

void tst_LiveFrameRing::clearDropsTheWaitingPicture()
{
    HxFrameRing ring;
    put(ring, 1);
    const QVideoFrame held = ring.take();
    put(ring, 2);
    ring.clear();
    QVERIFY(!ring.take().isValid());
    QCOMPARE(contents(held), picture(1));
    QCOMPARE(put(ring, 3), HxFrameRing::Put::Notify);
    QCOMPARE(contents(ring.take()), picture(3));
}

// A decoder thread at full speed against a consumer that holds the last two
// frames it took, as a surface and its render thread do. Run under the
// thread sanitizer too.
void tst_LiveFrameRing::producerThreadAgainstAHoldingSurface()
{
    HxFrameRing ring;
    constexpr int Pictures = 2000;
    std::atomic<bool> done {false};
    std::atomic<int> lastAccepted {0};
    std::thread producer([&] {
        for (int i = 1; i <= Pictures; ++i) {
            // Dropped only while the consumer holds all three.
            if (put(ring, char(i % 100 + 1)) != HxFrameRing::Put::Dropped)
                lastAccepted = i % 100 + 1;
        }
        done = true;
    });
    QList<QVideoFrame> held;
    QList<QByteArray> heldContents;
    int taken = 0;
    QString fault;
    while (fault.isEmpty() && (!done || taken == 0)) {
        const QVideoFrame frame = ring.take();
        if (!frame.isValid())
            continue;
        ++taken;
        const QByteArray bytes = contents(frame);
        if (bytes.size() != Bytes || bytes.count(bytes.at(0)) != Bytes)
            fault = QStringLiteral("picture %1 is not one picture").arg(taken);
        held.append(frame);
        heldContents.append(bytes);
        if (held.size() > 2) {
            held.removeFirst();
            heldContents.removeFirst();
        }
        for (int i = 0; i < held.size(); ++i) {
            if (contents(held.at(i)) != heldContents.at(i))
                fault = QStringLiteral("a held frame changed after picture %1").arg(taken);
        }
    }
    producer.join();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(taken > 0);
    // The last picture that found a slot waits, or was the last taken.
    const QVideoFrame last = ring.take();
    QCOMPARE(contents(last.isValid() ? last : held.last()), picture(char(lastAccepted.load())));
}

// Through the stream: three pictures captured while the GUI thread is busy
// reach the surface as one, the newest; a frame the surface keeps is not
// touched by the pictures that follow.
void tst_LiveFrameRing::streamShowsTheNewestPicture()
{
    TestStream stream;
    KeepingSurface surface;
    stream.setSurface(&surface);
    stream.setActive(true);
    QCOMPARE(stream.status(), HxLiveStream::Starting);

    captureOnAnotherThread(stream.user(), {1, 2, 3});
    QTRY_COMPARE(surface.kept.size(), 1);
    QCOMPARE(surface.seen.at(0), picture(3));
    QVERIFY(surface.isActive());
    QCOMPARE(surface.surfaceFormat().frameSize(), QSize(Width, Height));

    captureOnAnotherThread(stream.user(), {4, 5, 6, 7, 8});
    QCOMPARE(contents(surface.kept.at(0)), picture(3));
    QTRY_COMPARE(surface.kept.size(), 2);
    QCOMPARE(surface.seen.at(1), picture(8));
    QCOMPARE(contents(surface.kept.at(0)), picture(3));
    QCoreApplication::processEvents();
    QCOMPARE(surface.kept.size(), 2);

    // Stopped, the stream shows nothing.
    stream.setActive(false);
    captureOnAnotherThread(stream.user(), {9});
    QCoreApplication::sendPostedEvents();
    QCOMPARE(surface.kept.size(), 2);
}

QTEST_GUILESS_MAIN(tst_LiveFrameRing)
#include "tst_live_framering.moc"
