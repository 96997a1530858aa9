#ifndef CAUDIOFILE_H
#define CAUDIOFILE_H

#include "caudioplay.h"
#include "csdlthread.h"
#include "ffmpegptr.h"
#include "mediasdk.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// Plays the audio track of a file: one thread reads and decodes it, a
// filter graph turns it into 44100 Hz signed 16-bit stereo, and every block
// of 1024 frames goes, scaled by the volume, to the caller's callback and
// to the default SDL output, whose consumption paces the reading.
class CAudioFile
{
public:
    enum State { Initialised = -1, Running = 0, StopRequested = 1, Paused = 2, Resumed = 3 };

    struct Owner
    {
        HX_HANDLE handle = nullptr;
        void *user = nullptr;
        HX_CALLBACK_AUDIO audio = nullptr;
    };

    static constexpr int BlockFrames = 1024;

    explicit CAudioFile(const Owner *owner);
    CAudioFile(const CAudioFile &) = delete;
    CAudioFile &operator=(const CAudioFile &) = delete;
    ~CAudioFile();

    int Open(const char *path, bool playAloud);
    int StartPlayFile();
    int StopPlayFile();
    int Pause();
    int Resume();
    int SeekTime(float seconds);
    int GetCurTime(float &seconds);
    int GetTotalTime(float &seconds);
    void SetVolume(int volume);
    int Volume() const { return m_volume; }
    bool IsOpen() const { return m_format != nullptr; }

private:
    int buildGraph();
    void close();
    void ReadThread();
    // False when the thread is to end.
    bool decodePacket(AVPacket *packet, AVFrame *decoded, AVFrame *filtered);
    void deliver(AVFrame *block);

    const Owner *m_owner;
    std::mutex m_lock; // the demuxer, the decoder and the graph
    CSdlThread m_thread;
    std::atomic<int> m_state {Initialised};
    bool m_running = false;
    AVInputContextPtr m_format;
    int m_audioIndex = -1;
    AVCodecContextPtr m_codec;
    AVFilterGraphPtr m_graph;
    AVFilterContext *m_source = nullptr;
    AVFilterContext *m_sink = nullptr;
    std::atomic<int> m_volume {100};
    std::atomic<float> m_gain {1.f};
    std::unique_ptr<CAudioPlay> m_output;
    bool m_playAloud = true;
    std::atomic<double> m_position {0}; // seconds of the last packet read
    std::vector<int16_t> m_block;
    uint64_t m_paceStart = 0; // without a device: blocks go by the clock
    int64_t m_paceBlocks = 0;
};

#endif // CAUDIOFILE_H
