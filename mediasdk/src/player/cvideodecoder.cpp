/*
 * Turns the packets of one video stream into packed I420 pictures held in FrameItems. OpenDecoder
 * builds the FFmpeg context from the stream's parameters, DoDecode sends a packet and collects the
 * frames that are ready, and toItem gives each a block, fills it through PackI420 and adds its
 * times. PackI420 keeps no state of its own, so CStreamPuller uses it with its own scaler. A
 * failed open leaves the decoder closed, and DoDecode then returns -1.
 */
#include "cvideodecoder.h"

#include "sdklog.h"

#include <cerrno>
#include <cmath>

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

CVideoDecoder::~CVideoDecoder()
{
    Close();
}

int CVideoDecoder::OpenDecoder(int codecId, const AVStream *stream)
{
    Close();
    m_frame.reset(av_frame_alloc());
    if (!m_frame) {
        WriteLog(LOGLEVEL_INF, "CVideoDecoder::OpenDecoder:: av_frame_alloc failed, LastError = %d", errno);
        return -1;
    }
    const AVCodec *codec = avcodec_find_decoder(static_cast<AVCodecID>(codecId));
    if (!codec || !stream) {
        WriteLog(LOGLEVEL_INF, "CVideoDecoder::OpenDecoder:: avcodec_find_decoder failed, LastError = %d",
                 errno);
        Close();
        return -1;
    }
    m_context.reset(avcodec_alloc_context3(codec));
    if (!m_context) {
        WriteLog(LOGLEVEL_INF, "CVideoDecoder::OpenDecoder:: avcodec_alloc_context3 failed, LastError = %d",
                 errno);
        Close();
        return -1;
    }
    int ret = avcodec_parameters_to_context(m_context.get(), stream->codecpar);
    if (ret < 0) {
        WriteLog(
            LOGLEVEL_INF,
            "CVideoDecoder::OpenDecoder:: avcodec_parameters_to_context failed, nRet = %d, LastError = %d",
            ret, errno);
        Close();
        return -1;
    }
    // Set before avcodec_open2, so the decoder knows the unit of the packets' timestamps.
    m_context->pkt_timebase = stream->time_base;
    ret = avcodec_open2(m_context.get(), codec, nullptr);
    if (ret < 0) {
        WriteLog(LOGLEVEL_INF, "CVideoDecoder::OpenDecoder:: avcodec_open2 failed, nRet = %d, LastError = %d",
                 ret, errno);
        Close();
        return -1;
    }
    return 0;
}

void CVideoDecoder::Flush()
{
    // Drops the frames the decoder still holds, and lets it take packets again after a null packet
    // has drained it.
    if (m_context)
        avcodec_flush_buffers(m_context.get());
}

int CVideoDecoder::Close()
{
    m_scaler.reset();
    m_context.reset();
    m_frame.reset();
    return 0;
}

int CVideoDecoder::DoDecode(const AVPacket *packet, std::vector<FrameItem> &out)
{
    if (!m_context)
        return -1;
    int ret = avcodec_send_packet(m_context.get(), packet);
    if (ret < 0 && ret != AVERROR(EAGAIN) && ret != AVERROR_EOF) {
        WriteLog(LOGLEVEL_INF,
                 "CVideoDecoder::DoDecode, avcodec_send_packet failed, nRet = %d, LastError = %d", ret,
                 errno);
        return -1;
    }
    // "Not yet" (a decoder that holds frames back for reordering) and "no
    // more" are normal answers here, not failures.
    while ((ret = avcodec_receive_frame(m_context.get(), m_frame.get())) == 0) {
        FrameItem item;
        // FrameItem has no destructor, so the copy in `out` carries the block on and the caller
        // has to free it.
        if (toItem(m_frame.get(), item))
            out.push_back(item);
        av_frame_unref(m_frame.get());
    }
    if (ret != AVERROR(EAGAIN) && ret != AVERROR_EOF)
        WriteLog(LOGLEVEL_INF,
                 "CVideoDecoder::DoDecode, avcodec_receive_frame failed, nRet = %d, LastError = %d", ret,
                 errno);
    return 0;
}

