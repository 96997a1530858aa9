/*
 * Wraps a libswresample context that turns decoded frames into interleaved 16-bit samples. After
 * InitResample succeeds, a caller sizes its buffer with OutputRoom and fills it with Convert;
 * without a context these give 0 and -1.
 */
#include "caudioresample.h"

#include "sdklog.h"

#include <cerrno>

extern "C" {
#include <libavutil/mathematics.h>
}

CAudioResample::~CAudioResample()
{
    Close();
}

void CAudioResample::Close()
{
    m_context.reset();
    av_channel_layout_uninit(&m_input.layout);
    av_channel_layout_uninit(&m_output.layout);
}

bool CAudioResample::InitResample(const Format *input, const Format *output)
{
    if (!input || !output)
        return false;
    // Resets both stored layouts, so the arguments must not point at this object's own Output().
    Close();
    m_input.sampleRate = input->sampleRate;
    m_input.sampleFormat = input->sampleFormat;
    m_output.sampleRate = output->sampleRate;
    // Fixed whatever format the caller's output names: Convert passes a single plane, which suits
    // interleaved data.
    m_output.sampleFormat = AV_SAMPLE_FMT_S16;
    if (av_channel_layout_copy(&m_input.layout, &input->layout) < 0
        || av_channel_layout_copy(&m_output.layout, &output->layout) < 0)
        return false;

    SwrContext *context = nullptr;
    if (swr_alloc_set_opts2(&context, &m_output.layout, m_output.sampleFormat, m_output.sampleRate,
                            &m_input.layout, m_input.sampleFormat, m_input.sampleRate, 0, nullptr)
            < 0
        || !context) {
        WriteLog(LOGLEVEL_INF, "CAudioResample::InitResample failed, LastError = %d", errno);
        return false;
    }
    // Owned before swr_init, so the failure path below frees it by a reset.
    m_context.reset(context);
    if (swr_init(context) < 0) {
        WriteLog(LOGLEVEL_INF, "CAudioResample::swr_init failed, LastError = %d", errno);
        m_context.reset();
        return false;
    }
    return true;
}

int CAudioResample::OutputRoom(int inSamples) const
{
    if (!m_context)
        return 0;
    // The delay is counted at the input rate, like inSamples. With no delay, 1024 samples from
    // 48000 to 44100 Hz come to 940.8, rounded up to 941.
    const int64_t delay = swr_get_delay(m_context.get(), m_input.sampleRate);
    return static_cast<int>(
        av_rescale_rnd(delay + inSamples, m_output.sampleRate, m_input.sampleRate, AV_ROUND_UP));
}

int CAudioResample::Convert(const AVFrame *frame, uint8_t *out, int outRoom)
{
    if (!m_context)
        return -1;
    uint8_t *planes[1] = {out};
    // Input that finds no room in the output stays buffered in the context and adds to the next
    // delay.
    return swr_convert(m_context.get(), planes, outRoom, const_cast<const uint8_t **>(frame->extended_data),
                       frame->nb_samples);
}
