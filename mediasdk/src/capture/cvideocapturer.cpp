/*
 * Runs one capture thread that opens the device, decodes its pictures, scales them to the
 * configured I420 size and passes them to the output callback. Configure stores the settings that
 * the thread later reads without a lock, so it belongs before StartCapture. m_stop carries the
 * state: -1 before the first start, 0 while started, 1 once a stop is requested. The thread opens
 * and closes input, decoder and scaler itself, while StopCapture sets the flag and joins the
 * thread.
 */
#include "cvideocapturer.h"

#include "ccaptureinput.h"
#include "ffmpegptr.h"
#include "hxcapturedevices.h"
#include "sdkclock.h"
#include "sdklog.h"

#include <SDL_timer.h>

#include <cstdio>
#include <cstring>

CVideoCapturer::~CVideoCapturer()
{
    if (m_stop == 0 || m_thread.joinable())
        StopCapture();
}

int CVideoCapturer::Configure(Output output, Failure failure, const char *device, int x, int y, int width,
                              int height, int frameRate)
{
    if (!device || std::strlen(device) > MaxDeviceLength) {
        WriteLog(LOGLEVEL_ERRORR, "CVideoCapturer::Configure refused a device name %s",
                 device ? "longer than 255 characters" : "that is missing");
        return -1;
    }
    if (width <= 0 || height <= 0 || frameRate < 1) {
        WriteLog(LOGLEVEL_ERRORR, "CVideoCapturer::Configure refused %dx%d at %d frames per second", width,
                 height, frameRate);
        return -1;
    }
    m_output = std::move(output);
    m_failure = std::move(failure);
    m_device = device;
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    m_frameRate = frameRate;
    return 0;
}

int CVideoCapturer::StartCapture()
{
    WriteLog(LOGLEVEL_INF, "CVideoCapturer::StartCapture");
    if (m_stop == 0)
        return 0;
    // Cleared before the thread starts, because the thread takes a 1 left by an earlier stop as a
    // request to end.
    m_stop = 0;
    if (!m_thread.start("VideoCapture::VideoCaptureThread", [this] { VideoCaptureThread(); })) {
        StopCapture();
        return -1;
    }
    WriteLog(LOGLEVEL_INF, "CVideoCapturer::StartCapture Succeed");
    return 0;
}

int CVideoCapturer::StopCapture()
{
    WriteLog(LOGLEVEL_INF, "CVideoCapturer::StopCapture");
    // Set before the join: it ends the loop and, through the interrupt callback, a read that is
    // blocked in the device.
    m_stop = 1;
    m_thread.join();
    WriteLog(LOGLEVEL_INF, "CVideoCapturer::StopCapture Succeed");
    return 0;
}

bool CVideoCapturer::InitCapture()
{
    WriteLog(LOGLEVEL_INF, "CVideoCapturer::InitCapture");
    HxVideoRequest request {m_x, m_y, m_width, m_height, m_frameRate};
    HxCaptureInput device;
    std::string error;
    const bool found = HxCaptureDevices::videoInput(m_device, request, device, &error);
    if (!found)
        WriteLog(LOGLEVEL_ERRORR, "CVideoCapturer::InitCapture %s", error.c_str());
    m_input = found ? OpenCaptureInput(device, m_stop) : nullptr;
    if (!m_input) {
        std::printf("Couldn't open input stream.\n");
        return false;
    }
    static const CaptureDecoderMessages messages {"Couldn't find stream information.\n",
                                                  "Couldn't find video stream information.\n",
                                                  "Codec not found.\n", "Could not open codec.\n"};
    m_decoder = OpenCaptureDecoder(m_input.get(), AVMEDIA_TYPE_VIDEO, messages);
    if (!m_decoder)
        return false;
    // I420 takes a full Y plane and two quarter-size planes: 1280x720 needs 921600 + 230400 +
    // 230400 = 1382400 bytes.
    m_picture.assign(size_t(m_width) * m_height * 3 / 2, 0);
    WriteLog(LOGLEVEL_INF, "CVideoCapturer::InitCapture Succeed");
    return true;
}

void CVideoCapturer::CloseCapture()
{
    m_scaler.reset();
    m_decoder.reset();
    m_input.reset();
}

bool CVideoCapturer::readFailed(int error, int64_t &failingSince)
{
    return CaptureReadFailed(error, failingSince, m_stop, ReadFailureMs, "CVideoCapturer::video capture",
                             m_failure);
}

void CVideoCapturer::VideoCaptureThread()
{
    if (!InitCapture()) {
        CloseCapture();
        // A stop during the opening also makes InitCapture fail; that is not a device failure and
        // is not reported.
        if (m_stop != 1) {
            WriteLog(LOGLEVEL_ERRORR, "CVideoCapturer::video Capture Init failed");
            if (m_failure)
                m_failure();
        }
        return;
    }
    AVFramePtr frame(av_frame_alloc());
    AVPacketPtr packet(av_packet_alloc());
    // The planes lie one behind the other in m_picture: for 1280x720 U starts at 921600 and V at
    // 1152000. The pointers stay good because the vector is not resized while the loop runs.
    uint8_t *planes[3] = {m_picture.data(), m_picture.data() + size_t(m_width) * m_height,
                          m_picture.data() + size_t(m_width) * m_height * 5 / 4};
    const int strides[3] = {m_width, m_width / 2, m_width / 2};
    int64_t failingSince = 0;
    while (m_stop != 1 && frame && packet) {
        const int read = av_read_frame(m_input.get(), packet.get());
        if (read < 0) {
            // readFailed has already reported a lost device when it returns false, so the loop
            // just ends.
            if (!readFailed(read, failingSince))
                break;
            continue;
        }
        // Only an unbroken run of failures counts towards ReadFailureMs.
        failingSince = 0;
        if (packet->stream_index != 0) {
            av_packet_unref(packet.get());
            continue;
        }
        const int sent = avcodec_send_packet(m_decoder.get(), packet.get());
        // The decoder holds its own reference to the data it needs, so the packet can be released
        // before the result is checked.
        av_packet_unref(packet.get());
        if (sent < 0) {
            std::printf("Decode Error.（解码错误）\n");
            continue;
        }
        // One packet may give no picture or several; a negative result, usually because the
        // decoder wants more input, leads to the next read.
        while (avcodec_receive_frame(m_decoder.get(), frame.get()) >= 0) {
            // The scaler follows the decoded size and format; the output keeps
            // the configured size.
            // sws_getCachedContext frees the old context when it makes a new one.
            m_scaler.reset(sws_getCachedContext(m_scaler.release(), frame->width, frame->height,
                                                AVPixelFormat(frame->format), m_width, m_height,
                                                AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
            if (m_scaler) {
                sws_scale(m_scaler.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
                if (m_output)
                    m_output(m_picture.data(), m_width, m_height, int64_t(GetCurrentTimeMs()));
            }
            av_frame_unref(frame.get());
        }
    }
    CloseCapture();
}
