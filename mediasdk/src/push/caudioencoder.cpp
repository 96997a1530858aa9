#include "caudioencoder.h"

#include "sdklog.h"

#include <speex/speex_preprocess.h>

#include <algorithm>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
}

CAudioEncoder::CAudioEncoder(AVCodecContext *context, PacketHandler handler)
    : m_handler(std::move(handler))
    , m_context(context)
    , m_frameSize(context && context->frame_size > 0 ? context->frame_size : 1024)
    , m_channels(context && context->ch_layout.nb_channels > 0 ? context->ch_layout.nb_channels : 2)
{
    if (!context)
        return;
    // One encoder frame of interleaved samples is one block of the
    // suppressor: 2048 values for 1024 stereo samples at 44100 Hz.
    m_suppressor = speex_preprocess_state_init(m_frameSize * m_channels, context->sample_rate);
    if (m_suppressor) {
        int denoise = 1;
        speex_preprocess_ctl(m_suppressor, SPEEX_PREPROCESS_SET_DENOISE, &denoise);
    }
}

CAudioEncoder::~CAudioEncoder()
{
    if (m_started || m_thread.joinable())
        StopEncode();
    if (m_suppressor)
        speex_preprocess_state_destroy(m_suppressor);
}

bool CAudioEncoder::AddAudio(const short *pcm, int count, int64_t ptsMs)
{
    if (!pcm || count <= 0)
        return false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        Block &entry = m_ring.push();
        entry.data.assign(pcm, static_cast<size_t>(count));
        entry.ptsMs = ptsMs;
    }
    m_added.notify_one();
    return true;
}

int CAudioEncoder::StartEncode()
{
    WriteLog(LOGLEVEL_INF, "CAudioEncoder::StartEncode");
    if (m_started)
        return 0;
    if (!m_context)
        return -1;
    WriteLog(LOGLEVEL_INF, "CAudioEncoder::InitEncode");
    if (!m_convert) {
        // The encoder's own sample format (planar float for FFmpeg's "aac")
        // from the SDK's interleaved 16-bit samples, at the same rate.
        AVChannelLayout input;
        av_channel_layout_default(&input, m_channels);
        SwrContext *convert = nullptr;
        if (swr_alloc_set_opts2(&convert, &m_context->ch_layout, m_context->sample_fmt,
                                m_context->sample_rate, &input, AV_SAMPLE_FMT_S16, m_context->sample_rate, 0,
                                nullptr)
                < 0
            || swr_init(convert) < 0) {
            swr_free(&convert);
            av_channel_layout_uninit(&input);
            return -1;
        }
        av_channel_layout_uninit(&input);
        m_convert.reset(convert);
    }
    WriteLog(LOGLEVEL_INF, "CAudioEncoder::InitEncode Succeed");
    m_stop = 0;
    if (!m_thread.start("AudioEncode::EncodeThread", [this] { AudioEncodeProcess(); })) {
        m_stop = 1;
        return -1;
    }
    m_started = true;
    WriteLog(LOGLEVEL_INF, "CAudioEncoder::StartEncode Succeed");
    return 0;
}

void CAudioEncoder::StopEncode()
{
    WriteLog(LOGLEVEL_INF, "CAudioEncoder::StopEncode");
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = 1;
    }
    m_added.notify_all();
    m_thread.join();
    m_started = false;
    WriteLog(LOGLEVEL_INF, "CAudioEncoder::StopEncode Succeed");
}

bool CAudioEncoder::pop(int64_t &ptsMs, bool wait)
{
    std::unique_lock<std::mutex> guard(m_lock);
    // The thread sleeps until a block comes instead of polling the ring.
    if (wait)
        m_added.wait_for(guard, std::chrono::milliseconds(IdleWaitMs),
                         [this] { return !m_ring.empty() || m_stop == 1; });
    if (m_ring.empty())
        return false;
    Block &front = m_ring.front();
    m_work.swap(front.data);
    ptsMs = front.ptsMs;
    m_ring.pop();
    return true;
}

