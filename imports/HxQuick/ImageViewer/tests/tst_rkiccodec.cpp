// The .rkic encoder and decoder against fixture files written by hand from
// the file layout (fixtures/make_rkic_fixtures.py), and the decoder against
// damaged and hostile files.
#include "rkiccodec.h"
#include "rkictestpictures.h"

#include <QtEndian>
#include <QtTest>

using namespace rkictest;

// Two kinds of check complement each other here: the fixtures pin the byte layout, while the round
// trips only show that encoder and decoder agree with each other. A slot with a _data partner runs
// once for each row that partner adds.
class tst_RkicCodec : public QObject
{
    Q_OBJECT

private slots:
    void fixtures_data();
    void fixtures();
    void convertedFormats_data();
    void convertedFormats();
    void roundTrips_data();
    void roundTrips();
    void nullPicture();
    void damagedFiles_data();
    void damagedFiles();
    void sizeCap();
};

// Each row gives a fixture, the picture it stands for and its size in bytes. The sizes follow from
// a 40-byte header and 8-byte records: a single run gives 40 + 8 = 48, and a chunk adds its raw
// pixels, 4 x 4 x 4 = 64 bytes. A size of -1 leaves the size unchecked.
void tst_RkicCodec::fixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<int>("expectedSize");
    QTest::newRow("100x100 one colour: one run")
        << "solid100_argb32.rkic" << solid(100, 100, 0xff112233) << 48;
    QTest::newRow("4x4 one colour: one 64-byte chunk")
        << "solid4_argb32.rkic" << solid(4, 4, 0x80ff0000) << 40 + 8 + 64;
    QTest::newRow("RGB888 101 wide: nothing across a row end") << "white101_rgb888.rkic" << white101() << -1;
    QTest::newRow("RGB888 red and blue differ: all in a chunk") << "tinted8_rgb888.rkic" << tinted8() << -1;
    // 56 bytes leave 16 after the header, the room of two 8-byte run records without pixel data.
    QTest::newRow("RGB888 exchanged runs") << "swapped32_rgb888.rkic" << swapped32() << 56;
    // 16 x 16 pixels of 4 bytes make the 1024 bytes of the chunk.
    QTest::newRow("photograph: one raw chunk") << "photo16_argb32.rkic" << photo16() << 40 + 8 + 1024;
}

// Encoding gives the fixture byte for byte; decoding the fixture gives the
// picture back, pixel for pixel.
void tst_RkicCodec::fixtures()
{
    QFETCH(QString, file);
    QFETCH(QImage, picture);
    QFETCH(int, expectedSize);
    const QByteArray stored = fixture(file);
    QVERIFY2(!stored.isEmpty(), qPrintable(file));
    if (expectedSize >= 0)
        QCOMPARE(stored.size(), expectedSize);

    // The encoder's output is compared with the stored bytes, and below the decoder gets the
    // stored bytes rather than this output. A mistake made the same way in both directions would
    // pass a round trip but fails here.
    const QPair<QByteArray, QByteArray> encoded = imageToRkicData(picture);
    QCOMPARE(encoded.first.size(), 40);
    QCOMPARE((encoded.first + encoded.second).toHex(), stored.toHex());

    const QImage decoded = rkicDataToImage(stored.left(40), stored.mid(40));
    QVERIFY(samePixels(decoded, picture));
}

// Inputs in formats the file does not store: pictures without alpha must come out as RGB888, those
// with alpha as ARGB32.
void tst_RkicCodec::convertedFormats_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<int>("format");
    QImage rgb32(30, 20, QImage::Format_RGB32);
    rgb32.fill(QColor(10, 200, 30));
    QImage premultiplied(30, 20, QImage::Format_ARGB32_Premultiplied);
    premultiplied.fill(QColor(10, 200, 30, 128));
    QImage indexed = rgb32.convertToFormat(QImage::Format_Indexed8);
    QTest::newRow("RGB32 becomes RGB888") << rgb32 << int(QImage::Format_RGB888);
    QTest::newRow("premultiplied becomes ARGB32") << premultiplied << int(QImage::Format_ARGB32);
    QTest::newRow("indexed becomes RGB888") << indexed << int(QImage::Format_RGB888);
}

