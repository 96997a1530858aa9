#ifndef CAUDIORESAMPLE_H
#define CAUDIORESAMPLE_H

#include "ffmpegptr.h"

// Converts decoded audio to another rate, layout and sample format.
class CAudioResample
{
public:
    struct Format
    {
        int sampleRate = 44100;
        AVChannelLayout layout = AV_CHANNEL_LAYOUT_STEREO;
        AVSampleFormat sampleFormat = AV_SAMPLE_FMT_S16;
    };

    CAudioResample() = default;
    CAudioResample(const CAudioResample &) = delete;
    CAudioResample &operator=(const CAudioResample &) = delete;
    ~CAudioResample();

    bool InitResample(const Format *input, const Format *output);
    // Samples per channel that converting `inSamples` more can give at most.
    int OutputRoom(int inSamples) const;
    // Converts into `out` (interleaved, room for `outRoom` samples per
    // channel); the number of samples per channel written, or < 0.
    int Convert(const AVFrame *frame, uint8_t *out, int outRoom);
    void Close();
    const Format &Output() const { return m_output; }

private:
    Format m_input;
    Format m_output;
    SwrContextPtr m_context;
};

#endif // CAUDIORESAMPLE_H
