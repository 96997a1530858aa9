#ifndef CCAPTUREINPUT_H
#define CCAPTUREINPUT_H

#include "ffmpegptr.h"

#include <atomic>
#include <cstdint>
#include <functional>

struct HxCaptureInput;

// Steps the audio and the video capturer take alike on a device the capture
// stand-in described; each capturer keeps its own decoding and output.

// Opens the device, nullptr when it cannot. Reading and opening give up as
// soon as stop turns 1, so a stop never waits for a device that does not
// deliver.
AVInputContextPtr OpenCaptureInput(const HxCaptureInput &device, const std::atomic<int> &stop);

// What each capturer prints to standard output when a step of opening its
// decoder fails; a null line prints nothing.
struct CaptureDecoderMessages
{
    const char *noStreamInfo;
    const char *wrongStream;
    const char *noCodec;
    const char *notOpened;
};

// Reads the stream information of an opened device and opens the decoder
// of its first stream, which must be of the given type; null on failure.
AVCodecContextPtr OpenCaptureDecoder(AVFormatContext *input, AVMediaType type,
                                     const CaptureDecoderMessages &messages);

// After a failed read: a device that keeps failing is gone, and an unplugged
// one fails every read at once, so reading again without a pause would spin.
// Past failureMs of failures (or at the end of the input) the failure is
// logged as "<what> read failed" and reported; false when the capture
// should end.
bool CaptureReadFailed(int error, int64_t &failingSince, const std::atomic<int> &stop, int failureMs,
                       const char *what, const std::function<void()> &failure);

#endif // CCAPTUREINPUT_H
