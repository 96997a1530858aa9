#ifndef CPUSHSESSION_H
#define CPUSHSESSION_H

#include "csdkhandle.h"
#include "mediasdk.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>

class CAudioCapturer;
class CAudioEncoder;
class CStreamPusher;
class CVideoCapturer;
class CVideoEncoder;
class CVideoRender;
class ILocalRecord;
struct AVPacket;

// The record behind a push handle: the parameters, the callbacks and the
// objects that send one live stream (an AAC and an H.264 encoder and the
// FLV/RTMP pusher). It builds them in a fixed order from its parameters,
// feeds the caller's pictures and PCM to the encoders and passes every
// encoded packet to the pusher, the recorder and the caller.
//
// The road of a picture, from a capture callback to the RTMP write. It is
// copied twice; everywhere else buffers are swapped.
//
//   1. The caller's thread (HX_AddCaptureData_Yuv), or the SDK capturer's
//      "VideoCapture::VideoCaptureThread" through FeedCapturedVideo, calls
//      AddVideo holding m_objectsLock shared. CVideoEncoder::AddVideo
//      copies the picture into a slot of the encoder's ring of ten (copy
//      one, under the encoder's lock); the caller's buffer is free again
//      when the call returns. A full ring overwrites its oldest picture.
//   2. "VideoEncoder::VideoEncodeThread" swaps the oldest slot's buffer with
//      its own work buffer and hands that to the H.264 encoder in place (the
//      AVFrame points into it; only an NV12 encoder gets a converted copy).
//      The thread owns the work buffer and the packets the encoder gives.
//   3. Still on the encoder thread, OnVideoPacket gives each packet to
//      CStreamPusher::QueueVideoPacket, which copies its bytes into a slot
//      of the pusher's video ring of fifty (copy two, under its ring lock),
//      then to the recorder while one runs (a branch off the road: it keeps
//      its own reference for its writing thread) and to the caller's packet
//      callback; the packet is released when the encoder thread returns
//      from them.
//   4. "StreamPush::PushStreamThread" swaps the slot's buffer into its own
//      sending buffer once no audio packet can come before it (the audio
//      encoder's horizon), and writes it through the FLV muxer to the RTMP
//      connection. The thread owns the output context while it runs.
//
// PCM takes the same road through CAudioEncoder (its ring of ten, its
// frames of 1024 samples) and the pusher's audio ring. The objects are made
// and freed by the caller's control thread holding m_objectsLock
// exclusively, after the threads that use them have ended.
class CPushSession : public CSdkHandle
{
public:
    static constexpr HandleFamily Family = HandleFamily::Push;

    CPushSession();
    CPushSession(const CPushSession &) = delete;
    CPushSession &operator=(const CPushSession &) = delete;
    ~CPushSession() override;

    // Parameters: they reach the objects when InitPush makes them.
    void SetVideoEncodeType(VideoEncodeType type) { m_encodeType = type; }
    void SetAudioEnPara(int bitsPerSecond) { m_audioBitRate = bitsPerSecond; }
    void SetVideoEnPara(int bitsPerSecond) { m_videoBitRate = bitsPerSecond; }
    void SetAudioCapPara(int sampleRate);
    void SetVideoCapPara(int width, int height, int frameRate);
    void SetDeskTopPara(int x, int y, int width, int height, int frameRate);
    void SetCallbacks(HX_CALLBACK_VIDEO videoFrame, HX_CALLBACK_AUDIO pcm, HX_CALLBACK_PACKET videoPacket,
                      HX_CALLBACK_PACKET audioPacket, void *user);
    void *UserPointer() const;

    int InitPush(const char *videoDevice, const char *audioDevice, const char *url, bool captureInside,
                 int timeoutMs);
    int UnInitPush();

    void SetNoiseSuppression(bool on);
    // Act on the SDK-side audio capturer; 0 also without one.
    void SetAudioPitchEnabled(bool on);
    int SetAudioPitch(float tempo, float octaves, float semitones);
    int StartCapture();
    int StopCapture();
    int StartRender(void *window);
    int StopRender();
    int StartEncode();
    int StopEncode();
    int StartPush();
    int StopPush();
    int StartLocalRecord(const char *folder, const char *name, const char *format);
    int StopLocalRecord(bool flag);

    int AddVideo(const char *frame, int width, int height, long long ptsMs);
    int AddAudio(const short *pcm, int count, long long ptsMs);
    int SendFrameRate() const;
    long long SendBytesLastSecond() const;

    // Receivers of the SDK-side capturers.
    int FeedCapturedVideo(const char *frame, int width, int height, long long ptsMs);
    int FeedCapturedAudio(const short *pcm, int count, long long ptsMs);

    CStreamPusher *Pusher() const { return m_pusher.get(); }

private:
    struct Callbacks
    {
        HX_CALLBACK_VIDEO videoFrame = nullptr;
        HX_CALLBACK_AUDIO pcm = nullptr;
        HX_CALLBACK_PACKET videoPacket = nullptr;
        HX_CALLBACK_PACKET audioPacket = nullptr;
        void *user = nullptr;
    };

    Callbacks callbacks() const;
    void OnVideoPacket(AVPacket *packet, int64_t ptsMs);
    void OnAudioPacket(AVPacket *packet, int64_t ptsMs);
    void record(AVPacket *packet, int64_t ptsMs);
    bool feedVideo(const char *frame, int width, int height, long long ptsMs);
    void stopRunningEncoders();
    void freeObjects();
    bool makeCapturers(const char *videoDevice, const char *audioDevice);
    bool checkParameters(const char *url) const;

    mutable std::mutex m_callbackLock;
    Callbacks m_callbacks;

    // Feeding and the getters may run on any thread while the caller's
    // control thread makes or frees the objects: they hold this shared.
    mutable std::shared_mutex m_objectsLock;
    std::unique_ptr<CStreamPusher> m_pusher;
    std::unique_ptr<CAudioEncoder> m_audioEncoder;
    std::unique_ptr<CVideoEncoder> m_videoEncoder;
    // With capture inside the SDK: the capturers and the preview.
    std::unique_ptr<CVideoCapturer> m_videoCapturer;
    std::unique_ptr<CAudioCapturer> m_audioCapturer;
    std::unique_ptr<CVideoRender> m_renderer;

    // The encoder threads hand packets to the recorder under this lock, so
    // stopping the recording cannot free it under them.
    std::mutex m_recordLock;
    std::unique_ptr<ILocalRecord> m_recorder;
    std::atomic<bool> m_recording {false};

    VideoEncodeType m_encodeType = VIDEO_ENCODE_SOFTWARE;
    int m_audioBitRate = 64000;
    int m_sampleRate = 44100;
    int m_channelLayout = 3;
    int m_sampleFormat = 1;
    int m_desktopX = 0;
    int m_desktopY = 0;
    int m_width = 1280;
    int m_height = 720;
    int m_frameRate = 15;
    int m_videoBitRate = 300000;
    std::atomic<bool> m_sizeRefused {false};
};

#endif // CPUSHSESSION_H
