// The live core's frame arithmetic without peers: where a shared desktop area
// lands in the pushed picture, and what the reader of the push frame block
// takes from a header that another process wrote.
#include "hxcategorylogcapture.h"
#include "hxdesktopfit.h"
#include "hxpushframereader.h"
#include "hxsharedblock.h"

#include <QSharedMemory>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// A block as the core makes it (a key a killed process left taken is tried
// again), written as the ready process writes it.
struct Block
{
    // The naming function returns the same name on each call, so a retry asks for the same key
    // again. If no block comes back, memory refers to the unattached spare object.
    explicit Block(const QString &name, int bytes)
        : made(HxCreateSharedBlock([name] { return name; }, bytes))
        , memory(made ? *made : unmade)
    {
        // A failed check returns from the constructor, so the memset is not reached without a
        // block.
        QVERIFY2(made, qPrintable(name));
        // Zeroing sets the stamp to 0, which the reader takes as "nothing new yet".
        std::memset(memory.data(), 0, size_t(bytes));
    }
    // Writes the layout the reader expects: four 64-bit numbers (32 bytes), then 4 bytes per
    // pixel. The lock keeps a reader from seeing half a frame.
    void writeFrame(qint64 stamp, qint64 format, qint64 width, qint64 height, const QByteArray &pixel)
    {
        memory.lock();
        auto *data = static_cast<char *>(memory.data());
        const qint64 header[4] = {stamp, format, width, height};
        std::memcpy(data, header, sizeof header);
        // The header may claim more than the block holds, so the pixels stop at its end. A block
        // of 6144 bytes has room for 1528 pixels, though 64x48 asks for 3072.
        const qint64 room = (memory.size() - 32) / 4;
        for (qint64 i = 0; i < qMin(room, width * height); ++i)
            std::memcpy(data + 32 + i * 4, pixel.constData(), 4);
        memory.unlock();
    }
    std::unique_ptr<QSharedMemory> made;
    QSharedMemory unmade;
    // Must stay the last member: members are initialised in the order of declaration, and this one
    // refers to one of the two above.
    QSharedMemory &memory;
};

QByteArray bytes(int a, int b, int c, int d)
{
    // The casts let the rows write values up to 255. The explicit length below keeps zero bytes
    // from ending the array.
    const char data[4] = {char(a), char(b), char(c), char(d)};
    return QByteArray(data, 4);
}

} // namespace

class tst_ClientLiveFrames : public QObject
{
    Q_OBJECT

private slots:
    void sourceAreaIsInsetByEight();
    void desktopFit_data();
    void desktopFit();
    void readerConvertsNewFramesInBothByteOrders_data();
    void readerConvertsNewFramesInBothByteOrders();
    void readerRefusesHeadersThatDoNotFit_data();
    void readerRefusesHeadersThatDoNotFit();
    void attachFailureIsLoggedOncePerName();
};

void tst_ClientLiveFrames::sourceAreaIsInsetByEight()
{
    // Eight pixels go from every side, so each dimension shrinks by 16: 1936 - 16 = 1920.
    QCOMPARE(HxDesktopFit::sourceArea(QRect(0, 0, 1936, 1096)), QRect(8, 8, 1920, 1080));
    QCOMPARE(HxDesktopFit::sourceArea(QRect(100, 50, 416, 316)), QRect(108, 58, 400, 300));
}

