#include "rkiccodec.h"

#include <QHash>
#include <QLoggingCategory>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

Q_LOGGING_CATEGORY(lcRkicCodec, "Hx.ImageViewer.Rkic")

namespace {

// Header offsets.
enum : int {
    kWidth = 0,
    kHeight = 4,
    kFormat = 8,
    kColorCount = 12,
    kUnpadded = 16,
    kHasColorA = 17,
    kColorA = 20,
    kRunCountA = 24,
    kHasColorB = 28,
    kColorB = 32,
    kRunCountB = 36,
};

// Runs only pay off from this length on, and only for colours covering more
// than this share of the picture.
constexpr qint64 kMinRun = 21;
constexpr double kMinShare = 0.1;

qint32 readInt(const char *data, int offset)
{
    return qFromLittleEndian<qint32>(data + offset);
}

quint32 readUInt(const char *data, qint64 offset)
{
    return qFromLittleEndian<quint32>(data + offset);
}

void writeInt(char *data, int offset, qint32 value)
{
    qToLittleEndian<qint32>(value, data + offset);
}

void appendUInt(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian<quint32>(value, bytes);
    out.append(bytes, 4);
}

int bytesPerPixel(QImage::Format format)
{
    return format == QImage::Format_ARGB32 ? 4 : 3;
}

// Where pixel `index` starts in the picture's data.
qint64 bytePosition(const QImage &image, qint64 index, int bpp)
{
    return (index / image.width()) * image.bytesPerLine() + (index % image.width()) * bpp;
}

// The pixel's colour value: alpha, red, green, blue from the top byte down,
// which is the ARGB32 pixel itself.
quint32 colourValue(const uchar *pixel, int bpp)
{
    if (bpp == 4)
        return qFromLittleEndian<quint32>(pixel);
    return 0xff000000u | quint32(pixel[0]) << 16 | quint32(pixel[1]) << 8 | pixel[2];
}

// A pixel matches a colour when its bytes equal the colour value's first
// bytes (blue, green, red, alpha). For RGB888 that compares red with blue:
// such runs carry the colour with red and blue exchanged, and decode back to
// exactly the pixels that matched.
bool matches(const uchar *pixel, quint32 colour, int bpp)
{
    uchar bytes[4];
    qToLittleEndian<quint32>(colour, bytes);
    return std::memcmp(pixel, bytes, size_t(bpp)) == 0;
}

struct Dominant
{
    bool hasA = false;
    bool hasB = false;
    quint32 a = 0;
    quint32 b = 0;
};

Dominant dominantColours(const QImage &image, int bpp)
{
    // 64-bit counts: no picture size makes them wrap.
    QHash<quint32, qint64> counts;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = image.constScanLine(y);
        int x = 0;
        while (x < image.width()) {
            const uchar *first = line + x * bpp;
            int end = x + 1;
            while (end < image.width() && std::memcmp(line + end * bpp, first, size_t(bpp)) == 0)
                ++end;
            counts[colourValue(first, bpp)] += end - x;
            x = end;
        }
    }
    Dominant result;
    if (counts.isEmpty()) {
        qCDebug(lcRkicCodec) << "RkQmlImageManage: rgb count error";
        return result;
    }
    std::vector<std::pair<qint64, quint32>> sorted;
    sorted.reserve(size_t(counts.size()));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        sorted.emplace_back(it.value(), it.key());
    // Equal counts: the smaller colour value first, so the output is stable.
    const size_t top = std::min<size_t>(2, sorted.size());
    std::partial_sort(sorted.begin(), sorted.begin() + top, sorted.end(), [](const auto &l, const auto &r) {
        return l.first != r.first ? l.first > r.first : l.second < r.second;
    });
    const double pixels = double(image.width()) * image.height();
    result.hasA = sorted[0].first / pixels > kMinShare;
    result.a = sorted[0].second;
    if (sorted.size() > 1) {
        result.hasB = sorted[1].first / pixels > kMinShare;
        result.b = sorted[1].second;
    }
    return result;
}

class Encoder
{
public:
    Encoder(const QImage &image, const Dominant &dominant)
        : m_image(image)
        , m_dominant(dominant)
        , m_bpp(bytesPerPixel(image.format()))
        , m_unpadded(qint64(m_bpp) * image.width() == image.bytesPerLine())
        , m_pixels(qint64(image.width()) * image.height())
    {
    }

    int runCountA = 0;
    int runCountB = 0;

