#ifndef FRAMEITEM_H
#define FRAMEITEM_H

#include <cstdint>
#include <cstdlib>
#include <cstring>

// One decoded frame as the players queue it: packed I420 for video,
// interleaved signed 16-bit PCM for audio. The item owns its data block
// until a consumer takes it over and frees it.
struct FrameItem
{
    uint8_t *data = nullptr;
    int width = 0; // video only
    int height = 0; // video only
    int size = 0;
    double duration = 0; // stream time-base units
    double pts = 0; // stream time-base units
    int64_t position = 0; // byte position of the frame's packet in the input

    void clear() { *this = FrameItem(); }

    // A block of `bytes` for the producer to fill whole; false when memory
    // runs out.
    bool allocate(int bytes)
    {
        freeData();
        data = static_cast<uint8_t *>(std::malloc(bytes > 0 ? bytes : 1));
        size = data ? bytes : 0;
        return data != nullptr;
    }

    void freeData()
    {
        std::free(data);
        data = nullptr;
        size = 0;
    }
};

#endif // FRAMEITEM_H