void CAudioEncoder::encodeFrame(AVFrame *frame, AVPacket *packet, const int16_t *samples, int64_t ptsMs,
                                int sampleCount)
{
    // The frame's buffer holds a whole encoder frame; a short last frame
    // uses its start.
    if (sampleCount <= 0 || sampleCount > m_frameSize || av_frame_make_writable(frame) < 0)
        return;
    const uint8_t *input[] = {reinterpret_cast<const uint8_t *>(samples)};
    if (swr_convert(m_convert.get(), frame->data, sampleCount, input, sampleCount) != sampleCount)
        return;
    frame->nb_samples = sampleCount;
    frame->pts = m_samplesSent;
    // Each frame is sent once; the packets it completes are collected below.
    const int ret = avcodec_send_frame(m_context, frame);
    frame->nb_samples = m_frameSize;
    if (ret < 0 && ret != AVERROR(EAGAIN) && ret != AVERROR_EOF)
        WriteLog(LOGLEVEL_ERRORR, "AudioEncodeProcess::AudioEncodeProcess avcodec_send_frame");
    if (ret == 0) {
        m_samplesSent += sampleCount;
        m_pending.push_back(ptsMs);
        m_lastSentPtsMs = ptsMs;
    }
    if (!receivePackets(packet, ptsMs))
        WriteLog(LOGLEVEL_ERRORR, "AudioEncodeProcess::AudioEncodeProcess avcodec_receive_packet");
}

// Hands out every packet the encoder has ready, each with the time stamp of
// the frame it encodes (fallbackPtsMs for those the encoder adds itself);
// false on an error other than "no packet yet" and "drained".
bool CAudioEncoder::receivePackets(AVPacket *packet, int64_t fallbackPtsMs)
{
    int ret;
    while ((ret = avcodec_receive_packet(m_context, packet)) == 0) {
        int64_t packetPtsMs = m_pending.empty() ? fallbackPtsMs : m_pending.front();
        if (!m_pending.empty())
            m_pending.pop_front();
        packet->stream_index = 1;
        packet->pts = packet->dts = m_packetsOut++;
        // A time stamp going back would be refused by the output: that packet is left out.
        if (m_handler && packetPtsMs < m_previousPtsMs) {
            m_previousPtsMs = packetPtsMs;
        } else if (m_handler) {
            m_handler(packet, packetPtsMs);
            m_previousPtsMs = packetPtsMs;
        }
        av_packet_unref(packet);
    }
    return ret == AVERROR(EAGAIN) || ret == AVERROR_EOF;
}

