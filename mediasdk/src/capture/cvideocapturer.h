#ifndef CVIDEOCAPTURER_H
#define CVIDEOCAPTURER_H

#include "csdlthread.h"
#include "ffmpegptr.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Captures a camera ("video=<name>") or the desktop ("video=desktop", from
// the offsets) through the capture stand-in on
// "VideoCapture::VideoCaptureThread", and hands every picture out as packed
// I420 of the configured size, stamped with the SDK clock. A device that
// gives pictures of another size is scaled to the configured one.
//
// A device that cannot be opened, or that stops delivering, is reported
// once through the failure callback and the thread ends.
class CVideoCapturer
{
public:
    // (I420 picture, width, height, time stamp ms); valid during the call.
    using Output = std::function<void(const uint8_t *, int, int, int64_t)>;
    using Failure = std::function<void()>;

    static constexpr size_t MaxDeviceLength = 255;
    static constexpr int ReadFailureMs = 1000;

    CVideoCapturer() = default;
    CVideoCapturer(const CVideoCapturer &) = delete;
    CVideoCapturer &operator=(const CVideoCapturer &) = delete;
    ~CVideoCapturer();

    // -1 for a missing device string or one longer than 255 characters, and
    // for a size or frame rate that cannot be captured.
    int Configure(Output output, Failure failure, const char *device, int x, int y, int width, int height,
                  int frameRate);
    int StartCapture();
    int StopCapture();

    bool IsCapturing() const { return m_stop == 0; }

private:
    bool InitCapture();
    void CloseCapture();
    void VideoCaptureThread();
    bool readFailed(int error, int64_t &failingSince);

    Output m_output;
    Failure m_failure;
    std::string m_device;
    int m_x = 0;
    int m_y = 0;
    int m_width = 1280;
    int m_height = 720;
    int m_frameRate = 15;

    CSdlThread m_thread;
    std::atomic<int> m_stop {-1};
    AVInputContextPtr m_input;
    AVCodecContextPtr m_decoder;
    SwsContextPtr m_scaler;
    std::vector<uint8_t> m_picture;
};

#endif // CVIDEOCAPTURER_H
