#ifndef CPLAYERBASE_H
#define CPLAYERBASE_H

#include "caudiodecoder.h"
#include "caudioplaybuffer.h"
#include "caudioplayer.h"
#include "cframequeue.h"
#include "cmediareader.h"
#include "cpacketqueue.h"
#include "cplayerthread.h"
#include "csdkhandle.h"
#include "cvideodecoder.h"
#include "cvideoplayer.h"
#include "mediasdk.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

// What the file player and the live player share: the media, the queues,
// the decoders, the audio stage and the outputs. Audio plays on an SDL
// device that pulls PCM through FillAudio; video is presented when the
// audio clock has reached it, into the caller's window (when one was set)
// and to the caller's video callback.
class CPlayerBase : public CSdkHandle, public CPlayerThread
{
public:
    static constexpr HandleFamily Family = HandleFamily::Player;

    CPlayerBase();
    ~CPlayerBase() override;

    int OpenMedia(const std::string &url, int timeoutMs);
    int CloseMedia();
    int StartPlayer(bool mute, const char *device);
    int StopPlayer();
    bool IsStarted() const { return m_started; }

    void SetWindow(void *window) { m_window = window; }
    void SetCallbacks(HX_CALLBACK_VIDEO video, HX_CALLBACK_AUDIO audio, void *user);
    void SetVolume(int volume) { m_audioPlayer.SetVolume(volume); }
    int Volume() const { return m_audioPlayer.Volume(); }

    int64_t DurationSeconds() const { return m_reader.DurationSeconds(); }
    double AudioClock() const { return m_stage.Clock(); }
    // The audio clock, or for media without sound the time of the picture
    // shown last.
    double MasterClock() const;
    bool HasAudio() const { return m_hasAudio; }
    void SetSpeed(int speed) { m_stage.SetSpeed(speed); }
    int VideoWidth() const { return m_videoWidth; }
    int VideoHeight() const { return m_videoHeight; }

    // The body of the SDL device callback.
    virtual void FillAudio(uint8_t *stream, int len);

    // Without a device: the audio play thread hands every device block to
    // FillAudio itself as soon as the ring holds one, so the audio clock,
    // and the video that follows it, run as fast as the decoders allow.
    // For measuring the whole play path without the device's pace; taken
    // at the next start.
    void SetFreeRunning(bool on) { m_freeRunning = on; }

protected:
    // The audio play thread adds PCM to the ring while it holds at most
    // this much (about 46 ms).
    static constexpr int RingHighWater = 8191;

    // The block SDL's device asks for: 1024 stereo frames of 16 bits.
    static constexpr int DeviceBlockBytes = 4096;

    // Seconds until a frame of time `t` is due by the audio clock; 0 when
    // it is due or late, or before the audio has started. Media without
    // sound go by the wall clock. The video play thread's only.
    double PresentationDelay(double t);
    // The next picture starts the wall clock anew (media without sound).
    void RestartWallClock() { m_wallReset = true; }
    // The decoded frame becomes the one in hand (its data is presented as
    // it is, without a copy); false for a frame without data.
    bool TakeFrame(FrameItem &item);
    // Presents the frame in hand at its own size and lets it go.
    void PresentHand();
    void DropHand() { m_pictureBlocks.recycle(m_hand); }
    void PresentFrame(const uint8_t *i420, int width, int height, int64_t timeMs);
    void CallAudio(const int16_t *pcm, int count, int64_t timeMs);
    double VideoTime(const FrameItem &item) const;
    void PostEvent(OBJ_TYPE_SDK type, int code);
    static void Sleep(int ms);

    // Queue a decoded frame and wake its play thread when it was waiting
    // for one.
    void PushDecodedAudio(const FrameItem &item);
    void PushDecodedVideo(const FrameItem &item);
    // One round of the audio play thread: a decoded frame into the ring, or
    // a wait for the next frame or for the device to make room.
    void AudioPlayRound(bool live);
    // True once the last audio of the input has left the decoded queue: a
    // free-running output then hands out what the ring still holds.
    virtual bool AudioAtEnd() const { return false; }
    // The video play thread's look at the frame in hand, of time `t`: true
    // when it is due now. Otherwise the thread waits until the audio play
    // thread moves the clock past `t`, or until the clock would reach it by
    // the wall clock alone, or a seek, a pause or a stop; then false.
    bool WaitUntilDue(double t);

    // A decode thread that waits for room is woken once its decoded queue
    // is down to this; -1: it never waits for room.
    int m_decodedAudioLowWater = -1;
    int m_decodedVideoLowWater = -1;

    CMediaReader m_reader;
    CPacketQueue m_videoPackets;
    CPacketQueue m_audioPackets;
    CAudioDecoder m_audioDecoder;
    CFrameBlocks m_pictureBlocks; // before the decoder that takes from it
    CVideoDecoder m_videoDecoder;
    CAudioPlayBuffer m_stage;
    CFrameQueue m_decodedVideo;
    AVRational m_videoTimeBase {1, 1};
    CAudioPlayer m_audioPlayer;
    CVideoPlayer m_videoPlayer;
    AudioOutputParams m_audioParams;
    std::string m_deviceName;

    FrameItem m_hand; // the video play thread's frame in hand
    std::vector<uint8_t> m_fillBlock; // SDL's audio thread only

    // The audio clock at which the video play thread wants to be woken:
    // the time of its frame in hand while it waits for it, else infinity.
    std::atomic<double> m_dueClock;

    std::atomic<void *> m_window {nullptr};
    void *m_windowFlag = nullptr;
    std::atomic<bool> m_mute {false};
    int m_videoWidth = 0;
    int m_videoHeight = 0;

    std::mutex m_callbackLock;
    HX_CALLBACK_VIDEO m_videoCallback = nullptr;
    HX_CALLBACK_AUDIO m_audioCallback = nullptr;
    void *m_user = nullptr;

    // Held by a decode thread while it decodes, and by a seek while it
    // empties the queues, so no frame of before a seek arrives after it.
    std::mutex m_audioDecodeLock;
    std::mutex m_videoDecodeLock;

private:
    static void sdlAudioCallback(void *player, Uint8 *stream, int len);
    void playStep(bool live);
    void freeRunningRound(bool live);
    void pacedRound(bool live);
    double wallClockDelay(double t);
    // Time stamps further than this from the wall clock start it anew.
    static constexpr double MaxWallClockJump = 2.0;
    bool m_started = false;
    std::atomic<bool> m_hasAudio {true}; // as of the start
    bool m_pacedNow = false; // as of the start: no device could be opened
    int64_t m_paceStartUs = 0;
    int64_t m_paceBlocks = 0;
    std::atomic<bool> m_wallReset {true};
    bool m_wallValid = false; // the video play thread's
    double m_wallMedia = 0;
    int64_t m_wallUs = 0;
    double m_wallTempo = 1.0;
    std::atomic<double> m_videoClock {0};
    bool m_freeRunning = false;
    bool m_freeRunningNow = false; // as of the start
    std::vector<uint8_t> m_freeBlock; // the audio play thread's device block
};

#endif // CPLAYERBASE_H
