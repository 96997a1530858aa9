// The shared-memory frame source, over blocks that the test writes as a
// producing process would.
#include "hxlivepushblock.h"
#include "hxlivetestsurface.h"
#include <hxtestlogcapture.h>

#include <hxmemorysource.h>

#include <QSignalSpy>
#include <QtTest>

#include <cstring>

namespace {

// Writes one frame: the header of five 32-bit fields and the payload.
void writeFrame(HxLivePushBlock &block, qint32 counter, qint32 format, qint32 width, qint32 height,
                const QByteArray &payload, qint32 payloadSize = -1)
{
    // Five fields of 4 bytes make 20, which is why the payload starts at offset 20. A size passed
    // separately lets the header announce more bytes than were written.
    const qint32 header[5]
        = {counter, format, width, height, payloadSize < 0 ? qint32(payload.size()) : payloadSize};
    // The payload goes in before the header, so that the new counter does not appear ahead of the
    // pixels it announces.
    block.write(20, payload.constData(), payload.size());
    block.write(0, header, sizeof(header));
}

// An I420 frame whose luma is all `y`.
QByteArray i420(int width, int height, char y)
{
    // A full luma plane and two chroma planes of a quarter each: 320 x 240 gives 76800 + 2 * 19200
    // = 115200 bytes. Chroma stays at 128, the neutral value.
    QByteArray frame(width * height * 3 / 2, char(128));
    std::memset(frame.data(), y, size_t(width) * height);
    return frame;
}

// Room for the header and one 320 x 240 I420 frame, 115220 bytes. Larger pictures do not fit.
constexpr int blockBytes = 20 + 320 * 240 * 3 / 2;

// A surface that, like a real one, will not start with a format it cannot
// show.
class StrictSurface : public HxLiveTestSurface
{
public:
    // Replaces the start() of HxLiveTestSurface and goes straight to the Qt base class, so it has
    // to count the attempt itself. Refused attempts are counted too.
    bool start(const QVideoSurfaceFormat &format) override
    {
        ++starts;
        return isFormatSupported(format) && QAbstractVideoSurface::start(format);
    }
};

} // namespace

// Each test makes a block with a unique name, so tests and parallel runs do not see each other's
// frames. QTRY_COMPARE waits for a frame that must come, and a fixed qWait covers the cases where
// none may come.
class tst_LiveMemorySource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void presentsEachNewFrameOnce();
    void framesThatDoNotFitAreSkipped_data();
    void framesThatDoNotFitAreSkipped();
    void aNewSizeGetsANewFrame();
    void surfaceThatRefusesTheFormat();
    void missingBlock();
    void emptyNameLetsTheBlockGoQuietly();
    void settingTheNameAgainStartsOver();
    void surfaceThatIsGone();
};

void tst_LiveMemorySource::presentsEachNewFrameOnce()
{
    HxLivePushBlock block(HxLivePushBlock::uniqueName(QStringLiteral("frames")), blockBytes);
    QVERIFY(block.isValid());
    HxLiveTestSurface surface;
    HxMemorySource source;
    source.setSurface(&surface);
    QCOMPARE(source.surface(), &surface);
    QSignalSpy renamed(&source, &HxMemorySource::memoryNameChanged);
    source.setMemoryName(block.name());
    QCOMPARE(renamed.count(), 1);
    QCOMPARE(source.memoryName(), block.name());

    // A block whose counter is still 0 has no frame yet.
    QTest::qWait(150);
    QCOMPARE(surface.frames, 0);

    // Any counter other than 0 that differs from the last one seen means a new frame. It need not
    // start at 1.
    writeFrame(block, 7, QVideoFrame::Format_YUV420P, 320, 240, i420(320, 240, char(60)));
    QTRY_COMPARE(surface.frames, 1);
    QCOMPARE(surface.starts, 1);
    QCOMPARE(surface.startedFormat.frameSize(), QSize(320, 240));
    QCOMPARE(surface.startedFormat.pixelFormat(), QVideoFrame::Format_YUV420P);
    QCOMPARE(surface.lastSize, QSize(320, 240));
    // The lines are packed without padding, so the stride equals the width.
    QCOMPARE(surface.lastBytesPerLine, 320);
    QCOMPARE(surface.lastBytes, i420(320, 240, char(60)));
    // The same counter is not shown again.
    QTest::qWait(200);
    QCOMPARE(surface.frames, 1);

    writeFrame(block, 8, QVideoFrame::Format_YUV420P, 320, 240, i420(320, 240, char(90)));
    QTRY_COMPARE(surface.frames, 2);
    QCOMPARE(surface.lastBytes, i420(320, 240, char(90)));
    // The format has not changed, so the running surface is not started again.
    QCOMPARE(surface.starts, 1);
    // Back to 0: still no frame.
    writeFrame(block, 0, QVideoFrame::Format_YUV420P, 320, 240, i420(320, 240, char(10)));
    QTest::qWait(200);
    QCOMPARE(surface.frames, 2);
}