bool CVideoDecoder::PackI420(const AVFrame *frame, uint8_t *out, SwsContextPtr &scaler)
{
    const int width = frame->width;
    const int height = frame->height;
    const int chromaWidth = width / 2;
    const int chromaHeight = height / 2;
    // `out` has to hold width * height * 3 / 2 bytes. A 5x3 picture has 15 luma bytes and two
    // chroma planes of 2x1, so these start at 15 and 17 and end at 19; the block has 22 bytes and
    // the last 3 are zeroed.
    uint8_t *planes[3] = {out, out + width * height, out + width * height + chromaWidth * chromaHeight};
    // Odd sizes leave a few bytes of the width * height * 3 / 2 block after
    // the planes.
    const int packed = width * height + 2 * chromaWidth * chromaHeight;
    std::memset(out + packed, 0, width * height * 3 / 2 - packed);
    // YUVJ420P has the same planes with full-range values, which are copied unchanged. Rows go one
    // by one because linesize may include padding.
    if (frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUVJ420P) {
        for (int y = 0; y < height; ++y)
            std::memcpy(planes[0] + y * width, frame->data[0] + y * frame->linesize[0], width);
        for (int p = 1; p < 3; ++p)
            for (int y = 0; y < chromaHeight; ++y)
                std::memcpy(planes[p] + y * chromaWidth, frame->data[p] + y * frame->linesize[p],
                            chromaWidth);
        return true;
    }
    // Other layouts (4:2:2, 4:4:4, semi-planar, RGB, ...) have planes of
    // another shape or number: they are converted, never copied as 4:2:0.
    // The cached context is reused, or freed and replaced, by FFmpeg.
    scaler.reset(sws_getCachedContext(scaler.release(), width, height,
                                      static_cast<AVPixelFormat>(frame->format), width, height,
                                      AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler)
        return false;
    int strides[3] = {width, chromaWidth, chromaWidth};
    // swscale writes whole chroma rows of (width + 1) / 2: odd sizes go
    // through a scratch picture.
    if ((width | height) & 1) {
        // For 5x3 swscale writes chroma planes of 3x2 where `out` has room for 2x1, so the last
        // chroma column and row are left out of the copy.
        uint8_t *scratch[4] = {};
        int scratchStrides[4] = {};
        if (av_image_alloc(scratch, scratchStrides, width, height, AV_PIX_FMT_YUV420P, 1) < 0)
            return false;
        sws_scale(scaler.get(), frame->data, frame->linesize, 0, height, scratch, scratchStrides);
        for (int y = 0; y < height; ++y)
            std::memcpy(planes[0] + y * width, scratch[0] + y * scratchStrides[0], width);
        for (int p = 1; p < 3; ++p)
            for (int y = 0; y < chromaHeight; ++y)
                std::memcpy(planes[p] + y * chromaWidth, scratch[p] + y * scratchStrides[p], chromaWidth);
        // av_image_alloc makes one buffer for all planes, so freeing the first pointer frees them
        // all.
        av_freep(&scratch[0]);
        return true;
    }
    return sws_scale(scaler.get(), frame->data, frame->linesize, 0, height, planes, strides) == height;
}

bool CVideoDecoder::toItem(const AVFrame *frame, FrameItem &item)
{
    if (frame->width <= 0 || frame->height <= 0)
        return false;
    // clear() frees nothing, so `item` must not own a block on entry; DoDecode passes a new one
    // for each frame.
    item.clear();
    const int bytes = frame->width * frame->height * 3 / 2;
    if (!(m_blocks ? m_blocks->allocate(item, bytes) : item.allocate(bytes)))
        return false;
    if (!PackI420(frame, item.data, m_scaler)) {
        item.freeData();
        return false;
    }
    item.width = frame->width;
    item.height = frame->height;
    const int64_t pts = frame->pts != AV_NOPTS_VALUE ? frame->pts : frame->best_effort_timestamp;
    // Without any timestamp pts becomes NaN, which fails every ordered comparison, so a consumer
    // has to test for it explicitly.
    item.pts = pts == AV_NOPTS_VALUE ? NAN : static_cast<double>(pts);
    item.duration = static_cast<double>(frame->pkt_duration);
    item.position = frame->pkt_pos;
    return true;
}
