#ifndef SDKUTILS_H
#define SDKUTILS_H

#include <string>

// Small helpers shared by the SDK's families.

// True when the path exists (any kind of entry).
bool FileExists(const char *path);
// Makes folder/name (one level) unless it exists; false when folder is
// missing or the sub-folder cannot be made.
bool MakeDirectory(const char *folder, const char *name);
// Local time "YYYY-MM-DD-hh-mm-ss-mmm".
std::string GetLocalTimeString();

// 32-bit pixels (order 0: B,G,R,A; 1: R,G,B,A) to packed I420, scaled to the
// destination size without filtering. outSize is set to the destination's
// I420 size in every case.
int Rgb2Yuv420(const unsigned char *src, int width, int height, int order, unsigned char *dst, int dstWidth,
               int dstHeight, int &outSize);
// Level 0..100 of a block of 16-bit samples.
int SimpleCalculateDb(const short *samples, int count);

// A URL as it may appear in the log: without user information and without
// the query, where stream keys and tokens travel.
std::string UrlForLog(const char *url);

#endif // SDKUTILS_H