// Each row is a header that cannot describe a picture in this block. The source has to reject it
// from the numbers alone, before reading any pixels.
void tst_LiveMemorySource::framesThatDoNotFitAreSkipped_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("payloadSize");
    QTest::newRow("empty payload") << 320 << 240 << 0;
    QTest::newRow("negative payload") << 320 << 240 << -5;
    // 115201 bytes would be enough for the picture, but with the 20 bytes of header they end one
    // byte past the block.
    QTest::newRow("past the end of the block") << 320 << 240 << blockBytes - 19;
    // 76800 bytes cover the luma plane and leave out the chroma, while the picture needs 115200.
    QTest::newRow("too small for its picture") << 320 << 240 << 320 * 240;
    QTest::newRow("no width") << 0 << 240 << 1000;
    QTest::newRow("negative height") << 320 << -240 << 1000;
}

void tst_LiveMemorySource::framesThatDoNotFitAreSkipped()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, payloadSize);
    HxLivePushBlock block(HxLivePushBlock::uniqueName(QStringLiteral("frames")), blockBytes);
    QVERIFY(block.isValid());
    HxLiveTestSurface surface;
    HxMemorySource source;
    source.setSurface(&surface);
    source.setMemoryName(block.name());
    // No payload is written. Just the header makes the claim, under a new counter, so the frame is
    // not passed over for being old.
    writeFrame(block, 3, QVideoFrame::Format_YUV420P, width, height, QByteArray(), payloadSize);
    QTest::qWait(200);
    QCOMPARE(surface.frames, 0);
    // A good frame afterwards is shown.
    writeFrame(block, 4, QVideoFrame::Format_YUV420P, 320, 240, i420(320, 240, char(1)));
    // The bad header must not stop the source or leave it in a state that blocks the next frame.
    QTRY_COMPARE(surface.frames, 1);
}

void tst_LiveMemorySource::aNewSizeGetsANewFrame()
{
    HxLivePushBlock block(HxLivePushBlock::uniqueName(QStringLiteral("frames")), blockBytes);
    QVERIFY(block.isValid());
    HxLiveTestSurface surface;
    HxMemorySource source;
    source.setSurface(&surface);
    source.setMemoryName(block.name());
    writeFrame(block, 1, QVideoFrame::Format_YUV420P, 320, 240, i420(320, 240, char(20)));
    QTRY_COMPARE(surface.frames, 1);
    // Smaller than the block allows: 28800 bytes are used, and the surface must get exactly those
    // and nothing left over from the larger frame.
    writeFrame(block, 2, QVideoFrame::Format_YUV420P, 160, 120, i420(160, 120, char(30)));
    QTRY_COMPARE(surface.frames, 2);
    QCOMPARE(surface.lastSize, QSize(160, 120));
    QCOMPARE(surface.lastBytes, i420(160, 120, char(30)));
    // Frames follow each other through a ring of three, each unchanged.
    for (int counter = 3; counter < 9; ++counter) {
        // The counter is also the luma value, so a buffer that was reused without being refilled
        // would show. Counters 3 to 8 go through the ring twice.
        writeFrame(block, counter, QVideoFrame::Format_YUV420P, 160, 120, i420(160, 120, char(counter)));
        // Two frames were shown before the loop, so the total equals the counter. Waiting here
        // matters, as the block holds a single frame and the next write replaces it.
        QTRY_COMPARE(surface.frames, counter);
        QCOMPARE(surface.lastBytes, i420(160, 120, char(counter)));
    }
}

void tst_LiveMemorySource::surfaceThatRefusesTheFormat()
{
    HxLivePushBlock block(HxLivePushBlock::uniqueName(QStringLiteral("frames")), blockBytes);
    QVERIFY(block.isValid());
    HxTestLogCapture log;
    StrictSurface surface;
    HxMemorySource source;
    source.setSurface(&surface);
    source.setMemoryName(block.name());
    // 40000 bytes fit in the block and match the picture, so the format is the sole reason for a
    // refusal.
    writeFrame(block, 1, QVideoFrame::Format_RGB32, 100, 100, QByteArray(100 * 100 * 4, '\x7f'));
    const QString refused
        = QStringLiteral("C Hx.MemorySource unsupported format: %1").arg(QVideoFrame::Format_RGB32);
    QTRY_COMPARE(log.count(refused), 1);
    QCOMPARE(surface.frames, 0);
    // Tried again with the next frame.
    writeFrame(block, 2, QVideoFrame::Format_RGB32, 100, 100, QByteArray(100 * 100 * 4, '\x7f'));
    // A refusal is not remembered: the next counter leads to another attempt and a second message.
    QTRY_COMPARE(log.count(refused), 2);
}

