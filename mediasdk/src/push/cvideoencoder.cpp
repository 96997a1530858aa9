/*
 * Encodes I420 pictures on a thread of its own and hands the packets to a handler. AddVideo queues
 * a picture in the ring under m_lock; the thread takes it into m_work, converts it to NV12 if the
 * codec wants that, and sends it to the codec context given at construction. m_pending keeps the
 * millisecond stamps of pictures the encoder has accepted but not yet returned, and each packet
 * takes the oldest one. A stop lets the thread work off the ring before it ends.
 */
#include "cvideoencoder.h"

#include "sdklog.h"

#include <libyuv.h>

CVideoEncoder::CVideoEncoder(AVCodecContext *context, PacketHandler handler)
    : m_handler(std::move(handler))
    , m_context(context)
    , m_width(context ? context->width : 0)
    , m_height(context ? context->height : 0)
{
}

CVideoEncoder::~CVideoEncoder()
{
    if (m_started || m_thread.joinable())
        StopEncode();
}

bool CVideoEncoder::AddVideo(const uint8_t *picture, int width, int height, int64_t ptsMs)
{
    // encode computes the plane offsets from m_width and m_height, so a picture of another size
    // would be read wrongly.
    if (!picture || width != m_width || height != m_height)
        return false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        Picture &entry = m_ring.push();
        // I420 takes one and a half bytes per pixel: 1,382,400 bytes for 1280x720.
        entry.data.assign(picture, size_t(width) * height * 3 / 2);
        entry.ptsMs = ptsMs;
    }
    m_added.notify_one();
    return true;
}

int CVideoEncoder::StartEncode()
{
    WriteLog(LOGLEVEL_INF, "CVideoEncoder::StartEncode");
    if (m_started)
        return 0;
    if (!m_context)
        return -1;
    WriteLog(LOGLEVEL_INF, "CVideoEncoder::InitEncode");
    WriteLog(LOGLEVEL_INF, "CVideoEncoder::InitEncode Succeed");
    // Must be cleared before the thread starts, or its loop would end at once.
    m_stop = 0;
    if (!m_thread.start("VideoEncoder::VideoEncodeThread", [this] { VideoEncodeProcess(); })) {
        StopEncode();
        return -1;
    }
    m_started = true;
    WriteLog(LOGLEVEL_INF, "CVideoEncoder::StartEncode Succeed");
    return 0;
}

void CVideoEncoder::StopEncode()
{
    WriteLog(LOGLEVEL_INF, "CVideoEncoder::StopEncode");
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Set under the lock so that the change cannot fall between the thread's check of the
        // condition and its sleep, where the notification would be lost.
        m_stop = 1;
    }
    m_added.notify_all();
    // Returns only after drainAtStop, so the handler can still be called on the encoder thread
    // while this waits.
    m_thread.join();
    m_started = false;
    WriteLog(LOGLEVEL_INF, "CVideoEncoder::StopEncode Succeed");
}

bool CVideoEncoder::pop(int64_t &ptsMs, bool wait)
{
    std::unique_lock<std::mutex> guard(m_lock);
    // The thread sleeps until a picture comes instead of polling the ring.
    if (wait)
        m_added.wait_for(guard, std::chrono::milliseconds(IdleWaitMs),
                         [this] { return !m_ring.empty() || m_stop == 1; });
    if (m_ring.empty())
        return false;
    Picture &front = m_ring.front();
    // Swapping instead of copying keeps the lock short; the ring entry gets the previous work
    // buffer for reuse.
    m_work.swap(front.data);
    ptsMs = front.ptsMs;
    m_ring.pop();
    return true;
}

// Hands out every packet the encoder has ready; false when the encoder
// failed for good.
bool CVideoEncoder::drain(AVPacket *packet)
{
    bool any = false;
    for (;;) {
        const int ret = avcodec_receive_packet(m_context, packet);
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            break;
        if (ret < 0)
            return false;
        any = true;
        int64_t ptsMs = 0;
        // First in, first out is right only while the encoder returns packets in the order of the
        // pictures.
        if (!m_pending.empty()) {
            ptsMs = m_pending.front();
            m_pending.pop_front();
        }
        packet->stream_index = 0;
        // pts and dts count packets; the time in milliseconds travels separately as the handler's
        // second argument.
        packet->pts = packet->dts = m_packetsOut++;
        if (m_handler)
            m_handler(packet, ptsMs);
        // The packet is reused, so a handler that needs the data later must take its own reference
        // or copy during the call.
        av_packet_unref(packet);
    }
    if (!any)
        WriteLog(LOGLEVEL_ERRORR, "VideoEncodeProcess::VideoEncodeProcess avcodec_receive_packet");
    return true;
}