void tst_RkicCodec::convertedFormats()
{
    QFETCH(QImage, picture);
    QFETCH(int, format);
    const QPair<QByteArray, QByteArray> encoded = imageToRkicData(picture);
    // The format is a little-endian 32-bit number at byte 8 of the header, after width at 0 and
    // height at 4.
    QCOMPARE(qFromLittleEndian<qint32>(encoded.first.constData() + 8), format);
    const QImage decoded = rkicDataToImage(encoded.first, encoded.second);
    QCOMPARE(int(decoded.format()), format);
    // Both sides are converted, because the decoded picture has another format than the input and
    // the images would differ by that alone.
    QCOMPARE(decoded.convertToFormat(QImage::Format_ARGB32), picture.convertToFormat(QImage::Format_ARGB32));
}

// Pictures where runs and chunks meet in every way, both formats, padded and
// unpadded rows, one and two dominant colours.
void tst_RkicCodec::roundTrips_data()
{
    QTest::addColumn<QImage>("picture");
    // RGB888 rows are padded to a multiple of 4 bytes: 64 pixels fill 192 bytes exactly, while 101
    // take 303 and are padded to 304. ARGB32 rows have no padding at any width.
    for (int width : {1, 21, 22, 64, 101, 102, 103}) {
        for (QImage::Format format : {QImage::Format_ARGB32, QImage::Format_RGB888}) {
            QImage image(width, 37, format);
            // Stripes of two flat colours with noise between them.
            quint32 seed = 7;
            // The seed moves on at each pixel, flat ones too, and wraps modulo 2^32. Starting from
            // 7 for each picture, it gives the same noise on every run of the test.
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < width; ++x) {
                    seed = seed * 1103515245u + 12345u;
                    // Along a row, 25 white pixels, 15 of the second colour and 10 of noise repeat
                    // every 50. Each row starts 3 further on, so at x = 0 row 10 has band 30, the
                    // second colour, and even the picture one pixel wide meets all three.
                    const int band = (x + 3 * y) % 50;
                    // Setting bit 24 keeps the alpha of a noise pixel at 1 or more, so none is
                    // fully transparent.
                    const QColor c = band < 25 ? QColor(255, 255, 255)
                        : band < 40            ? QColor(0x12, 0x34, 0x56, 0x78)
                                               : QColor::fromRgba(seed | 0x01000000);
                    image.setPixelColor(x, y, c);
                }
            }
            QTest::addRow("%d wide, format %d", width, int(format)) << image;
        }
    }
    // 1920 x 3 = 5760 bytes need no padding, so the grey run can pass the row ends. It covers
    // pixels 0 to 5758; only the last one, 5759, differs.
    QImage grey = rgb888(1920, 3, 0x80, 0x80, 0x80);
    setRgb(grey, 1919, 2, 1, 2, 3);
    QTest::newRow("grey run across rows") << grey;
}

void tst_RkicCodec::roundTrips()
{
    QFETCH(QImage, picture);
    const QPair<QByteArray, QByteArray> encoded = imageToRkicData(picture);
    const QImage decoded = rkicDataToImage(encoded.first, encoded.second);
    QVERIFY(samePixels(decoded, picture));
}

void tst_RkicCodec::nullPicture()
{
    // A null picture encodes to a header of 40 zero bytes and no body, and its zero width and
    // height decode to a null picture again.
    const QPair<QByteArray, QByteArray> encoded = imageToRkicData(QImage());
    QCOMPARE(encoded.first, QByteArray(40, '\0'));
    QVERIFY(encoded.second.isEmpty());
    QVERIFY(rkicDataToImage(encoded.first, encoded.second).isNull());
}

namespace {

// The array comes by value and data() detaches it, so the caller's fixture stays intact and calls
// can be nested to change several fields.
QByteArray withInt(QByteArray data, int offset, qint32 value)
{
    qToLittleEndian<qint32>(value, data.data() + offset);
    return data;
}

QByteArray withUInt(QByteArray data, int offset, quint32 value)
{
    qToLittleEndian<quint32>(value, data.data() + offset);
    return data;
}

// Eight little-endian bytes head a run or a chunk: first the index of the starting pixel, then a
// count, which is in pixels for a run and in bytes for a chunk.
QByteArray record(quint32 index, quint32 count)
{
    return withUInt(withUInt(QByteArray(8, '\0'), 0, index), 4, count);
}

} // namespace