    QByteArray encode()
    {
        qint64 i = 0;
        while (i < m_pixels) {
            const uchar *pixel = m_image.constBits() + bytePosition(m_image, i, m_bpp);
            if (!tryRun(i, pixel)) {
                openChunk(i);
                m_chunks.append(reinterpret_cast<const char *>(pixel), m_bpp);
                ++i;
            }
            if (!m_unpadded && i > 0 && i % m_image.width() == 0)
                closeChunk();
        }
        closeChunk();
        return m_runsA + m_runsB + m_chunks;
    }

private:
    bool tryRun(qint64 &i, const uchar *pixel)
    {
        const bool isA = m_dominant.hasA && matches(pixel, m_dominant.a, m_bpp);
        const bool isB = !isA && m_dominant.hasB && matches(pixel, m_dominant.b, m_bpp);
        if (!isA && !isB)
            return false;
        const qint64 length = runLength(i, pixel);
        if (length < kMinRun)
            return false;
        closeChunk();
        QByteArray &runs = isA ? m_runsA : m_runsB;
        appendUInt(runs, quint32(i));
        appendUInt(runs, quint32(length));
        ++(isA ? runCountA : runCountB);
        i += length;
        return true;
    }

    // Unpadded rows are one stretch of memory, so a run may go on into the
    // next rows; otherwise it ends with its row.
    qint64 runLength(qint64 i, const uchar *pixel) const
    {
        const qint64 end = m_unpadded ? m_pixels : (i / m_image.width() + 1) * m_image.width();
        qint64 j = i + 1;
        const uchar *next = pixel + m_bpp;
        while (j < end && std::memcmp(next, pixel, size_t(m_bpp)) == 0) {
            ++j;
            next += m_bpp;
        }
        return j - i;
    }

    void openChunk(qint64 i)
    {
        if (m_chunkStart >= 0)
            return;
        m_chunkStart = m_chunks.size();
        appendUInt(m_chunks, quint32(i));
        appendUInt(m_chunks, 0);
    }

    void closeChunk()
    {
        if (m_chunkStart < 0)
            return;
        const qint64 bytes = m_chunks.size() - m_chunkStart - 8;
        qToLittleEndian<quint32>(quint32(bytes), m_chunks.data() + m_chunkStart + 4);
        m_chunkStart = -1;
    }

    const QImage &m_image;
    const Dominant m_dominant;
    const int m_bpp;
    const bool m_unpadded;
    const qint64 m_pixels;
    QByteArray m_runsA;
    QByteArray m_runsB;
    QByteArray m_chunks;
    int m_chunkStart = -1;
};

QImage encodable(const QImage &image)
{
    if (image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB888)
        return image;
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB888);
}

} // namespace

bool rkic::isCacheable(const QImage &image)
{
    return !image.isNull() && image.width() <= kMaxSide && image.height() <= kMaxSide
        && qint64(image.width()) * image.height() <= kMaxPixels;
}

QPair<QByteArray, QByteArray> imageToRkicData(const QImage &source)
{
    char h[rkic::kHeaderSize] = {};
    if (source.isNull())
        return {QByteArray(h, rkic::kHeaderSize), QByteArray()};
    const QImage image = encodable(source);
    const int bpp = bytesPerPixel(image.format());
    writeInt(h, kWidth, image.width());
    writeInt(h, kHeight, image.height());
    writeInt(h, kFormat, int(image.format()));
    writeInt(h, kColorCount, image.colorCount());
    h[kUnpadded] = bpp * image.width() == image.bytesPerLine() ? 1 : 0;

    const Dominant dominant = dominantColours(image, bpp);
    if (!dominant.hasA && !dominant.hasB) {
        QByteArray body;
        appendUInt(body, 0);
        appendUInt(body, quint32(image.sizeInBytes()));
        body.append(reinterpret_cast<const char *>(image.constBits()), int(image.sizeInBytes()));
        return {QByteArray(h, rkic::kHeaderSize), body};
    }
    Encoder encoder(image, dominant);
    const QByteArray body = encoder.encode();
    // A colour not in use leaves its fields 0.
    if (dominant.hasA) {
        h[kHasColorA] = 1;
        qToLittleEndian<quint32>(dominant.a, h + kColorA);
        writeInt(h, kRunCountA, encoder.runCountA);
    }
    if (dominant.hasB) {
        h[kHasColorB] = 1;
        qToLittleEndian<quint32>(dominant.b, h + kColorB);
        writeInt(h, kRunCountB, encoder.runCountB);
    }
    return {QByteArray(h, rkic::kHeaderSize), body};
}

namespace {

// The picture's data as the header describes it, before any of it is made.
struct Layout
{
    Layout(qint32 width, qint32 height, QImage::Format format)
        : width(width)
        , bpp(bytesPerPixel(format))
        // Rows of QImage data are rounded up to four bytes.
        , bytesPerLine((qint64(width) * bpp + 3) / 4 * 4)
        , pixels(qint64(width) * height)
        , size(bytesPerLine * height)
    {
    }

    qint64 position(qint64 index) const { return (index / width) * bytesPerLine + (index % width) * bpp; }
    // The record starts at a pixel of the picture and its bytes end inside
    // the picture's data.
    bool fits(qint64 index, qint64 bytes) const { return index < pixels && position(index) + bytes <= size; }

