/*
 * Refuses each playback request with an open error and, independently of that, resamples
 * interleaved float audio in one self-contained libsamplerate call.
 */
#include "hxaudioiooutput_p.h"

#include <QLoggingCategory>

#include <samplerate.h>

Q_LOGGING_CATEGORY(lcAudioOutput, "Hx.audioiooutput")

HxAudioIoOutput::HxAudioIoOutput(QObject *parent)
    : HxAbstractAudioOutput(parent)
{
}

void HxAudioIoOutput::start(const QString &)
{
    m_error = HxAudio::OpenError;
    Q_EMIT errorChanged(m_error);
}

void HxAudioIoOutput::start(QIODevice *)
{
    m_error = HxAudio::OpenError;
    Q_EMIT errorChanged(m_error);
}

int resampleFrames(const float *in, int inFrames, int channels, int bytesPerSample, double ratio, float *out,
                   int *outFramesGenerated)
{
    Q_UNUSED(bytesPerSample)
    SRC_DATA data {};
    data.data_in = in;
    data.data_out = out;
    data.input_frames = inFrames;
    // The capacity is counted in frames and truncated: 441 frames at ratio 0.5 allow 220. The out
    // buffer must hold that many frames times channels floats, since src_simple writes there
    // directly.
    data.output_frames = long(inFrames * ratio);
    data.src_ratio = ratio;
    const int result = src_simple(&data, SRC_ZERO_ORDER_HOLD, channels);
    if (result != 0) {
        qCWarning(lcAudioOutput) << "error " << src_strerror(result);
        return -1;
    }
    if (outFramesGenerated)
        *outFramesGenerated = int(data.output_frames_gen);
    return 0;
}