void tst_LiveMemorySource::missingBlock()
{
    HxTestLogCapture log;
    HxMemorySource source;
    const QString name = HxLivePushBlock::uniqueName(QStringLiteral("missing"));
    source.setMemoryName(name);
    // Checked without running the event loop, so the attempt to attach is made inside
    // setMemoryName().
    QCOMPARE(log.count(QStringLiteral("C Hx.MemorySource attach memory failed: ") + name), 1);
    // No further attempt until the name is set again.
    HxLivePushBlock block(name, blockBytes);
    // From here on the block exists, and a source that kept trying would find it and show the
    // frame.
    QVERIFY(block.isValid());
    HxLiveTestSurface surface;
    source.setSurface(&surface);
    writeFrame(block, 1, QVideoFrame::Format_YUV420P, 320, 240, i420(320, 240, char(5)));
    QTest::qWait(200);
    QCOMPARE(surface.frames, 0);
    QCOMPARE(log.count(QStringLiteral("attach memory failed")), 1);
}

void tst_LiveMemorySource::emptyNameLetsTheBlockGoQuietly()
{
    HxLivePushBlock block(HxLivePushBlock::uniqueName(QStringLiteral("frames")), blockBytes);
    QVERIFY(block.isValid());
    HxLiveTestSurface surface;
    HxMemorySource source;
    source.setSurface(&surface);
    source.setMemoryName(block.name());
    writeFrame(block, 1, QVideoFrame::Format_YUV420P, 320, 240, i420(320, 240, char(5)));
    QTRY_COMPARE(surface.frames, 1);
    // Started after the first frame, so it catches just what the detaching logs.
    HxTestLogCapture log;
    source.setMemoryName(QString());
    QVERIFY2(log.matching(QStringLiteral("Hx.MemorySource")).isEmpty(), qPrintable(log.text()));
    // The block is still there and has a new counter, so a source that had stayed attached would
    // show this frame.
    writeFrame(block, 2, QVideoFrame::Format_YUV420P, 320, 240, i420(320, 240, char(6)));
    QTest::qWait(200);
    QCOMPARE(surface.frames, 1);
}

void tst_LiveMemorySource::settingTheNameAgainStartsOver()
{
    HxLivePushBlock block(HxLivePushBlock::uniqueName(QStringLiteral("frames")), blockBytes);
    QVERIFY(block.isValid());
    HxLiveTestSurface surface;
    HxMemorySource source;
    source.setSurface(&surface);
    source.setMemoryName(block.name());
    writeFrame(block, 7, QVideoFrame::Format_YUV420P, 320, 240, i420(320, 240, char(5)));
    QTRY_COMPARE(surface.frames, 1);
    // Letting the block go also forgets the last counter. Nothing is written in between, so the
    // second showing is of the same frame 7.
    source.setMemoryName(QString());
    source.setMemoryName(block.name());
    // The same counter counts as new after attaching again.
    QTRY_COMPARE(surface.frames, 2);
}

void tst_LiveMemorySource::surfaceThatIsGone()
{
    HxLivePushBlock block(HxLivePushBlock::uniqueName(QStringLiteral("frames")), blockBytes);
    QVERIFY(block.isValid());
    HxMemorySource source;
    {
        // The inner scope destroys the surface while the source is still attached to the block.
        HxLiveTestSurface surface;
        source.setSurface(&surface);
        source.setMemoryName(block.name());
        writeFrame(block, 1, QVideoFrame::Format_YUV420P, 320, 240, i420(320, 240, char(5)));
        QTRY_COMPARE(surface.frames, 1);
    }
    // The source does not own the surface and must drop its pointer when the surface goes.
    QCOMPARE(source.surface(), nullptr);
    // A new frame while there is no surface. The wait gives the source time to come across it.
    writeFrame(block, 2, QVideoFrame::Format_YUV420P, 320, 240, i420(320, 240, char(6)));
    QTest::qWait(150);
    // A new surface is started by the next new frame.
    HxLiveTestSurface next;
    source.setSurface(&next);
    writeFrame(block, 3, QVideoFrame::Format_YUV420P, 320, 240, i420(320, 240, char(7)));
    QTRY_COMPARE(next.frames, 1);
    // The format is the same as before, but the new surface has not been started yet, so the
    // source may not rely on the earlier start.
    QCOMPARE(next.starts, 1);
}

QTEST_GUILESS_MAIN(tst_LiveMemorySource)
#include "tst_live_memorysource.moc"