// The sound fed before the stop reaches the handler: the blocks still in the
// ring, the part frame left over (a short last frame where the encoder takes
// one, else padded with silence) and what the encoder holds back (about two
// frames of its look-ahead). The drained encoder is then made ready for a
// later start: flushed where it can be, opened anew otherwise.
void CAudioEncoder::drainAtStop(AVFrame *frame, AVPacket *packet)
{
    const size_t valuesPerFrame = size_t(m_frameSize) * m_channels;
    int64_t ptsMs = m_lastSentPtsMs;
    // The stop may have come between two frames of a block: whole frames
    // wait in the accumulation as well as in the ring.
    for (;;) {
        size_t used = 0;
        for (; m_accumulated.length() - used >= valuesPerFrame; used += valuesPerFrame)
            encodeOne(frame, packet, m_accumulated.data() + used, ptsMs, m_frameSize);
        m_accumulated.consume(used);
        if (!pop(ptsMs, false))
            break;
        m_accumulated.append(m_work.data(), m_work.length());
        m_work.setLength(0);
    }
    const size_t left = m_accumulated.length() / m_channels * m_channels;
    if (left > 0) {
        if (m_context->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) {
            encodeOne(frame, packet, m_accumulated.data(), ptsMs, static_cast<int>(left / m_channels));
        } else {
            m_accumulated.setLength(valuesPerFrame);
            std::fill(m_accumulated.data() + left, m_accumulated.data() + valuesPerFrame, int16_t(0));
            encodeOne(frame, packet, m_accumulated.data(), ptsMs, m_frameSize);
        }
    }
    m_accumulated.setLength(0);
    const int64_t frameMs = int64_t(m_frameSize) * 1000 / std::max(m_context->sample_rate, 1);
    if (avcodec_send_frame(m_context, nullptr) == 0)
        receivePackets(packet, m_lastSentPtsMs + frameMs);
    m_pending.clear();
    if (m_context->codec->capabilities & AV_CODEC_CAP_ENCODER_FLUSH) {
        avcodec_flush_buffers(m_context);
        return;
    }
    // A drained encoder takes no more frames: the same context is opened
    // again with the same settings (closing it drops its channel layout and
    // header), and the header it makes is checked against the one the
    // stream went out with.
    const AVCodec *codec = m_context->codec;
    AVChannelLayout layout {};
    const std::vector<uint8_t> header(m_context->extradata, m_context->extradata + m_context->extradata_size);
    if (av_channel_layout_copy(&layout, &m_context->ch_layout) < 0)
        return;
    avcodec_close(m_context);
    av_channel_layout_uninit(&m_context->ch_layout);
    const bool reopened = av_channel_layout_copy(&m_context->ch_layout, &layout) >= 0
        && avcodec_open2(m_context, codec, nullptr) >= 0;
    av_channel_layout_uninit(&layout);
    if (!reopened)
        WriteLog(LOGLEVEL_ERRORR, "CAudioEncoder::StopEncode %s does not open again", codec->name);
    else if (std::vector<uint8_t>(m_context->extradata, m_context->extradata + m_context->extradata_size) != header)
        WriteLog(LOGLEVEL_ERRORR, "CAudioEncoder::StopEncode %s opened again with another header", codec->name);
}

void CAudioEncoder::encodeOne(AVFrame *frame, AVPacket *packet, int16_t *samples, int64_t ptsMs, int sampleCount)
{
    if (m_noiseSuppression && m_suppressor && sampleCount == m_frameSize)
        speex_preprocess_run(m_suppressor, samples);
    encodeFrame(frame, packet, samples, ptsMs, sampleCount);
}

void CAudioEncoder::AudioEncodeProcess()
{
    AVFramePtr frame(av_frame_alloc());
    AVPacketPtr packet(av_packet_alloc());
    if (!frame || !packet)
        return;
    frame->nb_samples = m_frameSize;
    frame->format = m_context->sample_fmt;
    frame->sample_rate = m_context->sample_rate;
    if (av_channel_layout_copy(&frame->ch_layout, &m_context->ch_layout) < 0
        || av_frame_get_buffer(frame.get(), 0) < 0)
        return;

    const size_t valuesPerFrame = size_t(m_frameSize) * m_channels;
    while (m_stop != 1) {
        int64_t ptsMs = 0;
        m_work.setLength(0);
        if (!pop(ptsMs, true))
            continue;
        m_accumulated.append(m_work.data(), m_work.length());
        size_t used = 0;
        size_t remaining = m_accumulated.length();
        while (remaining >= valuesPerFrame && m_stop != 1) {
            encodeOne(frame.get(), packet.get(), m_accumulated.data() + used, ptsMs, m_frameSize);
            used += valuesPerFrame;
            remaining -= valuesPerFrame;
        }
        m_accumulated.consume(used);
        // The next packet is that of the oldest frame inside the encoder, or
        // of a frame that a later block completes.
        if (m_horizon)
            m_horizon(m_pending.empty() ? ptsMs : m_pending.front());
    }
    drainAtStop(frame.get(), packet.get());
}
