/*
 * Checks RGB to YUV conversions in four layouts against libyuv and against a few fixed byte
 * values. A table holds the functions of each layout, so one loop can put them all through the
 * same test. For the comparison an image is flattened to opaque ARGB, reduced to the pixels whose
 * chroma the library samples, converted by libyuv and put into the layout's byte order. The two
 * sides round differently, so a small difference is allowed there; results that both come from the
 * library must match exactly.
 */
#include <hxyuvutils.h>

#include <libyuv.h>

#include <QImage>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// In bytes, as reference() builds them: I420 and Planar422 are a Y plane followed by a U and a V
// plane, Nv12 is a Y plane followed by U V pairs, and Uyvy is U Y V Y for each two pixels.
enum class Layout { I420, Nv12, Planar422, Uyvy };

using RawFunction = bool (*)(uchar *, const uchar *, int, int);
using ImageFunction = bool (*)(QByteArray &, const QImage &);
using ImageResultFunction = QByteArray (*)(const QImage &);

// The raw functions take output, packed input, width and height. The image forms differ in where
// the result goes: `fromImage` fills the caller's array and returns success, `imageResult` returns
// the bytes, empty on failure.
struct Family
{
    const char *name;
    Layout layout;
    RawFunction fromArgb32;
    RawFunction fromPremultiplied;
    RawFunction fromRgb888;
    ImageFunction fromImage;
    ImageResultFunction imageResult;
};

// Each FromRgb name appears twice in its row; the pointer type of the field picks the overload.
// The index of a row also serves as test data and enters the random seed.
const Family families[] = {
    {"420p", Layout::I420, HxYuvUtils::yuv420pFromArgb32, HxYuvUtils::yuv420pFromArgb32Premultiplied,
     HxYuvUtils::yuv420pFromRgb888, HxYuvUtils::yuv420pFromRgb, HxYuvUtils::yuv420pFromRgb},
    {"420i", Layout::Nv12, HxYuvUtils::yuv420iFromArgb32, HxYuvUtils::yuv420iFromArgb32Premultiplied,
     HxYuvUtils::yuv420iFromRgb888, HxYuvUtils::yuv420iFromRgb, HxYuvUtils::yuv420iFromRgb},
    {"422p", Layout::Planar422, HxYuvUtils::yuv422pFromArgb32, HxYuvUtils::yuv422pFromArgb32Premultiplied,
     HxYuvUtils::yuv422pFromRgb888, HxYuvUtils::yuv422pFromRgb, HxYuvUtils::yuv422pFromRgb},
    {"422i", Layout::Uyvy, HxYuvUtils::yuv422iFromArgb32, HxYuvUtils::yuv422iFromArgb32Premultiplied,
     HxYuvUtils::yuv422iFromRgb888, HxYuvUtils::yuv422iFromRgb, HxYuvUtils::yuv422iFromRgb},
};

RawFunction rawFor(const Family &family, QImage::Format format)
{
    switch (format) {
    case QImage::Format_ARGB32:
        return family.fromArgb32;
    case QImage::Format_ARGB32_Premultiplied:
        return family.fromPremultiplied;
    // Whatever is not one of the two formats above is taken for RGB888, so callers must pass just
    // these three.
    default:
        return family.fromRgb888;
    }
}

// The pixels as opaque ARGB (B, G, R, 255 in memory), read as the input kinds
// are defined: Argb32 composed over black with a = alpha / 255 in single
// precision and each channel truncated, the premultiplied form's alpha
// ignored, RGB888 as R, G, B.
QByteArray opaqueArgb(const QImage &image)
{
    QByteArray argb;
    argb.reserve(image.width() * image.height() * 4);
    for (int y = 0; y < image.height(); ++y) {
        const uchar *p = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            uchar b, g, r;
            if (image.format() == QImage::Format_RGB888) {
                r = p[3 * x], g = p[3 * x + 1], b = p[3 * x + 2];
            } else {
                const uchar *q = p + 4 * x;
                // In little-endian memory the alpha is the fourth byte. A colour byte of 10 with
                // alpha 200 gives 10 * 0.784 = 7.84, which the cast cuts to 7.
                const float a = image.format() == QImage::Format_ARGB32 ? q[3] / 255.0f : 1.0f;
                b = uchar(q[0] * a), g = uchar(q[1] * a), r = uchar(q[2] * a);
            }
            argb.append(char(b)).append(char(g)).append(char(r)).append(char(255));
        }
    }
    return argb;
}

