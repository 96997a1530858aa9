#ifndef CMEDIAREADER_H
#define CMEDIAREADER_H

#include "cinterrupttimeout.h"
#include "ffmpegptr.h"

#include <atomic>
#include <string>

// Opens a file or network address with FFmpeg and reads its packets. Every
// blocking call is given up once it has blocked for longer than the
// time-out since the last activity (0: never), so a dead server cannot
// hold a player's read thread.
class CMediaReader
{
public:
    CMediaReader();
    CMediaReader(const CMediaReader &) = delete;
    CMediaReader &operator=(const CMediaReader &) = delete;
    ~CMediaReader();

    // 0, or -1 with the input closed. A medium needs both an audio and a
    // video stream (the last of each kind is taken).
    int OpenFile(const std::string &path, int timeoutMs);
    // av_read_frame's result; the end of the input gives -1.
    int ReadFile(AVPacket *packet);
    int Close();

    bool IsOpen() const { return m_format != nullptr; }
    AVStream *VideoStream() const { return m_videoStream; }
    AVStream *AudioStream() const { return m_audioStream; }
    int VideoIndex() const { return m_videoIndex; }
    int AudioIndex() const { return m_audioIndex; }
    // The container's duration in whole seconds; 0 when closed or unknown.
    int64_t DurationSeconds() const;
    int VideoWidth() const;
    int VideoHeight() const;
    int VideoCodecId() const;
    int AudioCodecId() const;
    // avformat_seek_file on any stream; target in AV_TIME_BASE units.
    int Seek(int64_t minTs, int64_t target, int64_t maxTs, int flags);
    // While set, every blocking call of the reader gives up at once (a
    // stopping player must not wait for a silent server).
    void SetAbort(bool abort) { m_abort = abort; }
    int TimeoutMs() const { return m_activity.timeoutMs; }

    // What a network address waits at most without any activity when the
    // caller asked for no time-out: a silent server must not hold an open
    // or a read for ever. Local files keep "no time-out".
    static constexpr int NetworkTimeoutMs = 10000;
    // The time-out an input is opened with: 0 stays 0 only for local files.
    static int EffectiveTimeoutMs(const std::string &path, int timeoutMs);

private:
    static int interrupt(void *reader);
    void reset();

    AVInputContextPtr m_format;
    AVStream *m_videoStream = nullptr;
    AVStream *m_audioStream = nullptr;
    int m_videoIndex = -1;
    int m_audioIndex = -1;
    CInterruptTimeout m_activity; // last activity and time-out
    std::atomic<bool> m_abort {false};
};

#endif // CMEDIAREADER_H
