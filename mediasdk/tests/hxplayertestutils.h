#pragma once

// Shared by the player tests: what the SDK's callbacks delivered, collected
// thread-safely, and the media files the tests make with ffmpeg.
#include "mediasdk.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

struct HxPlayerEvent
{
    void *object;
    int objType;
    int infoType;
    int code;
};

// One per test process: the SDK's info callback is process-wide.
class HxEventLog
{
public:
    static HxEventLog &instance();
    void install();
    void clear();
    int count(void *object, int objType, int code) const;
    std::vector<HxPlayerEvent> eventsOf(void *object) const;

private:
    static int callback(void *object, OBJ_TYPE_SDK objType, INFO_TYPE_SDK infoType, int code, void *user);
    mutable std::mutex m_lock;
    std::vector<HxPlayerEvent> m_events;
};

// Counts frames and PCM and checks their shape.
struct HxMediaRecorder
{
    std::atomic<int> videoFrames {0};
    std::atomic<int> lastWidth {0};
    std::atomic<int> lastHeight {0};
    std::atomic<bool> badFrame {false}; // a frame that is not the size it claims
    std::atomic<int> audioBlocks {0};
    std::atomic<int> lastAudioCount {0};
    std::atomic<int> peak {0}; // largest |sample| since resetPeak()
    std::atomic<int64_t> audioValues {0};
    std::atomic<int> expectWidth {0};
    std::atomic<int> expectHeight {0};

    void resetPeak() { peak = 0; }

    static int video(HX_HANDLE, const char *frame, int width, int height, long long, void *user);
    static int audio(HX_HANDLE, const short *pcm, int count, long long, void *user);
};

// A TCP server on 127.0.0.1 for the failure cases of network inputs: it
// accepts every connection and then either stays silent or sends garbage
// until it is destroyed. Runs on a thread of its own, so a test thread that
// blocks in the SDK does not hold it up.
class HxBadServer
{
public:
    enum Kind { Silent, Garbage };
    explicit HxBadServer(Kind kind);
    ~HxBadServer();
    unsigned short port() const { return m_port; }
    int connections() const { return m_connections; }

private:
    void run();
    Kind m_kind;
    int m_listener = -1;
    unsigned short m_port = 0;
    std::atomic<bool> m_stop {false};
    std::atomic<int> m_connections {0};
    std::thread m_thread;
};