    const qint64 width;
    const int bpp;
    const qint64 bytesPerLine;
    const qint64 pixels;
    const qint64 size;
};

// Walks the body twice: first to check every record against the picture
// (nothing is allocated for a file that fails), then to write them.
class Decoder
{
public:
    Decoder(const Layout &layout, const QByteArray &body, const char *header)
        : m_layout(layout)
        , m_body(body)
        , m_colours {readUInt(header, kColorA), readUInt(header, kColorB)}
        , m_runCounts {readInt(header, kRunCountA), readInt(header, kRunCountB)}
    {
    }

    // Every record inside the picture, and together at least every pixel's
    // bytes once: a file cut short at a record's end is refused too.
    bool check() const
    {
        qint64 covered = 0;
        const bool inside = walk([&](qint64 index, qint64 bytes, int, qint64) {
            if (!m_layout.fits(index, bytes))
                return false;
            covered += bytes;
            return true;
        });
        return inside && covered >= m_layout.pixels * m_layout.bpp;
    }

    void apply(QImage &image) const
    {
        uchar *data = image.bits();
        walk([&](qint64 index, qint64 bytes, int colour, qint64 chunkData) {
            uchar *target = data + m_layout.position(index);
            if (colour < 0)
                std::memcpy(target, m_body.constData() + chunkData, size_t(bytes));
            else
                fillRun(target, bytes / m_layout.bpp, m_colours[colour]);
            return true;
        });
    }

private:
    void fillRun(uchar *target, qint64 length, quint32 colour) const
    {
        if (m_layout.bpp == 4) {
            std::fill_n(reinterpret_cast<quint32 *>(target), length, colour);
            return;
        }
        uchar bytes[4];
        qToLittleEndian<quint32>(colour, bytes);
        for (qint64 k = 0; k < length; ++k, target += 3)
            std::memcpy(target, bytes, 3);
    }

    // Calls visit(index, bytes, colour, data) for each run (colour 0 or 1)
    // and then each chunk (colour -1, its bytes at body offset data); false
    // when a record is cut short or visit says no.
    template<typename Visit> bool walk(Visit visit) const
    {
        qint64 position = 0;
        for (int colour = 0; colour < 2; ++colour) {
            for (qint32 n = 0; n < m_runCounts[colour]; ++n, position += 8) {
                const qint64 length = readUInt(m_body.constData(), position + 4);
                if (!visit(readUInt(m_body.constData(), position), length * m_layout.bpp, colour, 0))
                    return false;
            }
        }
        while (m_body.size() - position >= 8) {
            const qint64 index = readUInt(m_body.constData(), position);
            const qint64 bytes = readUInt(m_body.constData(), position + 4);
            position += 8;
            if (bytes > m_body.size() - position)
                return false;
            if (!visit(index, bytes, -1, position))
                return false;
            position += bytes;
        }
        return true;
    }

    const Layout &m_layout;
    const QByteArray &m_body;
    const quint32 m_colours[2];
    const qint32 m_runCounts[2];
};

QImage refused(const char *why)
{
    qCDebug(lcRkicCodec) << "RkQmlImageManage::rkicDataToImage:" << why;
    return QImage();
}

} // namespace

QImage rkicDataToImage(const QByteArray &header, const QByteArray &body)
{
    if (header.size() != rkic::kHeaderSize)
        return refused("header error");
    const char *h = header.constData();
    const qint32 width = readInt(h, kWidth);
    const qint32 height = readInt(h, kHeight);
    if (width == 0 || height == 0)
        return refused("imageWidth or imageHeight error");
    if (width < 0 || height < 0 || width > rkic::kMaxSide || height > rkic::kMaxSide
        || qint64(width) * height > rkic::kMaxPixels)
        return refused("image size beyond the cache's limit");
    const qint32 format = readInt(h, kFormat);
    if (format != QImage::Format_ARGB32 && format != QImage::Format_RGB888)
        return refused("format error");
    const qint32 runCountA = readInt(h, kRunCountA);
    const qint32 runCountB = readInt(h, kRunCountB);
    if (runCountA < 0 || runCountB < 0 || (qint64(runCountA) + runCountB) * 8 > body.size())
        return refused("run count error");
    const Layout layout(width, height, QImage::Format(format));
    if (h[kUnpadded] != (layout.bytesPerLine == qint64(width) * layout.bpp ? 1 : 0))
        return refused("row layout error");
    const Decoder decoder(layout, body, h);
    if (!decoder.check())
        return refused("record outside the picture, or pixels missing");

    QImage image(width, height, QImage::Format(format));
    if (image.isNull() || image.bytesPerLine() != layout.bytesPerLine)
        return refused("out of memory");
    // Overlapping records in a hostile file may leave gaps: never show
    // what the memory held before.
    image.fill(0);
    decoder.apply(image);
    return image;
}