// Every pixel of each group of `columns` x `rows` replaced by the one at
// (column, row) of its group: what point sampling reads, so that libyuv's
// averaging of a group gives exactly the sampled pixel's chroma.
QByteArray sampledArgb(const QByteArray &argb, int width, int height, int columns, int rows, int column,
                       int row)
{
    QByteArray sampled(argb.size(), '\0');
    const auto *in = reinterpret_cast<const quint32 *>(argb.constData());
    auto *out = reinterpret_cast<quint32 *>(sampled.data());
    // Dividing and multiplying again finds the first pixel of a group. With width 4, groups of 2 x
    // 2 and column and row 1, pixel (2, 0) reads in[(0 + 1) * 4 + 2 + 1] = in[7], which is pixel
    // (3, 1). Width and height must be multiples of the group size.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[y * width + x] = in[(y / rows * rows + row) * width + x / columns * columns + column];
    return sampled;
}

struct Planes
{
    QByteArray y, u, v;
};

// libyuv's full-range BT.601 ("J") conversion; rows: 2 for 4:2:0, 1 for 4:2:2.
Planes libyuvPlanes(const QByteArray &argb, int width, int height, int rows)
{
    const auto *src = reinterpret_cast<const uint8_t *>(argb.constData());
    // For 6 x 4 pixels each chroma plane has 3 * 4 / 2 = 6 bytes with `rows` 2, and 12 with `rows`
    // 1. The width must be even.
    Planes p {QByteArray(width * height, '\0'), QByteArray(width / 2 * height / rows, '\0'),
              QByteArray(width / 2 * height / rows, '\0')};
    auto *y = reinterpret_cast<uint8_t *>(p.y.data());
    auto *u = reinterpret_cast<uint8_t *>(p.u.data());
    auto *v = reinterpret_cast<uint8_t *>(p.v.data());
    if (rows == 2)
        libyuv::ARGBToJ420(src, width * 4, y, width, u, width / 2, v, width / 2, width, height);
    else
        libyuv::ARGBToJ422(src, width * 4, y, width, u, width / 2, v, width / 2, width, height);
    return p;
}

// What libyuv makes of the image in the layout, with the chroma of the pixels
// that the layout samples.
QByteArray reference(const QImage &image, Layout layout)
{
    const int w = image.width();
    const int h = image.height();
    const QByteArray argb = opaqueArgb(image);
    // Luma comes from the unsampled pixels, since each pixel keeps its own Y; the chroma of this
    // call is dropped.
    const QByteArray luma = libyuvPlanes(argb, w, h, 1).y;
    if (layout == Layout::Uyvy) {
        // This layout takes U from the left pixel of a pair and V from the right one, so libyuv
        // runs twice and one chroma plane of each run is used.
        const Planes left = libyuvPlanes(sampledArgb(argb, w, h, 2, 1, 0, 0), w, h, 1);
        const Planes right = libyuvPlanes(sampledArgb(argb, w, h, 2, 1, 1, 0), w, h, 1);
        QByteArray out;
        // `i` counts pixel pairs over the whole image. Pair i owns luma 2i and 2i + 1, in later
        // rows too, because the width is even.
        for (int i = 0; i < w / 2 * h; ++i)
            out.append(left.u.at(i)).append(luma.at(2 * i)).append(right.v.at(i)).append(luma.at(2 * i + 1));
        return out;
    }
    const int rows = layout == Layout::Planar422 ? 1 : 2; // 4:2:0 samples odd rows
    // Column 1 is the right pixel of a pair. rows - 1 is the bottom row for 4:2:0, and 0 for
    // 4:2:2, where a group has just one row.
    const Planes chroma = libyuvPlanes(sampledArgb(argb, w, h, 2, rows, 1, rows - 1), w, h, rows);
    if (layout != Layout::Nv12)
        return luma + chroma.u + chroma.v;
    QByteArray out = luma;
    for (int i = 0; i < chroma.u.size(); ++i)
        out.append(chroma.u.at(i)).append(chroma.v.at(i));
    return out;
}

// libyuv rounds with 8-bit coefficients where the library truncates with
// 16-bit ones: a sample may differ by this much, and no more.
constexpr int LibyuvTolerance = 2;

