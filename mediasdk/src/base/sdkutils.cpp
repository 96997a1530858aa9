/*
 * Collects independent helpers that keep no state between calls: file system checks, a time stamp,
 * RGB to I420 conversion with scaling, a level meter for samples and the stripping of URLs for the
 * log. Failures are reported through return values, without log lines.
 */
#include "sdkutils.h"

#include <libyuv.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <sys/stat.h>

bool FileExists(const char *path)
{
    struct stat info;
    return path && stat(path, &info) == 0;
}

bool MakeDirectory(const char *folder, const char *name)
{
    if (!folder || !name || !FileExists(folder))
        return false;
    std::string path = folder;
    // The slash is added only where it is missing: "a" and "a/" both lead to "a/name".
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    if (FileExists(path.c_str()))
        return true;
    return mkdir(path.c_str(), 0755) == 0;
}

std::string GetLocalTimeString()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const time_t seconds = system_clock::to_time_t(now);
    // Taken from the same clock reading as the seconds, so the two parts belong together.
    const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    struct tm local;
    localtime_r(&seconds, &local);
    char text[64];
    snprintf(text, sizeof text, "%4d-%02d-%02d-%02d-%02d-%02d-%03d", local.tm_year + 1900, local.tm_mon + 1,
             local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, ms);
    return text;
}

int Rgb2Yuv420(const unsigned char *src, int width, int height, int order, unsigned char *dst, int dstWidth,
               int dstHeight, int &outSize)
{
    // Set before the checks, so a refused call reports the size too: 1280x720 gives 1382400 bytes.
    outSize = dstWidth * dstHeight * 3 / 2;
    // The packed I420 layout gives each chroma plane (w/2)x(h/2) bytes: odd
    // sizes would make libyuv write past the end of the caller's buffer.
    if (!src || !dst || width <= 0 || height <= 0 || dstWidth <= 0 || dstHeight <= 0 || (width | height) & 1
        || (dstWidth | dstHeight) & 1)
        return -1;
    if (order != 0 && order != 1)
        return -1;

    // Colours are converted at the source size first. Without scaling this writes straight into
    // dst; otherwise a temporary I420 picture is made and scaled from there.
    const bool scale = width != dstWidth || height != dstHeight;
    std::unique_ptr<unsigned char[]> temporary;
    unsigned char *target = dst;
    if (scale) {
        temporary.reset(new unsigned char[size_t(width) * height * 3 / 2]);
        target = temporary.get();
    }
    unsigned char *y = target;
    // For 640x480 U starts at 307200 and V a quarter of that further on, at 384000.
    unsigned char *u = target + width * height;
    unsigned char *v = target + width * height * 5 / 4;
    // libyuv names formats by the little-endian word, so its ARGB is B,G,R,A in memory and its
    // ABGR is R,G,B,A.
    const int convert = order == 0
        ? libyuv::ARGBToI420(src, width * 4, y, width, u, width / 2, v, width / 2, width, height)
        : libyuv::ABGRToI420(src, width * 4, y, width, u, width / 2, v, width / 2, width, height);
    if (!scale)
        return convert == 0 ? 0 : -1;

    unsigned char *dy = dst;
    unsigned char *du = dst + dstWidth * dstHeight;
    unsigned char *dv = dst + dstWidth * dstHeight * 5 / 4;
    const int scaled
        = libyuv::I420Scale(y, width, u, width / 2, v, width / 2, width, height, dy, dstWidth, du,
                            dstWidth / 2, dv, dstWidth / 2, dstWidth, dstHeight, libyuv::kFilterNone);
    return scaled == 0 ? 0 : -1;
}

int SimpleCalculateDb(const short *samples, int count)
{
    if (!samples || count <= 0)
        return 0;
    double sum = 0;
    for (int i = 0; i < count; ++i)
        sum += std::abs(static_cast<int>(samples[i]));
    // A linear scale of the mean absolute value, not decibels: a mean of a tenth of 32767 gives
    // 50, and from a fifth on the result stays at 100.
    const double level = 500.0 * sum / (32767.0 * count);
    return level >= 100.0 ? 100 : static_cast<int>(level);
}

std::string UrlForLog(const char *url)
{
    if (!url)
        return std::string();
    std::string text = url;
    // The query is cut first, so that a '/' or '@' inside it cannot mislead the searches below.
    const size_t query = text.find('?');
    if (query != std::string::npos)
        text.erase(query);
    const size_t scheme = text.find("://");
    const size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t hostEnd = text.find('/', hostStart);
    // Searches backwards from the end of the host part, so an '@' in the path does not count and
    // the last one before the host does: "user:pw@host/app" becomes "host/app".
    const size_t at = text.rfind('@', hostEnd == std::string::npos ? std::string::npos : hostEnd);
    if (at != std::string::npos && at >= hostStart)
        text.erase(hostStart, at + 1 - hostStart);
    return text;
}