// Sends the picture in m_work and hands out the packets ready; false when
// the encoder failed for good.
bool CVideoEncoder::encode(AVFrame *frame, AVPacket *packet, CGrowBuffer<uint8_t> &converted, int64_t ptsMs)
{
    const int w = m_width, h = m_height;
    uint8_t *y = m_work.data();
    uint8_t *u = y + w * h;
    // For 1280x720, U starts at byte 921,600 and V at 1,152,000.
    uint8_t *v = u + w * h / 4;
    frame->format = m_context->pix_fmt;
    frame->width = w;
    frame->height = h;
    if (m_context->pix_fmt == AV_PIX_FMT_NV12) {
        uint8_t *uv = converted.data() + w * h;
        // A failed conversion skips just this picture. It adds nothing to m_pending, so later
        // packets keep their own stamps.
        if (libyuv::I420ToNV12(y, w, u, w / 2, v, w / 2, converted.data(), w, uv, w, w, h) != 0)
            return true;
        frame->data[0] = converted.data();
        frame->data[1] = uv;
        frame->data[2] = nullptr;
        frame->linesize[0] = w;
        frame->linesize[1] = w;
        frame->linesize[2] = 0;
    } else {
        frame->data[0] = y;
        frame->data[1] = u;
        frame->data[2] = v;
        frame->linesize[0] = w;
        frame->linesize[1] = w / 2;
        frame->linesize[2] = w / 2;
    }
    frame->pts = m_picturesSent;
    // The frame has no reference-counted buffers, so the codec copies the planes, and m_work and
    // converted are free for the next picture.
    const int ret = avcodec_send_frame(m_context, frame);
    if (ret < 0 && ret != AVERROR(EAGAIN) && ret != AVERROR_EOF) {
        WriteLog(LOGLEVEL_ERRORR, "VideoEncodeProcess::VideoEncodeProcess avcodec_send_frame");
    } else if (ret == 0) {
        ++m_picturesSent;
        m_pending.push_back(ptsMs);
    }
    if (!drain(packet))
        return false;
    // Runs after the drain. If 40 and 80 were sent and neither has come out, the horizon is 40;
    // with nothing pending it is the current picture's stamp.
    if (m_horizon)
        m_horizon(m_pending.empty() ? ptsMs : m_pending.front());
    return true;
}

// The pictures fed before the stop, and those the encoder still holds
// (its look-ahead and frame threads), reach the handler.
void CVideoEncoder::drainAtStop(AVFrame *frame, AVPacket *packet, CGrowBuffer<uint8_t> &converted)
{
    int64_t ptsMs = 0;
    while (pop(ptsMs, false)) {
        if (!encode(frame, packet, converted, ptsMs))
            return;
    }
    // Without the flush capability a drained encoder could not start again.
    if (!(m_context->codec->capabilities & AV_CODEC_CAP_ENCODER_FLUSH)) {
        WriteLog(LOGLEVEL_INF, "CVideoEncoder::StopEncode %s keeps its last frames", m_context->codec->name);
        return;
    }
    // A null frame starts draining, and drain then receives packets until AVERROR_EOF.
    if (avcodec_send_frame(m_context, nullptr) == 0)
        drain(packet);
    // Takes the codec out of its drained state so that a later StartEncode can use the same
    // context; stamps left over would shift the pairing then.
    avcodec_flush_buffers(m_context);
    m_pending.clear();
}

void CVideoEncoder::VideoEncodeProcess()
{
    CGrowBuffer<uint8_t> converted;
    converted.setLength(size_t(m_width) * m_height * 3 / 2);
    AVFramePtr frame(av_frame_alloc());
    AVPacketPtr packet(av_packet_alloc());
    if (!frame || !packet)
        return;

    while (m_stop != 1) {
        int64_t ptsMs = 0;
        // False after an idle wait or a wake-up for the stop; going round again checks m_stop.
        if (!pop(ptsMs, true))
            continue;
        if (!encode(frame.get(), packet.get(), converted, ptsMs))
            return;
    }
    // Pictures queued when the stop came are still in the ring, as the loop ends without emptying
    // it.
    drainAtStop(frame.get(), packet.get(), converted);
}