void tst_ClientLiveFrames::desktopFit_data()
{
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<QRect>("expected");
    const QSize r960(960, 540);
    QTest::newRow("1920x1080: whole picture") << QSize(1920, 1080) << r960 << QRect(0, 0, 960, 540);
    // The full height is used: 800 * 540 / 1080 = 400 wide, with (960 - 400) / 2 = 280 on the
    // left.
    QTest::newRow("800x1080: pillar box") << QSize(800, 1080) << r960 << QRect(280, 0, 400, 540);
    // The full width is used: 600 * 960 / 2000 = 288 high, with (540 - 288) / 2 = 126 on top.
    QTest::newRow("2000x600 wider: letter box") << QSize(2000, 600) << r960 << QRect(0, 126, 960, 288);
    // An area smaller than the picture both ways is enlarged: 400 * 540 / 300 = 720 wide.
    QTest::newRow("both smaller, narrower") << QSize(400, 300) << r960 << QRect(120, 0, 720, 540);
    QTest::newRow("both smaller, wider") << QSize(900, 300) << r960 << QRect(0, 110, 960, 320);
    QTest::newRow("wider only") << QSize(1200, 500) << r960 << QRect(0, 70, 960, 400);
    QTest::newRow("wider, same height") << QSize(1200, 540) << r960 << QRect(0, 54, 960, 432);
    QTest::newRow("taller only") << QSize(900, 600) << r960 << QRect(75, 0, 810, 540);
    QTest::newRow("same width, taller") << QSize(960, 700) << r960 << QRect(110, 0, 740, 540);
    // When one side already matches and the other is smaller, the area keeps its size and sits at
    // the top left, not centred.
    QTest::newRow("same width, lower: unscaled") << QSize(960, 300) << r960 << QRect(0, 0, 960, 300);
    QTest::newRow("same height, narrower: unscaled") << QSize(500, 540) << r960 << QRect(0, 0, 500, 540);
    QTest::newRow("same size") << r960 << r960 << QRect(0, 0, 960, 540);
    // trunc(W * h / w): 1280 * 721 / 1283 = 719.28..., top (720 - 719) / 2 = 0
    QTest::newRow("truncation") << QSize(1283, 721) << QSize(1280, 720) << QRect(0, 0, 1280, 719);
    // 333 * 640 / 1000 gives 213, and half of the remaining 147 is cut to 73.
    QTest::newRow("odd margin rounds down") << QSize(1000, 333) << QSize(640, 360) << QRect(0, 73, 640, 213);
    QTest::newRow("empty area") << QSize(0, 300) << r960 << QRect();
    // What the inset of 16 makes of an area without any size. It must give an empty rectangle, not
    // a mirrored one.
    QTest::newRow("negative area") << QSize(-16, -16) << r960 << QRect();
}

void tst_ClientLiveFrames::desktopFit()
{
    QFETCH(QSize, area);
    QFETCH(QSize, target);
    QFETCH(QRect, expected);
    QCOMPARE(HxDesktopFit::destination(area, target), expected);
}

void tst_ClientLiveFrames::readerConvertsNewFramesInBothByteOrders_data()
{
    QTest::addColumn<qint64>("format");
    QTest::addColumn<QByteArray>("pixel");
    // Pure red: Y 82, U 90, V 240 (BT.601, limited range).
    QTest::newRow("18: R, G, B, A") << qint64(18) << bytes(255, 0, 0, 255);
    // The same red as above, now in the third byte. Mixing up the byte orders would swap red and
    // blue and fail the U and V checks.
    QTest::newRow("5: B, G, R, A") << qint64(5) << bytes(0, 0, 255, 255);
    QTest::newRow("4: B, G, R, A") << qint64(4) << bytes(0, 0, 255, 255);
}

void tst_ClientLiveFrames::readerConvertsNewFramesInBothByteOrders()
{
    QFETCH(qint64, format);
    QFETCH(QByteArray, pixel);
    const QSize size(64, 48);
    // The format goes into the name, for example push_64x48_00000018, so each row has a block of
    // its own.
    Block block(QStringLiteral("push_64x48_0000%1").arg(format, 4, 10, QLatin1Char('0')), 64 * 48 * 4 + 1024);
    HxPushFrameReader reader;
    reader.setName(block.memory.key());
    // I420 holds 3072 bytes of Y, then 768 each of U and V, 4608 in all.
    QByteArray i420(64 * 48 * 3 / 2, 0);
    // This first read also attaches the block.
    QCOMPARE(reader.read(size, i420), HxPushFrameReader::SameFrame); // stamp 0, as at the start
    QVERIFY(reader.isAttached());
    block.writeFrame(1000, format, 64, 48, pixel);
    QCOMPARE(reader.read(size, i420), HxPushFrameReader::Converted);
    QVERIFY(qAbs(uchar(i420[0]) - 82) <= 1);
    QVERIFY(qAbs(uchar(i420[64 * 48]) - 90) <= 1);
    // V starts at 3072 + 768 = 3840. The cast to uchar matters, since 240 would be negative in a
    // signed char.
    QVERIFY(qAbs(uchar(i420[64 * 48 * 5 / 4]) - 240) <= 1);
    // The same stamp is not looked at again.
    i420.fill(0);
    QCOMPARE(reader.read(size, i420), HxPushFrameReader::SameFrame);
    // The cleared buffer shows that no conversion ran, beyond what the result says.
    QCOMPARE(int(i420[0]), 0);
    // A frame of another size counts as seen, but is not converted.
    block.writeFrame(1001, format, 32, 24, pixel);
    QCOMPARE(reader.read(size, i420), HxPushFrameReader::Skipped);
    // Now the size fits, but stamp 1001 was used up by the skipped frame, so the reader must not
    // convert it.
    block.writeFrame(1001, format, 64, 48, pixel);
    QCOMPARE(reader.read(size, i420), HxPushFrameReader::SameFrame);
}

