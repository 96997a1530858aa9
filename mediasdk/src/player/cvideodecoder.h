#ifndef CVIDEODECODER_H
#define CVIDEODECODER_H

#include "cframeblocks.h"
#include "ffmpegptr.h"
#include "frameitem.h"

#include <vector>

// Decodes the packets of a video stream into packed I420 pictures (the Y
// plane, then U, then V, rows packed).
class CVideoDecoder
{
public:
    CVideoDecoder() = default;
    CVideoDecoder(const CVideoDecoder &) = delete;
    CVideoDecoder &operator=(const CVideoDecoder &) = delete;
    ~CVideoDecoder();

    int OpenDecoder(int codecId, const AVStream *stream);
    // As CAudioDecoder::DoDecode: null drains the decoder.
    int DoDecode(const AVPacket *packet, std::vector<FrameItem> &out);
    void Flush();
    bool IsOpen() const { return m_context != nullptr; }
    // Where the pictures' blocks come from; null: each one is allocated.
    void SetBlocks(CFrameBlocks *blocks) { m_blocks = blocks; }
    int Close();

    // Packs a planar 4:2:0 picture; other layouts go through `scaler`
    // (created or reused as needed). False when it cannot be done.
    static bool PackI420(const AVFrame *frame, uint8_t *out, SwsContextPtr &scaler);

private:
    bool toItem(const AVFrame *frame, FrameItem &item);

    AVCodecContextPtr m_context;
    AVFramePtr m_frame;
    SwsContextPtr m_scaler;
    CFrameBlocks *m_blocks = nullptr;
};

#endif // CVIDEODECODER_H
