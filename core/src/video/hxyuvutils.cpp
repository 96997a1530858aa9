#include "hxyuvutils.h"

#include <QImage>

#include <algorithm>
#include <cstdint>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define HX_YUV_AVX2 1
#include <immintrin.h>
#else
#define HX_YUV_AVX2 0
#endif

namespace {

enum class Input { Argb32, Argb32Premultiplied, Rgb888 };
enum class Layout { I420, Nv12, Planar422, Uyvy };

template<Input In> constexpr int bytesPerPixel = In == Input::Rgb888 ? 3 : 4;

struct Rgb
{
    int r, g, b;
};

template<Input In> inline Rgb readPixel(const uchar *p)
{
    if constexpr (In == Input::Rgb888) {
        return {p[0], p[1], p[2]};
    } else if constexpr (In == Input::Argb32Premultiplied) {
        return {p[2], p[1], p[0]};
    } else {
        // Composed over black: trunc(c * (a / 255.0f)) in single precision,
        // which for every pair of bytes equals the integer c * a / 255 (the
        // tests go through all 65536 of them).
        const int a = p[3];
        return {p[2] * a / 255, p[1] * a / 255, p[0] * a / 255};
    }
}

// The Y coefficients add up to 65535, so white gives 254.
inline uchar lumaOf(const Rgb &c)
{
    return uchar(std::min((19595 * c.r + 38469 * c.g + 7471 * c.b) >> 16, 255));
}

inline uchar chromaU(const Rgb &c)
{
    return uchar(std::clamp(((-10997 * c.r - 21712 * c.g + 32768 * c.b) >> 16) + 128, 0, 255));
}

inline uchar chromaV(const Rgb &c)
{
    return uchar(std::clamp(((32768 * c.r - 27440 * c.g - 5328 * c.b) >> 16) + 128, 0, 255));
}

// Plain row loops, which the compiler vectorises where it can; they also
// finish the rows that the AVX2 kernel below leaves (from pixel `first` or
// pair `first` on).
template<Input In> void lumaRow(uchar *__restrict y, const uchar *__restrict src, int first, int width)
{
    for (int x = first; x < width; ++x)
        y[x] = lumaOf(readPixel<In>(src + x * bytesPerPixel<In>));
}

template<Input In>
void chromaRowPlanar(uchar *__restrict u, uchar *__restrict v, const uchar *__restrict src, int first,
                     int pairs)
{
    for (int i = first; i < pairs; ++i) {
        const Rgb c = readPixel<In>(src + (2 * i + 1) * bytesPerPixel<In>);
        u[i] = chromaU(c);
        v[i] = chromaV(c);
    }
}

template<Input In>
void chromaRowInterleaved(uchar *__restrict uv, const uchar *__restrict src, int first, int pairs)
{
    for (int i = first; i < pairs; ++i) {
        const Rgb c = readPixel<In>(src + (2 * i + 1) * bytesPerPixel<In>);
        uv[2 * i] = chromaU(c);
        uv[2 * i + 1] = chromaV(c);
    }
}

template<Input In> void uyvyRow(uchar *__restrict dst, const uchar *__restrict src, int pairs)
{
    for (int i = 0; i < pairs; ++i) {
        const Rgb left = readPixel<In>(src + 2 * i * bytesPerPixel<In>);
        const Rgb right = readPixel<In>(src + (2 * i + 1) * bytesPerPixel<In>);
        dst[4 * i] = chromaU(left);
        dst[4 * i + 1] = lumaOf(left);
        dst[4 * i + 2] = chromaV(right);
        dst[4 * i + 3] = lumaOf(right);
    }
}

#if HX_YUV_AVX2
// The hot path of a live push: 32-bit frames to 4:2:0. The arithmetic is
// exactly that of the plain loops; only the data layout differs. The bytes B,
// G, R, A of each pixel become the 16-bit pairs (B, R) and (G, G), so that
// vpmaddwd forms each pixel's sum of products in one step. The compiler's own
// vectorisation of the plain loops stays several times slower, because it
// cannot find that pairing.
namespace avx2 {

#define HX_TARGET_AVX2 __attribute__((target("avx2")))

template<bool Alpha> HX_TARGET_AVX2 inline void channels(__m256i p, __m256i &rb, __m256i &gg)
{
    const __m256i pickRB = _mm256_setr_epi8(0, -1, 2, -1, 4, -1, 6, -1, 8, -1, 10, -1, 12, -1, 14, -1, //
                                            0, -1, 2, -1, 4, -1, 6, -1, 8, -1, 10, -1, 12, -1, 14, -1);
    const __m256i pickGG = _mm256_setr_epi8(1, -1, 1, -1, 5, -1, 5, -1, 9, -1, 9, -1, 13, -1, 13, -1, //
                                            1, -1, 1, -1, 5, -1, 5, -1, 9, -1, 9, -1, 13, -1, 13, -1);
    rb = _mm256_shuffle_epi8(p, pickRB);
    gg = _mm256_shuffle_epi8(p, pickGG);
    if (Alpha) {
        // c * a / 255 on the 16-bit product x as (x * 0x8081) >> 23, exact
        // for every x up to 65535.
        const __m256i pickAA = _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, //
                                                3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
        const __m256i aa = _mm256_shuffle_epi8(p, pickAA);
        const __m256i by255 = _mm256_set1_epi16(short(0x8081));
        rb = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(rb, aa), by255), 7);
        gg = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(gg, aa), by255), 7);
    }
}

