/*
 * Records packets to disk on a thread of its own, so that the threads delivering them do not wait
 * for the file. Start checks the target, opens the writer and launches Run; PushPacket queues a
 * copy, and Run writes the copies in order of arrival. m_lock guards the queue, while Run uses
 * m_writer without it, so the writer may change only when no thread runs. The calls go Reset,
 * Start, PushPacket, Stop.
 */
#include "cm3u8tsrecord.h"

#include "ctssegmentwriter.h"
#include "sdklog.h"
#include "sdkutils.h"

#include <cstring>
#include <sys/stat.h>

CM3u8TsRecord::CM3u8TsRecord() = default;

CM3u8TsRecord::~CM3u8TsRecord()
{
    // Destroying a std::thread that is still joinable ends the process, so it is joined here; the
    // playlist gets no end mark.
    if (m_running || m_thread.joinable())
        Stop(false);
}

bool CM3u8TsRecord::IsSinglePathComponent(const char *name)
{
    return name && *name && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0
        && std::strchr(name, '/') == nullptr;
}

// Does not join the thread, so it is only for a recorder whose Run is not active.
void CM3u8TsRecord::Reset()
{
    m_running = false;
    std::lock_guard<std::mutex> guard(m_lock);
    m_queue.clear();
    m_writer.reset();
}

size_t CM3u8TsRecord::QueuedPackets()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_queue.size();
}

int CM3u8TsRecord::Start(const char *folder, const char *name, AVFormatContext *input)
{
    if (m_running || !folder || !IsSinglePathComponent(name) || !input)
        return -1;
    struct stat info;
    if (stat(folder, &info) != 0 || !S_ISDIR(info.st_mode)) {
        WriteLog(LOGLEVEL_ERRORR, "CM3u8TsRecord::Start the folder does not exist");
        return -1;
    }
    if (!MakeDirectory(folder, name))
        return -1;
    auto writer = std::make_unique<CTsSegmentWriter>();
    if (!writer->Init(folder, name, input) || !writer->OpenFirstSegment())
        return -1;
    m_writer = std::move(writer);
    // Set before the thread starts: Run would otherwise find an empty queue and no running flag,
    // and return at once.
    m_running = true;
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (...) {
        m_running = false;
        m_writer->Close(false);
        m_writer.reset();
        return -1;
    }
    return 0;
}

int CM3u8TsRecord::Stop(bool writeEndMark)
{
    {
        // Changed under the lock: Run could otherwise test the old flag, miss the notify and sleep
        // on while join waits for it.
        std::lock_guard<std::mutex> guard(m_lock);
        m_running = false;
    }
    m_queued.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    if (m_writer) {
        m_writer->Close(writeEndMark);
        m_writer.reset();
    }
    return 0;
}

int CM3u8TsRecord::PushPacket(const AVPacket *packet)
{
    if (!packet)
        return -1;
    AVPacketPtr copy(av_packet_alloc());
    // av_packet_ref may only share the bytes; the second call copies a shared buffer, so later
    // changes to the caller's packet cannot reach the file.
    if (!copy || av_packet_ref(copy.get(), packet) < 0 || av_packet_make_writable(copy.get()) < 0)
        return -1;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_queue.push_back(std::move(copy));
    }
    m_queued.notify_one();
    return 0;
}

void CM3u8TsRecord::Run()
{
    bool failing = false;
    for (;;) {
        AVPacketPtr packet;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            m_queued.wait(guard, [this] { return !m_queue.empty() || !m_running; });
            // At the stop, what is queued is still written.
            if (m_queue.empty())
                return;
            packet = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // A lost packet is logged once per run of failures, not once a frame.
        const bool written = m_writer->WritePacket(packet.get());
        if (!written && !failing)
            WriteLog(LOGLEVEL_ERRORR, "CM3u8TsRecord::Run packets cannot be written");
        failing = !written;
    }
}

std::unique_ptr<ILocalRecord> CreateTsRecord()
{
    return std::make_unique<CM3u8TsRecord>();
}