// Empty when every byte is within the tolerance, else where the first is not.
QString differenceFrom(const QByteArray &actual, const QByteArray &expected)
{
    if (actual.size() != expected.size())
        return QStringLiteral("size %1, expected %2").arg(actual.size()).arg(expected.size());
    for (int i = 0; i < actual.size(); ++i) {
        // The cast to uchar is needed because char may be signed: 127 and 128 would then read as
        // 127 and -128 and seem 255 apart.
        const int a = uchar(actual.at(i));
        const int e = uchar(expected.at(i));
        if (std::abs(a - e) > LibyuvTolerance)
            return QStringLiteral("byte %1: %2, libyuv %3").arg(i).arg(a).arg(e);
    }
    return QString();
}

// Has to be a macro: QVERIFY2 returns from the function it stands in, and inside a helper that
// would let the test run on after a failure.
#define QVERIFY_NEAR_LIBYUV(actual, expected)                                                                \
    do {                                                                                                     \
        const QString difference = differenceFrom(actual, expected);                                         \
        QVERIFY2(difference.isEmpty(), qPrintable(difference));                                              \
    } while (false)

// A fixed seed gives the same image on each run. The random bytes also fill the padding at the end
// of a row, so code that takes padding for pixels gives wrong results.
QImage randomImage(int width, int height, QImage::Format format, quint32 seed)
{
    QImage image(width, height, format);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        uchar *line = image.scanLine(y);
        for (int i = 0; i < image.bytesPerLine(); ++i)
            line[i] = uchar(random.bounded(256));
    }
    if (format == QImage::Format_ARGB32_Premultiplied) {
        // Keep the channels legal for premultiplied data (not above alpha).
        for (int y = 0; y < height; ++y) {
            auto *px = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                px[x] = qPremultiply(px[x]);
        }
    }
    return image;
}

// The same pixels with rows packed tightly, as the raw functions read them.
QByteArray packedPixels(const QImage &image)
{
    const int rowBytes = image.width() * (image.format() == QImage::Format_RGB888 ? 3 : 4);
    QByteArray packed;
    for (int y = 0; y < image.height(); ++y)
        packed.append(reinterpret_cast<const char *>(image.constScanLine(y)), rowBytes);
    return packed;
}

QImage solidImage(int width, int height, QImage::Format format, QRgb argb)
{
    QImage image(width, height, format);
    image.fill(QColor::fromRgba(argb));
    return image;
}

} // namespace

// Lets QTest carry the format in a data column. It must stand outside any namespace.
Q_DECLARE_METATYPE(QImage::Format)

class tst_HxYuvUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void colours_data();
    void colours();
    void layoutsMatchLibyuv_data();
    void layoutsMatchLibyuv();
    void oddSizesFail();
    void alphaComposesOverBlack();
    void everyAlphaAndChannelPair_data();
    void everyAlphaAndChannelPair();
    void chromaIsTheBottomRightPixel();
    void otherFormatsGoThroughRgb888();
    void outputIsResizedOnlyWhenNeeded();
};

// These values are exact and show the truncation: green has 0.587 * 255 = 149.685, which becomes
// 149, and white ends at 254 instead of 255.
void tst_HxYuvUtils::colours_data()
{
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("u");
    QTest::addColumn<int>("v");

    QTest::newRow("white") << qRgb(255, 255, 255) << 254 << 128 << 128;
    QTest::newRow("black") << qRgb(0, 0, 0) << 0 << 128 << 128;
    QTest::newRow("red") << qRgb(255, 0, 0) << 76 << 85 << 255;
    QTest::newRow("green") << qRgb(0, 255, 0) << 149 << 43 << 21;
    QTest::newRow("blue") << qRgb(0, 0, 255) << 29 << 255 << 107;
    QTest::newRow("grey") << qRgb(128, 128, 128) << 127 << 128 << 128;
}

void tst_HxYuvUtils::colours()
{
    QFETCH(QRgb, colour);
    QFETCH(int, y);
    QFETCH(int, u);
    QFETCH(int, v);

    for (QImage::Format format :
         {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888}) {
        const QByteArray yuv = HxYuvUtils::yuv420pFromRgb(solidImage(2, 2, format, colour));
        QCOMPARE(yuv.size(), 6);
        QCOMPARE(int(uchar(yuv.at(0))), y);
        QCOMPARE(int(uchar(yuv.at(3))), y);
        QCOMPARE(int(uchar(yuv.at(4))), u);
        QCOMPARE(int(uchar(yuv.at(5))), v);
    }
}