HX_TARGET_AVX2 inline __m256i pairFactors(int low, int high)
{
    return _mm256_set1_epi32(int((uint32_t(uint16_t(high)) << 16) | uint16_t(low)));
}

// Y of 8 pixels in 32-bit lanes. 38469 does not fit a signed 16-bit factor,
// so G is taken twice, by 19234 and by 19235.
HX_TARGET_AVX2 inline __m256i luma(__m256i rb, __m256i gg)
{
    const __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(rb, pairFactors(7471, 19595)),
                                         _mm256_madd_epi16(gg, pairFactors(19234, 19235)));
    return _mm256_srli_epi32(sum, 16);
}

// U and V of 8 pixels before the +128; the factor 32768 is split in halves.
HX_TARGET_AVX2 inline void chroma(__m256i rb, __m256i gg, __m256i &u, __m256i &v)
{
    const __m256i bg = _mm256_blend_epi16(rb, gg, 0xAA);
    const __m256i gr = _mm256_blend_epi16(gg, rb, 0xAA);
    u = _mm256_add_epi32(_mm256_madd_epi16(rb, pairFactors(16384, -10997)),
                         _mm256_madd_epi16(bg, pairFactors(16384, -21712)));
    v = _mm256_add_epi32(_mm256_madd_epi16(rb, pairFactors(-5328, 16384)),
                         _mm256_madd_epi16(gr, pairFactors(-27440, 16384)));
    u = _mm256_srai_epi32(u, 16);
    v = _mm256_srai_epi32(v, 16);
}

// Pixels 1 and 3 of each 128-bit half of a and of b.
HX_TARGET_AVX2 inline __m256i oddPixels(__m256i a, __m256i b)
{
    return _mm256_castps_si256(
        _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), _MM_SHUFFLE(3, 1, 3, 1)));
}

// Converts the whole blocks of 32 pixels of one row and returns how many
// pixels it did. u is null on rows without chroma; for NV12 u is the
// interleaved plane and v is unused.
template<bool Alpha, bool Nv12>
HX_TARGET_AVX2 int row420(uchar *y, uchar *u, uchar *v, const uchar *src, int width)
{
    const __m256i laneOrder = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const __m256i oddOrder = _mm256_setr_epi8(0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15, //
                                              0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15);
    const __m256i bias = _mm256_set1_epi16(128);
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        __m256i rb[4], gg[4], luma32[4];
        for (int k = 0; k < 4; ++k) {
            const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + 4 * (x + 8 * k)));
            channels<Alpha>(p, rb[k], gg[k]);
            luma32[k] = luma(rb[k], gg[k]);
        }
        const __m256i y8 = _mm256_packus_epi16(_mm256_packs_epi32(luma32[0], luma32[1]),
                                               _mm256_packs_epi32(luma32[2], luma32[3]));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(y + x), _mm256_permutevar8x32_epi32(y8, laneOrder));
        if (!u)
            continue;
        // The odd pixels arrive as (1,3,9,11 | 5,7,13,15) and (17,19,25,27 |
        // 21,23,29,31); the lane permutation and the byte shuffle order them.
        __m256i u32[2], v32[2];
        for (int k = 0; k < 2; ++k)
            chroma(oddPixels(rb[2 * k], rb[2 * k + 1]), oddPixels(gg[2 * k], gg[2 * k + 1]), u32[k], v32[k]);
        const __m256i u16 = _mm256_add_epi16(_mm256_packs_epi32(u32[0], u32[1]), bias);
        const __m256i v16 = _mm256_add_epi16(_mm256_packs_epi32(v32[0], v32[1]), bias);
        const __m256i uv = _mm256_shuffle_epi8(
            _mm256_permutevar8x32_epi32(_mm256_packus_epi16(u16, v16), laneOrder), oddOrder);
        const __m128i u8 = _mm256_castsi256_si128(uv);
        const __m128i v8 = _mm256_extracti128_si256(uv, 1);
        if (Nv12) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(u + x), _mm_unpacklo_epi8(u8, v8));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(u + x + 16), _mm_unpackhi_epi8(u8, v8));
        } else {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(u + x / 2), u8);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(v + x / 2), v8);
        }
    }
    return x;
}

