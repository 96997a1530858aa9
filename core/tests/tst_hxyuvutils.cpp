#include <hxyuvutils.h>

#include <QImage>
#include <QRandomGenerator>
#include <QtTest>

namespace {

enum class Layout { I420, Nv12, Planar422, Uyvy };

using RawFunction = bool (*)(uchar *, const uchar *, int, int);
using ImageFunction = bool (*)(QByteArray &, const QImage &);
using ImageResultFunction = QByteArray (*)(const QImage &);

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
    default:
        return family.fromRgb888;
    }
}

struct Yuv
{
    int y, u, v;
};

// Straight from the definition, one pixel at a time, in double where the
// definition allows it, to check the library's vector-friendly loops.
Yuv referencePixel(const QImage &image, int x, int y)
{
    const uchar *p = image.constScanLine(y);
    int r, g, b;
    if (image.format() == QImage::Format_RGB888) {
        r = p[3 * x];
        g = p[3 * x + 1];
        b = p[3 * x + 2];
    } else {
        const uchar *q = p + 4 * x;
        if (image.format() == QImage::Format_ARGB32) {
            const float a = q[3] / 255.0f;
            r = int(q[2] * a);
            g = int(q[1] * a);
            b = int(q[0] * a);
        } else {
            r = q[2];
            g = q[1];
            b = q[0];
        }
    }
    auto shift = [](long long sum) { return int(std::floor(sum / 65536.0)); };
    return {std::min(shift(19595LL * r + 38469LL * g + 7471LL * b), 255),
            std::clamp(shift(-10997LL * r - 21712LL * g + 32768LL * b) + 128, 0, 255),
            std::clamp(shift(32768LL * r - 27440LL * g - 5328LL * b) + 128, 0, 255)};
}

QByteArray reference(const QImage &image, Layout layout)
{
    const int w = image.width();
    const int h = image.height();
    QByteArray out;
    auto put = [&out](int value) { out.append(char(value)); };
    if (layout == Layout::Uyvy) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; x += 2) {
                const Yuv left = referencePixel(image, x, y);
                const Yuv right = referencePixel(image, x + 1, y);
                put(left.u);
                put(left.y);
                put(right.v);
                put(right.y);
            }
        return out;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            put(referencePixel(image, x, y).y);
    const int rowStep = layout == Layout::Planar422 ? 1 : 2;
    const int firstRow = rowStep - 1; // 4:2:0 samples odd rows, 4:2:2 every row
    QByteArray u, v;
    for (int y = firstRow; y < h; y += rowStep)
        for (int x = 1; x < w; x += 2) {
            const Yuv c = referencePixel(image, x, y);
            u.append(char(c.u));
            v.append(char(c.v));
        }
    if (layout == Layout::Nv12) {
        for (int i = 0; i < u.size(); ++i) {
            out.append(u.at(i));
            out.append(v.at(i));
        }
    } else {
        out += u + v;
    }
    return out;
}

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

Q_DECLARE_METATYPE(QImage::Format)

class tst_HxYuvUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void colours_data();
    void colours();
    void layoutsMatchDefinition_data();
    void layoutsMatchDefinition();
    void oddSizesFail();
    void alphaComposesOverBlack();
    void everyAlphaAndChannelPair_data();
    void everyAlphaAndChannelPair();
    void chromaIsTheBottomRightPixel();
    void otherFormatsGoThroughRgb888();
    void outputIsResizedOnlyWhenNeeded();
};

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

void tst_HxYuvUtils::layoutsMatchDefinition_data()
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

void tst_HxYuvUtils::layoutsMatchDefinition()
{
    QFETCH(int, family);
    QFETCH(QImage::Format, format);
    QFETCH(QSize, size);

    const Family &f = families[family];
    const QImage image
        = randomImage(size.width(), size.height(), format, quint32(family * 31 + size.width()));
    const QByteArray expected = reference(image, f.layout);
    const int expectedSize = f.layout == Layout::I420 || f.layout == Layout::Nv12
        ? HxYuvUtils::yuv420Size(image)
        : HxYuvUtils::yuv422Size(image);
    QCOMPARE(expected.size(), expectedSize);

    QByteArray fromImage;
    QVERIFY(f.fromImage(fromImage, image));
    QCOMPARE(fromImage.toHex(), expected.toHex());
    QCOMPARE(f.imageResult(image), expected);

    const QByteArray packed = packedPixels(image);
    QByteArray raw(expected.size(), '\0');
    QVERIFY(rawFor(f, format)(reinterpret_cast<uchar *>(raw.data()),
                              reinterpret_cast<const uchar *>(packed.constData()), size.width(),
                              size.height()));
    QCOMPARE(raw.toHex(), expected.toHex());
}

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

// All 65536 pairs of alpha and colour byte, in every channel, against the
// single-precision definition of composing over black.
void tst_HxYuvUtils::everyAlphaAndChannelPair()
{
    QFETCH(int, width);
    QImage image(width, 65536 / width, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *px = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int i = y * width + x;
            const int alpha = i >> 8;
            const int c = i & 0xff;
            px[x] = qRgba(c, 255 - c, (c * 7) & 0xff, alpha);
        }
    }
    for (const Family &f : families)
        QCOMPARE(f.imageResult(image).toHex(), reference(image, f.layout).toHex());
}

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