void tst_HxYuvUtils::layoutsMatchLibyuv_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QSize>("size");

    const QList<QPair<const char *, QImage::Format>> formats = {
        {"ARGB32", QImage::Format_ARGB32},
        {"premultiplied", QImage::Format_ARGB32_Premultiplied},
        {"RGB888", QImage::Format_RGB888},
    };
    // 6 and 34 pixels make RGB888 rows of 18 and 102 bytes, which Qt pads to
    // 20 and 104: the image forms must read rows by their bytes per line.
    // 64 and 98 pixels take the 32-pixel vector kernel where the CPU has one,
    // 98 with a plain tail after it.
    const QList<QSize> sizes = {QSize(2, 2), QSize(6, 4), QSize(34, 10), QSize(64, 4), QSize(98, 6)};
    for (int family = 0; family < int(std::size(families)); ++family)
        for (const auto &format : formats)
            for (const QSize &size : sizes)
                QTest::addRow("%s from %s %dx%d", families[family].name, format.first, size.width(),
                              size.height())
                    << family << format.second << size;
}

void tst_HxYuvUtils::layoutsMatchLibyuv()
{
    QFETCH(int, family);
    QFETCH(QImage::Format, format);
    QFETCH(QSize, size);

    const Family &f = families[family];
    const QImage image
        = randomImage(size.width(), size.height(), format, quint32(family * 31 + size.width()));
    const QByteArray expected = reference(image, f.layout);
    // Checks the library's size functions against the length that reference() built: 6 x 4 pixels
    // need 36 bytes in 4:2:0 and 48 in 4:2:2.
    const int expectedSize = f.layout == Layout::I420 || f.layout == Layout::Nv12
        ? HxYuvUtils::yuv420Size(image)
        : HxYuvUtils::yuv422Size(image);
    QCOMPARE(expected.size(), expectedSize);

    QByteArray fromImage;
    QVERIFY(f.fromImage(fromImage, image));
    QVERIFY_NEAR_LIBYUV(fromImage, expected);
    QCOMPARE(f.imageResult(image), fromImage);

    // The raw form on packed rows gives the same bytes as the image form.
    const QByteArray packed = packedPixels(image);
    QByteArray raw(expected.size(), '\0');
    QVERIFY(rawFor(f, format)(reinterpret_cast<uchar *>(raw.data()),
                              reinterpret_cast<const uchar *>(packed.constData()), size.width(),
                              size.height()));
    QCOMPARE(raw.toHex(), fromImage.toHex());
}

// One size has an odd width, the other an odd height, and all layouts refuse both, even though
// 4:2:2 halves only the width. A refused call must leave the output as it was, in length and
// content.
void tst_HxYuvUtils::oddSizesFail()
{
    for (const QSize &size : {QSize(3, 2), QSize(2, 3)}) {
        const QImage image = solidImage(size.width(), size.height(), QImage::Format_RGB888, qRgb(1, 2, 3));
        QCOMPARE(HxYuvUtils::yuv420Size(image), -1);
        QCOMPARE(HxYuvUtils::yuv422Size(image), -1);
        const QByteArray untouched(64, 'x');
        for (const Family &f : families) {
            QByteArray out = untouched;
            QVERIFY(!f.fromImage(out, image));
            QCOMPARE(out, untouched);
            QVERIFY(f.imageResult(image).isEmpty());
            for (RawFunction raw : {f.fromArgb32, f.fromPremultiplied, f.fromRgb888}) {
                QVERIFY(!raw(reinterpret_cast<uchar *>(out.data()),
                             reinterpret_cast<const uchar *>(untouched.constData()), size.width(),
                             size.height()));
                QCOMPARE(out, untouched);
            }
        }
    }
    // A null image measures 0 x 0, which is even, so the check for odd sizes alone would let it
    // pass.
    QCOMPARE(HxYuvUtils::yuv420Size(QImage()), -1);
    QCOMPARE(HxYuvUtils::yuv422Size(QImage()), -1);
    QVERIFY(HxYuvUtils::yuv420pFromRgb(QImage()).isEmpty());
}

void tst_HxYuvUtils::alphaComposesOverBlack()
{
    const QByteArray black
        = HxYuvUtils::yuv420pFromRgb(solidImage(2, 2, QImage::Format_RGB888, qRgb(0, 0, 0)));
    const QByteArray colour
        = HxYuvUtils::yuv420pFromRgb(solidImage(2, 2, QImage::Format_RGB888, qRgb(200, 100, 50)));
    QCOMPARE(HxYuvUtils::yuv420pFromRgb(solidImage(2, 2, QImage::Format_ARGB32, qRgba(200, 100, 50, 0))),
             black);
    QCOMPARE(HxYuvUtils::yuv420pFromRgb(solidImage(2, 2, QImage::Format_ARGB32, qRgba(200, 100, 50, 255))),
             colour);

    // Half transparent: each channel scaled by 128/255 in single precision and truncated.
    const QByteArray half
        = HxYuvUtils::yuv420pFromRgb(solidImage(2, 2, QImage::Format_ARGB32, qRgba(200, 100, 50, 128)));
    // 200, 100 and 50 times 128/255 are 100.39, 50.20 and 25.10, so both images must give the same
    // bytes.
    const QByteArray scaled
        = HxYuvUtils::yuv420pFromRgb(solidImage(2, 2, QImage::Format_RGB888, qRgb(100, 50, 25)));
    QCOMPARE(half, scaled);
}