bool available()
{
    static const bool hasAvx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return hasAvx2;
}

} // namespace avx2
#endif

// How many pixels of the row a vector kernel has done (always even).
template<Input In, Layout Out> int fastRow(uchar *y, uchar *u, uchar *v, const uchar *src, int width)
{
#if HX_YUV_AVX2
    constexpr bool fourBytes = In == Input::Argb32 || In == Input::Argb32Premultiplied;
    constexpr bool yuv420 = Out == Layout::I420 || Out == Layout::Nv12;
    if constexpr (fourBytes && yuv420) {
        if (avx2::available())
            return avx2::row420<In == Input::Argb32, Out == Layout::Nv12>(y, u, v, src, width);
    }
#endif
    Q_UNUSED(y)
    Q_UNUSED(u)
    Q_UNUSED(v)
    Q_UNUSED(src)
    Q_UNUSED(width)
    return 0;
}

// srcStride is the distance between rows in bytes: packed for the raw forms,
// the image's bytes per line for images (RGB888 rows are padded to 4 bytes).
template<Input In, Layout Out>
bool convert(uchar *dst, const uchar *src, int width, int height, qsizetype srcStride)
{
    if (width < 0 || height < 0 || width % 2 || height % 2)
        return false;
    if (width == 0 || height == 0)
        return true;
    if (!dst || !src)
        return false;
    const qsizetype pixels = qsizetype(width) * height;
    const int pairs = width / 2;
    for (int row = 0; row < height; ++row) {
        const uchar *line = src + row * srcStride;
        uchar *y = dst + row * qsizetype(width);
        if constexpr (Out == Layout::I420) {
            uchar *u = row % 2 ? dst + pixels + (row / 2) * qsizetype(pairs) : nullptr;
            uchar *v = row % 2 ? u + pixels / 4 : nullptr;
            const int done = fastRow<In, Out>(y, u, v, line, width);
            lumaRow<In>(y, line, done, width);
            if (u)
                chromaRowPlanar<In>(u, v, line, done / 2, pairs);
        } else if constexpr (Out == Layout::Nv12) {
            uchar *uv = row % 2 ? dst + pixels + (row / 2) * qsizetype(width) : nullptr;
            const int done = fastRow<In, Out>(y, uv, nullptr, line, width);
            lumaRow<In>(y, line, done, width);
            if (uv)
                chromaRowInterleaved<In>(uv, line, done / 2, pairs);
        } else if constexpr (Out == Layout::Planar422) {
            lumaRow<In>(y, line, 0, width);
            chromaRowPlanar<In>(dst + pixels + row * qsizetype(pairs),
                                dst + pixels + pixels / 2 + row * qsizetype(pairs), line, 0, pairs);
        } else {
            uyvyRow<In>(dst + row * qsizetype(width) * 2, line, pairs);
        }
    }
    return true;
}

template<Input In, Layout Out> bool convertPacked(uchar *dst, const uchar *src, int width, int height)
{
    return convert<In, Out>(dst, src, width, height, qsizetype(width) * bytesPerPixel<In>);
}

bool hasEvenSize(const QImage &image)
{
    return !image.isNull() && image.width() % 2 == 0 && image.height() % 2 == 0;
}

template<Layout Out> int layoutSize(int width, int height)
{
    return Out == Layout::I420 || Out == Layout::Nv12 ? width * height * 3 / 2 : width * height * 2;
}

