/*
 * Builds small pictures pixel by pixel, reads fixture files, and compares pictures by format, size
 * and pixel bytes.
 */
#pragma once

// The pictures behind the committed .rkic fixtures (made by
// fixtures/make_rkic_fixtures.py from the file layout), and the fixture
// files themselves.
#include <QFile>
#include <QImage>
#include <QPair>
#include <QString>

namespace rkictest {

inline QString fixturePath(const QString &name)
{
    return qEnvironmentVariable("HX_SOURCE_DIR")
        + QStringLiteral("/imports/HxQuick/ImageViewer/tests/fixtures/") + name;
}

// A file that cannot be opened gives the same empty array as an empty one.
inline QByteArray fixture(const QString &name)
{
    QFile file(fixturePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QImage solid(int w, int h, QRgb argb)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(QColor::fromRgba(argb));
    return image;
}

// For RGB888 only, with three bytes per pixel. The caller keeps x and y inside the picture.
inline void setRgb(QImage &image, int x, int y, int r, int g, int b)
{
    uchar *p = image.scanLine(y) + 3 * x;
    p[0] = uchar(r);
    p[1] = uchar(g);
    p[2] = uchar(b);
}

inline QImage rgb888(int w, int h, int r, int g, int b)
{
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            setRgb(image, x, y, r, g, b);
    return image;
}

// Rows of 303 bytes, which QImage pads to 304. The blue pixels have indices 298 to 302 in row 2
// and 303 to 307 in row 3, so they form one run across the row end. White covers 384 of 404
// pixels; red and blue, 10 each, stay below a tenth.
inline QImage white101()
{
    QImage image = rgb888(101, 4, 255, 255, 255);
    for (int x = 0; x < 10; ++x)
        setRgb(image, x, 2, 255, 0, 0);
    for (int x = 96; x < 101; ++x)
        setRgb(image, x, 2, 0, 0, 255);
    for (int x = 0; x < 5; ++x)
        setRgb(image, x, 3, 0, 0, 255);
    return image;
}

inline QImage tinted8()
{
    QImage image = rgb888(8, 8, 0x10, 0x20, 0x30);
    setRgb(image, 7, 7, 0, 0, 0);
    return image;
}

// The colours cover 96 and 32 of 128 pixels, both above a tenth. They differ only by exchanged red
// and blue, so a mix-up of the channel order shows.
inline QImage swapped32()
{
    QImage image = rgb888(32, 4, 0x10, 0x20, 0x30);
    for (int x = 0; x < 32; ++x)
        setRgb(image, x, 3, 0x30, 0x20, 0x10);
    return image;
}

// All 256 pixels differ, so no colour reaches a tenth. The last product, 255 * 0x010203, runs past
// 24 bits, but the OR leaves alpha at 0xff.
inline QImage photo16()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, 0xff000000u | quint32(y * 16 + x) * 0x010203u);
    return image;
}

// Every pixel's bytes equal, padding left aside.
inline bool samePixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    const int bytes = a.width() * (a.depth() / 8);
    for (int y = 0; y < a.height(); ++y) {
        if (memcmp(a.constScanLine(y), b.constScanLine(y), size_t(bytes)) != 0)
            return false;
    }
    return true;
}

} // namespace rkictest
