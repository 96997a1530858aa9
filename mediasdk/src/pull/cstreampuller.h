#ifndef CSTREAMPULLER_H
#define CSTREAMPULLER_H

#include "caudioplayer.h"
#include "cinterrupttimeout.h"
#include "csdlthread.h"
#include "cvideoplay.h"
#include "ffmpegptr.h"
#include "mediasdk.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The old pull: reads a live stream, decodes its video on a thread of its
// own (drawn into the caller's window when one was given, and handed to the
// video callback) and decodes and plays its audio inside the SDL device
// callback. Video is held back or let go by how far it is from the audio.
class CStreamPuller
{
public:
    // The owning handle's callbacks, called with the handle and its user
    // pointer.
    struct Owner
    {
        HX_HANDLE handle = nullptr;
        void *user = nullptr;
        HX_CALLBACK_VIDEO video = nullptr;
        HX_CALLBACK_AUDIO audio = nullptr;
    };

    static constexpr int StopAcceptingAbove = 130; // queued audio packets
    static constexpr int AcceptAgainAt = 96;
    static constexpr int LocalBlockBytes = 5120;

    explicit CStreamPuller(const Owner *owner);
    CStreamPuller(const CStreamPuller &) = delete;
    CStreamPuller &operator=(const CStreamPuller &) = delete;
    ~CStreamPuller();

    int InitPullStream(const char *url, void *window, bool audio, int timeoutMs);
    int StartPullStream();
    int StopPullStream();

    void SetVolume(int volume) { m_audioOutput.SetVolume(volume); }
    int Volume() const { return m_audioOutput.Volume(); }

    // Milliseconds to wait before the next picture, from d = video time -
    // audio time and the frame interval.
    static int PacingDelay(int64_t d, int intervalMs);
    // The address FFmpeg opens and whether the stream is asked for as live.
    static std::string InputName(const char *url, bool *live);

private:
    static int interrupt(void *puller);
    static void sdlAudioCallback(void *puller, Uint8 *stream, int len);
    void closeInput();
    void stopVideoPlay();
    void PullStreamProcess();
    void DecodeDataProcess_V();
    void FillAudio(uint8_t *stream, int len);
    int decodeAudio(uint8_t *block, int room);
    void clearLists();

    const Owner *m_owner;
    AVInputContextPtr m_format;
    AVStream *m_audioStream = nullptr;
    AVStream *m_videoStream = nullptr;
    int m_audioIndex = -1;
    int m_videoIndex = -1;
    std::string m_inputName;

    CSdlThread m_pullThread;
    CSdlThread m_decodeThread;
    std::mutex m_audioLock;
    std::list<AVPacket *> m_audioPackets;
    std::mutex m_videoLock;
    std::list<AVPacket *> m_videoPackets;

    std::atomic<int> m_stop {0};
    std::atomic<bool> m_opened {false};
    bool m_started = false;
    void *m_window = nullptr;
    bool m_audio = false;

    std::unique_ptr<CVideoPlay> m_videoPlay;
    CAudioPlayer m_audioOutput;
    AVCodecContextPtr m_audioCodec;
    AVFramePtr m_audioFrame;
    std::vector<uint8_t> m_localBlock; // SDL's audio thread only

    std::atomic<int64_t> m_audioTime {0};
    std::atomic<int64_t> m_videoTime {0};
    std::atomic<bool> m_videoStarted {false};

    CInterruptTimeout m_activity; // last activity and time-out
};

#endif // CSTREAMPULLER_H