template<Layout Out> bool convertImage(QByteArray &out, const QImage &image)
{
    if (!hasEvenSize(image))
        return false;
    const int size = layoutSize<Out>(image.width(), image.height());
    if (out.size() != size)
        out.resize(size);
    auto *dst = reinterpret_cast<uchar *>(out.data());
    const int width = image.width();
    const int height = image.height();
    switch (image.format()) {
    case QImage::Format_ARGB32:
        return convert<Input::Argb32, Out>(dst, image.constBits(), width, height, image.bytesPerLine());
    case QImage::Format_ARGB32_Premultiplied:
        return convert<Input::Argb32Premultiplied, Out>(dst, image.constBits(), width, height,
                                                        image.bytesPerLine());
    case QImage::Format_RGB888:
        return convert<Input::Rgb888, Out>(dst, image.constBits(), width, height, image.bytesPerLine());
    default: {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
        return convert<Input::Rgb888, Out>(dst, rgb.constBits(), width, height, rgb.bytesPerLine());
    }
    }
}

template<Layout Out> QByteArray convertImage(const QImage &image)
{
    QByteArray out;
    if (!convertImage<Out>(out, image))
        return QByteArray();
    return out;
}

} // namespace

namespace HxYuvUtils {

int yuv420Size(const QImage &image)
{
    return hasEvenSize(image) ? layoutSize<Layout::I420>(image.width(), image.height()) : -1;
}

int yuv422Size(const QImage &image)
{
    return hasEvenSize(image) ? layoutSize<Layout::Planar422>(image.width(), image.height()) : -1;
}

bool yuv420pFromArgb32(uchar *dst, const uchar *src, int width, int height)
{
    return convertPacked<Input::Argb32, Layout::I420>(dst, src, width, height);
}

bool yuv420pFromArgb32Premultiplied(uchar *dst, const uchar *src, int width, int height)
{
    return convertPacked<Input::Argb32Premultiplied, Layout::I420>(dst, src, width, height);
}

bool yuv420pFromRgb888(uchar *dst, const uchar *src, int width, int height)
{
    return convertPacked<Input::Rgb888, Layout::I420>(dst, src, width, height);
}

bool yuv420iFromArgb32(uchar *dst, const uchar *src, int width, int height)
{
    return convertPacked<Input::Argb32, Layout::Nv12>(dst, src, width, height);
}

bool yuv420iFromArgb32Premultiplied(uchar *dst, const uchar *src, int width, int height)
{
    return convertPacked<Input::Argb32Premultiplied, Layout::Nv12>(dst, src, width, height);
}

bool yuv420iFromRgb888(uchar *dst, const uchar *src, int width, int height)
{
    return convertPacked<Input::Rgb888, Layout::Nv12>(dst, src, width, height);
}

bool yuv422pFromArgb32(uchar *dst, const uchar *src, int width, int height)
{
    return convertPacked<Input::Argb32, Layout::Planar422>(dst, src, width, height);
}

bool yuv422pFromArgb32Premultiplied(uchar *dst, const uchar *src, int width, int height)
{
    return convertPacked<Input::Argb32Premultiplied, Layout::Planar422>(dst, src, width, height);
}

bool yuv422pFromRgb888(uchar *dst, const uchar *src, int width, int height)
{
    return convertPacked<Input::Rgb888, Layout::Planar422>(dst, src, width, height);
}

bool yuv422iFromArgb32(uchar *dst, const uchar *src, int width, int height)
{
    return convertPacked<Input::Argb32, Layout::Uyvy>(dst, src, width, height);
}

bool yuv422iFromArgb32Premultiplied(uchar *dst, const uchar *src, int width, int height)
{
    return convertPacked<Input::Argb32Premultiplied, Layout::Uyvy>(dst, src, width, height);
}

bool yuv422iFromRgb888(uchar *dst, const uchar *src, int width, int height)
{
    return convertPacked<Input::Rgb888, Layout::Uyvy>(dst, src, width, height);
}

bool yuv420pFromRgb(QByteArray &out, const QImage &image)
{
    return convertImage<Layout::I420>(out, image);
}

bool yuv420iFromRgb(QByteArray &out, const QImage &image)
{
    return convertImage<Layout::Nv12>(out, image);
}

bool yuv422pFromRgb(QByteArray &out, const QImage &image)
{
    return convertImage<Layout::Planar422>(out, image);
}

bool yuv422iFromRgb(QByteArray &out, const QImage &image)
{
    return convertImage<Layout::Uyvy>(out, image);
}

QByteArray yuv420pFromRgb(const QImage &image)
{
    return convertImage<Layout::I420>(image);
}

QByteArray yuv420iFromRgb(const QImage &image)
{
    return convertImage<Layout::Nv12>(image);
}

QByteArray yuv422pFromRgb(const QImage &image)
{
    return convertImage<Layout::Planar422>(image);
}

QByteArray yuv422iFromRgb(const QImage &image)
{
    return convertImage<Layout::Uyvy>(image);
}

} // namespace HxYuvUtils