void tst_ClientLiveFrames::readerRefusesHeadersThatDoNotFit_data()
{
    QTest::addColumn<int>("blockBytes");
    QTest::addColumn<QSize>("resolution");
    QTest::addColumn<qint64>("width");
    QTest::addColumn<qint64>("height");
    QTest::addColumn<int>("bufferBytes");
    const int whole = 64 * 48 * 4 + 1024;
    const int i420 = 64 * 48 * 3 / 2;
    // 6144 bytes, while the header and 64 * 48 pixels need 32 + 12288 = 12320.
    QTest::newRow("pixels past the block")
        << 64 * 48 * 2 << QSize(64, 48) << qint64(64) << qint64(48) << i420;
    QTest::newRow("header alone fits") << 32 << QSize(64, 48) << qint64(64) << qint64(48) << i420;
    QTest::newRow("0 x 0 block") << 1024 << QSize(0, 0) << qint64(0) << qint64(0) << 0;
    // I420 halves the colour planes both ways, which does not work out for odd sides.
    QTest::newRow("odd size") << whole << QSize(63, 47) << qint64(63) << qint64(47) << 63 * 47 * 3 / 2;
    // The product of the sides is a positive 4, so a check of the pixel count alone would let this
    // through.
    QTest::newRow("negative size") << whole << QSize(-2, -2) << qint64(-2) << qint64(-2) << 0;
    // 65536 * 65536 is 2^32, which becomes 0 in 32 bits and would seem to fit any block.
    QTest::newRow("huge, wrapping in int")
        << whole << QSize(65536, 65536) << qint64(65536) << qint64(65536) << 0;
    QTest::newRow("buffer of another size") << whole << QSize(64, 48) << qint64(64) << qint64(48) << 100;
}

// In each row the header agrees with the resolution asked for, so the refusal cannot come from the
// rule about frames of another size.
void tst_ClientLiveFrames::readerRefusesHeadersThatDoNotFit()
{
    QFETCH(int, blockBytes);
    QFETCH(QSize, resolution);
    QFETCH(qint64, width);
    QFETCH(qint64, height);
    QFETCH(int, bufferBytes);
    Block block(QStringLiteral("push_bad_%1").arg(QTest::currentDataTag()).replace(' ', '_'), blockBytes);
    HxPushFrameReader reader;
    reader.setName(block.memory.key());
    // Stamp 7 is new and format 5 is one the reader converts, which leaves the sizes as the reason
    // to refuse.
    block.writeFrame(7, 5, width, height, bytes(1, 2, 3, 4));
    // The filling shows afterwards that a refused frame wrote nothing into the buffer.
    QByteArray buffer(bufferBytes, 'x');
    const HxPushFrameReader::Result result = reader.read(resolution, buffer);
    QVERIFY(result == HxPushFrameReader::Skipped);
    QCOMPARE(buffer, QByteArray(bufferBytes, 'x'));
}

void tst_ClientLiveFrames::attachFailureIsLoggedOncePerName()
{
    HxCategoryLogCapture log("Hx.LiveKernel");
    HxPushFrameReader reader;
    QByteArray buffer;
    reader.setName(QStringLiteral("push_64x48_deadbeef"));
    // Each read tries to attach again, but only the first failure under a name is logged.
    for (int tick = 0; tick < 20; ++tick)
        QCOMPARE(reader.read(QSize(64, 48), buffer), HxPushFrameReader::NoBlock);
    QCOMPARE(log.count(QStringLiteral("attach memory failed: push_64x48_deadbeef")), 1);
    // A new name makes the next failure worth a line again.
    reader.setName(QStringLiteral("push_64x48_feedf00d"));
    reader.read(QSize(64, 48), buffer);
    reader.read(QSize(64, 48), buffer);
    QCOMPARE(log.count(QStringLiteral("attach memory failed: push_64x48_feedf00d")), 1);
    // Once the block is there, the next tick attaches it.
    Block block(QStringLiteral("push_64x48_feedf00d"), 64 * 48 * 4 + 1024);
    // The zeroed block still has stamp 0, so the read ends before the empty buffer could matter.
    QCOMPARE(reader.read(QSize(64, 48), buffer), HxPushFrameReader::SameFrame);
    QCOMPARE(log.count(QStringLiteral("attach memory: push_64x48_feedf00d")), 1);
    // An empty name lets go of the block at once, without waiting for the next read.
    QVERIFY(reader.setName(QString()));
    QVERIFY(!reader.isAttached());
}

QTEST_GUILESS_MAIN(tst_ClientLiveFrames)
#include "tst_client_liveframes.moc"
