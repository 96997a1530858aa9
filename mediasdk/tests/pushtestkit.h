// Pieces shared by the push tests: a real-time feeder of synthetic pictures
// and PCM, collectors for the SDK's info events and log lines, and a reader
// of what the RTMP server hands a player.
#pragma once

#include "mediasdk.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace pushtest {

struct FeedOptions
{
    int width = 320;
    int height = 240;
    int frameRate = 25;
    bool video = true;
    bool audio = true;
    // Stereo samples per PCM block (441: 10 ms at 44100 Hz).
    int samplesPerBlock = 441;
    int sampleRate = 44100;
    int toneHz = 1000;
    // White noise instead of the tone.
    bool whiteNoise = false;
};

// Feeds a push handle from its own thread, paced in real time: a moving
// picture at the frame rate and a sine tone in blocks. Time stamps follow
// the SDK clock from the start on, at exact intervals.
class Feeder
{
public:
    Feeder(HX_HANDLE handle, const FeedOptions &options);
    ~Feeder();
    void start();
    void stop();
    int framesFed() const { return m_frames; }
    int blocksFed() const { return m_blocks; }
    // Time stamps of the pictures handed to the SDK, in feeding order.
    std::vector<long long> videoStamps() const;
    // The picture the feeder hands over as frame n.
    static void makePicture(std::vector<char> &picture, int width, int height, int n);

private:
    void run();

    HX_HANDLE m_handle;
    FeedOptions m_options;
    std::thread m_thread;
    std::atomic<bool> m_stop {false};
    std::atomic<int> m_frames {0};
    std::atomic<int> m_blocks {0};
    mutable std::mutex m_lock;
    std::vector<long long> m_videoStamps;
};

struct Event
{
    void *object;
    int objType;
    int infoType;
    int code;
    void *user;
};

// The process-wide info callback: collects every event.
class Events
{
public:
    static void install();
    static void clear();
    static std::vector<Event> all();
    static int count(void *object, int objType, int infoType, int code);
    static bool waitFor(void *object, int objType, int infoType, int code, int timeoutMs);
};

// The log callback: collects every line.
class LogLines
{
public:
    static void install();
    static QStringList all();
    static bool contains(const QString &text);
};

struct ReadPacket
{
    int streamIndex;
    long long ptsMs;
    bool key;
    QByteArray data;
};

struct ReadResult
{
    QString error;
    int videoIndex = -1;
    int audioIndex = -1;
    QString videoCodec;
    QString audioCodec;
    int width = 0;
    int height = 0;
    QString frameRate; // "num/den", as the demuxer guessed it
    int sampleRate = 0;
    int channels = 0;
    QByteArray audioExtradata;
    std::vector<ReadPacket> packets;
};

// Plays the URL as a player would and keeps the packets of `seconds` of
// video (time stamps in milliseconds).
ReadResult readStream(const QString &url, double seconds, int timeoutMs = 10000);

// Decodes AAC packets (raw, as FLV carries them) to interleaved floats.
std::vector<float> decodeAac(const std::vector<QByteArray> &packets, const QByteArray &extradata,
                             int sampleRate, int channels, QString *error);

// Gaps between the upward zero crossings of the first channel of an
// interleaved signal, in samples.
std::vector<double> crossingPeriods(const std::vector<float> &interleaved, int channels);

} // namespace pushtest
