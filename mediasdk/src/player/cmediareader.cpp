/*
 * Wraps one FFmpeg input: opening probes the medium and picks its streams, after which packets are
 * read and positions sought until it is closed. FFmpeg polls the interrupt callback while it
 * blocks, and opening, reading and seeking restart the activity clock beforehand, so the time-out
 * runs from the start of the call. The stream pointers belong to the format context, so they are
 * cleared whenever it is freed.
 */
#include "cmediareader.h"

#include "sdklog.h"
#include "sdkutils.h"

#include <cerrno>
#include <cstring>

CMediaReader::CMediaReader()
{
    m_activity.timeoutMs = 5000;
    m_activity.start();
}

CMediaReader::~CMediaReader()
{
    Close();
}

// A non-zero result makes FFmpeg abandon the blocking call. The abort flag is looked at first, so
// it works even when the time-out is 0.
int CMediaReader::interrupt(void *reader)
{
    auto *self = static_cast<CMediaReader *>(reader);
    return self->m_abort ? 1 : InterruptCallback(&self->m_activity);
}

void CMediaReader::reset()
{
    m_videoIndex = -1;
    m_audioIndex = -1;
    m_videoStream = nullptr;
    m_audioStream = nullptr;
}

int CMediaReader::EffectiveTimeoutMs(const std::string &path, int timeoutMs)
{
    // With timeoutMs 0, an http address gets 10000 while a plain path keeps 0; a value of 3000 is
    // used for either.
    if (timeoutMs > 0)
        return timeoutMs;
    // Plain paths and "file:" name files; pipes and descriptors are local
    // too. Everything else FFmpeg reaches through a protocol may go silent.
    const char *protocol = avio_find_protocol_name(path.c_str());
    const bool local = !protocol || std::strcmp(protocol, "file") == 0 || std::strcmp(protocol, "pipe") == 0
        || std::strcmp(protocol, "fd") == 0;
    return local ? 0 : NetworkTimeoutMs;
}

int CMediaReader::OpenFile(const std::string &path, int timeoutMs)
{
    Close();
    reset();
    // Network addresses may carry credentials or keys: log them without.
    const std::string shown = UrlForLog(path.c_str());
    // Allocated by hand so that the interrupt callback is in place before avformat_open_input can
    // block.
    AVFormatContext *format = avformat_alloc_context();
    if (!format) {
        WriteLog(LOGLEVEL_INF, "OpenFile failed::LastError = %d, filePath = %s", errno, shown.c_str());
        return -1;
    }
    m_activity.timeoutMs = EffectiveTimeoutMs(path, timeoutMs);
    format->interrupt_callback.callback = &CMediaReader::interrupt;
    format->interrupt_callback.opaque = this;
    m_activity.start();

    // avformat_open_input frees the context when it fails.
    int ret = avformat_open_input(&format, path.c_str(), nullptr, nullptr);
    if (ret != 0) {
        WriteLog(LOGLEVEL_INF,
                 "OpenFile failed:avformat_open_input return = %d, LastError = %d, filePath = %s", ret, errno,
                 shown.c_str());
        return -1;
    }
    // Owned by the reader from here on, so the later failures leave through Close.
    m_format.reset(format);
    // Probing gets a full time-out of its own, whatever the opening used up.
    m_activity.start();
    ret = avformat_find_stream_info(m_format.get(), nullptr);
    if (ret < 0) {
        WriteLog(LOGLEVEL_INF,
                 "OpenFile failed:avformat_find_stream_info return = %d, LastError = %d, filePath = %s", ret,
                 errno, shown.c_str());
        Close();
        return -1;
    }
    // There is no early exit, so a later stream replaces an earlier one of its kind: with video at
    // 0 and 2 and audio at 1, the indexes end as 2 and 1.
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        AVStream *stream = m_format->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        // A cover picture is a one-frame "video" stream: not what is played.
        if (type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            m_videoIndex = static_cast<int>(i);
            m_videoStream = stream;
        } else if (type == AVMEDIA_TYPE_AUDIO) {
            m_audioIndex = static_cast<int>(i);
            m_audioStream = stream;
        }
    }
    // Pictures without sound play (by the wall clock); sound without
    // pictures is for the audio file player.
    if (m_videoIndex < 0) {
        WriteLog(LOGLEVEL_INF, "OpenFile failed:videoindex = %d, audioindex = %d", m_videoIndex,
                 m_audioIndex);
        Close();
        return -1;
    }
    m_activity.start();
    return 0;
}

int CMediaReader::ReadFile(AVPacket *packet)
{
    if (!m_format)
        return AVERROR(EINVAL);
    // Time spent between two reads must not count against this one.
    m_activity.start();
    const int ret = av_read_frame(m_format.get(), packet);
    m_activity.start();
    // Other codes pass through unchanged, so the caller can tell AVERROR(EAGAIN), which it may
    // retry, from the end.
    if (ret == AVERROR_EOF) {
        WriteLog(LOGLEVEL_INF, "ReadFile failed, return value = %d, LastError = %d", ret, errno);
        return -1;
    }
    return ret;
}

int CMediaReader::Close()
{
    m_format.reset();
    reset();
    return 0;
}

int64_t CMediaReader::DurationSeconds() const
{
    if (!m_format || m_format->duration == AV_NOPTS_VALUE || m_format->duration < 0)
        return 0;
    // FFmpeg gives the duration in microseconds, and the division drops the fraction: 12900000
    // gives 12.
    return m_format->duration / 1000000;
}

int CMediaReader::VideoWidth() const
{
    return m_videoStream ? m_videoStream->codecpar->width : 0;
}

int CMediaReader::VideoHeight() const
{
    return m_videoStream ? m_videoStream->codecpar->height : 0;
}

int CMediaReader::VideoCodecId() const
{
    // Without a stream the result is 0, which is AV_CODEC_ID_NONE.
    return m_videoStream ? m_videoStream->codecpar->codec_id : 0;
}

int CMediaReader::AudioCodecId() const
{
    return m_audioStream ? m_audioStream->codecpar->codec_id : 0;
}

int CMediaReader::Seek(int64_t minTs, int64_t target, int64_t maxTs, int flags)
{
    if (!m_format)
        return AVERROR(EINVAL);
    m_activity.start();
    // Stream index -1 makes FFmpeg take all three stamps in AV_TIME_BASE units, so a target of
    // 5000000 means 5 seconds.
    const int ret = avformat_seek_file(m_format.get(), -1, minTs, target, maxTs, flags);
    m_activity.start();
    return ret;
}