// Each row changes one valid fixture, so that a single rule is broken at a time. In the files used
// here the first record starts at byte 40, its index there and its count at byte 44.
void tst_RkicCodec::damagedFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    const QByteArray run = fixture("solid100_argb32.rkic");
    const QByteArray chunked = fixture("solid4_argb32.rkic");
    const QByteArray padded = fixture("white101_rgb888.rkic");
    QTest::newRow("short header") << run.left(39);
    QTest::newRow("width 0") << withInt(run, 0, 0);
    QTest::newRow("height 0") << withInt(run, 4, 0);
    QTest::newRow("negative width") << withInt(run, 0, -100);
    QTest::newRow("width beyond the cap") << withInt(run, 0, 65536);
    // Each side alone is within the cap, but 60000 x 60000 is 3,600,000,000 pixels, more than a
    // signed 32-bit number holds.
    QTest::newRow("too many pixels") << withInt(withInt(run, 0, 60000), 4, 60000);
    QTest::newRow("format 4") << withInt(run, 8, 4);
    QTest::newRow("format 0") << withInt(run, 8, 0);
    QTest::newRow("negative run count") << withInt(run, 24, -1);
    QTest::newRow("more runs than the body holds") << withInt(run, 24, 2);
    // 0x7fffffff records of 8 bytes come to -8 in signed 32-bit arithmetic, which would slip under
    // a plain "larger than the body" test.
    QTest::newRow("huge run count") << withInt(run, 24, 0x7fffffff);
    QTest::newRow("run count B beyond the body") << withInt(run, 36, 1);
    QTest::newRow("run longer than the picture") << withUInt(run, 44, 10001);
    QTest::newRow("run count wraps") << withUInt(run, 44, 0xffffffffu);
    QTest::newRow("run starts outside") << withUInt(run, 40, 10000);
    // The start, 9999, is the last valid pixel of 10000, but the count still says 10000.
    QTest::newRow("run near the end overruns") << withUInt(run, 40, 9999);
    QTest::newRow("chunk index outside") << withUInt(chunked, 40, 16);
    // 64 bytes are 16 pixels; from index 1 they would end one pixel past the 4 x 4 picture.
    QTest::newRow("chunk overruns the picture") << withUInt(chunked, 40, 1);
    QTest::newRow("chunk longer than the body") << withUInt(chunked, 44, 65);
    // 0xfffffff8 plus the 8 bytes of the record is 0 in 32-bit arithmetic, so a sum of offsets
    // would seem to fit.
    QTest::newRow("chunk length wraps") << withUInt(chunked, 44, 0xfffffff8u);
    QTest::newRow("truncated chunk") << chunked.left(chunked.size() - 1);
    QTest::newRow("row layout flag wrong") << [&] {
        QByteArray data = padded;
        data[16] = 1;
        return data;
    }();
    // Cut short exactly where a record ends: every record fits, but pixels
    // would be missing.
    QTest::newRow("cut after a whole chunk") << padded.left(padded.size() - 23);
    QTest::newRow("header alone") << run.left(40);
    QTest::newRow("header alone, no colour") << fixture("photo16_argb32.rkic").left(40);
    QTest::newRow("runs cut off") << withInt(run, 24, 0);
    // The last pixel of a padded picture, but five pixels' worth of bytes.
    QTest::newRow("last chunk of a padded picture overruns")
        << padded.left(padded.size() - 23) + record(403, 15) + QByteArray(15, 'x');
}

// Every damage gives a null picture and nothing is written outside it (the
// sanitizer build checks the latter).
void tst_RkicCodec::damagedFiles()
{
    // With the 39-byte file, left(40) gives all 39 bytes and mid(40) an empty body, so the decoder
    // must check the header's length itself.
    QFETCH(QByteArray, file);
    QVERIFY(rkicDataToImage(file.left(40), file.mid(40)).isNull());
}

// Pictures the cache takes on; larger ones are shown but never cached, so
// whatever is written also reads back.
void tst_RkicCodec::sizeCap()
{
    QVERIFY(rkic::isCacheable(QImage(65535, 1, QImage::Format_RGB888)));
    QVERIFY(!rkic::isCacheable(QImage(65536, 1, QImage::Format_RGB888)));
    QVERIFY(!rkic::isCacheable(QImage()));
    // At the widest allowed size a row takes 65535 x 3 = 196605 bytes, padded to 196608, and a
    // second row makes that padding matter.
    const QImage wide = rgb888(65535, 2, 1, 1, 1);
    const QPair<QByteArray, QByteArray> encoded = imageToRkicData(wide);
    QVERIFY(samePixels(rkicDataToImage(encoded.first, encoded.second), wide));
}

QTEST_GUILESS_MAIN(tst_RkicCodec)
#include "tst_rkiccodec.moc"
