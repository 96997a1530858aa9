#ifndef CCAPTUREINPUT_H
#define CCAPTUREINPUT_H

#include <atomic>
#include <cstdint>
#include <functional>

struct AVFormatContext;
struct HxCaptureInput;

// Steps the audio and the video capturer take alike on a device the capture
// stand-in described; each capturer keeps its own decoding and output.

// Opens the device, nullptr when it cannot. Reading and opening give up as
// soon as stop turns 1, so a stop never waits for a device that does not
// deliver.
AVFormatContext *OpenCaptureInput(const HxCaptureInput &device, const std::atomic<int> &stop);

// After a failed read: a device that keeps failing is gone, and an unplugged
// one fails every read at once, so reading again without a pause would spin.
// Past failureMs of failures (or at the end of the input) the failure is
// logged as "<what> read failed" and reported; false when the capture
// should end.
bool CaptureReadFailed(int error, int64_t &failingSince, const std::atomic<int> &stop, int failureMs,
                       const char *what, const std::function<void()> &failure);

#endif // CCAPTUREINPUT_H