void tst_HxYuvUtils::everyAlphaAndChannelPair_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("plain loops") << 16; // narrower than a vector block
    QTest::newRow("vector kernel") << 256;
}

// All 65536 pairs of alpha and colour byte, in every channel, composed over
// black as defined and converted by libyuv.
void tst_HxYuvUtils::everyAlphaAndChannelPair()
{
    QFETCH(int, width);
    QImage image(width, 65536 / width, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *px = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The pixel number holds the alpha in its high byte and the colour in its low byte:
            // 32968 gives alpha 128 and c 200, hence red 200, green 55 and blue 1400 & 255 = 120.
            // As 7 is odd, c * 7 still takes all 256 values for each alpha.
            const int i = y * width + x;
            const int alpha = i >> 8;
            const int c = i & 0xff;
            px[x] = qRgba(c, 255 - c, (c * 7) & 0xff, alpha);
        }
    }
    for (const Family &f : families)
        QVERIFY_NEAR_LIBYUV(f.imageResult(image), reference(image, f.layout));
}

// With three white pixels and a red one at the bottom right, the luma is fe three times and then
// 4c, while U and V are 55 and ff, those of pure red. An average over the four would lie much
// nearer to the neutral 80.
void tst_HxYuvUtils::chromaIsTheBottomRightPixel()
{
    QImage image = solidImage(2, 2, QImage::Format_RGB888, qRgb(255, 255, 255));
    image.setPixel(1, 1, qRgb(255, 0, 0));
    const QByteArray yuv = HxYuvUtils::yuv420pFromRgb(image);
    QCOMPARE(yuv.toHex(),
             QByteArray("fefefe4c"
                        "55"
                        "ff"));
    image.setPixel(1, 1, qRgb(255, 255, 255));
    image.setPixel(0, 0, qRgb(255, 0, 0)); // top-left leaves the chroma alone
    QCOMPARE(HxYuvUtils::yuv420pFromRgb(image).mid(4).toHex(), QByteArray("8080"));
}

// Formats without a function of their own must give exactly what converting to RGB888 first would
// give. RGB32 belongs here too, although its pixels are laid out like ARGB32.
void tst_HxYuvUtils::otherFormatsGoThroughRgb888()
{
    QImage indexed(4, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    for (int x = 0; x < 4; ++x) {
        indexed.setPixel(x, 0, x % 2);
        indexed.setPixel(x, 1, (x + 1) % 2);
    }
    const QImage rgb = indexed.convertToFormat(QImage::Format_RGB888);
    for (const Family &f : families)
        QCOMPARE(f.imageResult(indexed), f.imageResult(rgb));

    const QImage rgb32 = randomImage(6, 4, QImage::Format_RGB32, 7);
    QCOMPARE(HxYuvUtils::yuv422iFromRgb(rgb32),
             HxYuvUtils::yuv422iFromRgb(rgb32.convertToFormat(QImage::Format_RGB888)));
}

void tst_HxYuvUtils::outputIsResizedOnlyWhenNeeded()
{
    const QImage image = randomImage(4, 4, QImage::Format_ARGB32, 3);
    // 24 bytes is the 4:2:0 size of 4 x 4 pixels, 16 + 4 + 4, so the array must keep its buffer.
    // 4:2:2 needs 16 + 8 + 8 = 32 and makes it grow.
    QByteArray out(24, 'x');
    const char *before = out.constData();
    QVERIFY(HxYuvUtils::yuv420pFromRgb(out, image));
    QCOMPARE(out.constData(), before);
    QCOMPARE(out.size(), 24);
    QVERIFY(HxYuvUtils::yuv422pFromRgb(out, image));
    QCOMPARE(out.size(), 32);
}

QTEST_GUILESS_MAIN(tst_HxYuvUtils)
#include "tst_hxyuvutils.moc"
