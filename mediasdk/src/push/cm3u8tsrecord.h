#ifndef CM3U8TSRECORD_H
#define CM3U8TSRECORD_H

#include "ffmpegptr.h"
#include "ilocalrecord.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CTsSegmentWriter;

// The recorder of the format "ts": the encoder threads queue copies of their
// packets, and the recorder's own thread writes them as MPEG-TS segments
// with an m3u8 playlist (CTsSegmentWriter) into "<folder>/<name>/".
//
// Folder and name are each used as one path component: the folder must exist,
// and the name must not be empty, ".", ".." or hold a "/", so a recording can
// never land outside "<folder>/<name>/".
class CM3u8TsRecord : public ILocalRecord
{
public:
    CM3u8TsRecord();
    ~CM3u8TsRecord() override;

    void Reset() override;
    int Start(const char *folder, const char *name, AVFormatContext *input) override;
    // Writes what is still queued, then closes segment and playlist.
    int Stop(bool writeEndMark) override;
    int PushPacket(const AVPacket *packet) override;

    bool IsRunning() const { return m_running; }
    size_t QueuedPackets();
    // The writer of the recording in progress (null before Start).

    static bool IsSinglePathComponent(const char *name);

private:
    void Run();

    std::atomic<bool> m_running {false};
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_queued;
    std::deque<AVPacketPtr> m_queue;
    std::unique_ptr<CTsSegmentWriter> m_writer;
};

#endif // CM3U8TSRECORD_H
