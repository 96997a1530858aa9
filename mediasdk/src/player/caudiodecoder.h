#ifndef CAUDIODECODER_H
#define CAUDIODECODER_H

#include "caudioresample.h"
#include "ffmpegptr.h"
#include "frameitem.h"

#include <vector>

// Decodes the packets of an audio stream into 44100 Hz signed 16-bit
// stereo PCM.
class CAudioDecoder
{
public:
    static constexpr int OutputRate = 44100;
    static constexpr int OutputChannels = 2;

    CAudioDecoder() = default;
    CAudioDecoder(const CAudioDecoder &) = delete;
    CAudioDecoder &operator=(const CAudioDecoder &) = delete;
    ~CAudioDecoder();

    int OpenDecoder(int codecId, const AVStream *stream);
    // Sends one packet (null: the end of the input, so the frames the
    // decoder still holds come out) and appends every frame it can give
    // now. -1 when the decoder refuses the packet, 0 otherwise.
    int DoDecode(const AVPacket *packet, std::vector<FrameItem> &out);
    // Forgets what the decoder holds (after a seek, or after draining).
    void Flush();
    bool IsOpen() const { return m_context != nullptr; }
    int Close();

private:
    bool needsConversion(const AVFrame *frame) const;
    bool toItem(const AVFrame *frame, FrameItem &item);

    AVCodecContextPtr m_context;
    AVFramePtr m_frame;
    CAudioResample m_resample;
    // The shape of the frames the resampler was set up for.
    int m_sourceRate = 0;
    int m_sourceFormat = -1;
    AVChannelLayout m_sourceLayout {};
};

#endif // CAUDIODECODER_H
