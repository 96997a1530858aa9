/*
 * Captures audio from a device and hands it out as time-stamped blocks of 16-bit stereo, using two
 * threads joined by a FIFO. The capture thread opens the device, decodes its packets, passes them
 * through the pitch shifter if that is enabled and fills the FIFO. The process thread takes out
 * one block at a time at the pace of the device's sample rate, applies the volume and calls the
 * output. m_stop ends both loops, and m_ready tells the process thread that the FIFO, frame size
 * and rate are valid. Init must come before StartCapture, which needs its callbacks and device
 * name.
 */
#include "caudiocapturer.h"

#include "ccaptureinput.h"
#include "ffmpegptr.h"
#include "hxcapturedevices.h"
#include "sdkclock.h"
#include "sdklog.h"
#include "volumetable.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
}

#include <SDL_timer.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// What the capturer hands out: signed 16-bit interleaved stereo.
constexpr int Channels = 2;
// One second of 44100 Hz stereo: the most the pitch shifter gives at once.
constexpr int WorkFrames = 44100;

int16_t toSample(float value)
{
    // Limited before the cast, because converting a float outside the range of int16_t is
    // undefined. The cast drops the fraction.
    const float limited = std::max(-32768.0f, std::min(32767.0f, value));
    return int16_t(limited);
}

} // namespace

CAudioCapturer::~CAudioCapturer()
{
    // Both threads run on this object's members and must be joined before those are destroyed.
    StopCapture();
}

int CAudioCapturer::Init(Output output, Failure failure, const char *device, int sampleRate, int sampleFormat,
                         int channelLayout)
{
    // Checked before anything is stored, so a refused call leaves the earlier settings as they
    // were.
    if (!device || std::strlen(device) > MaxDeviceLength) {
        WriteLog(LOGLEVEL_ERRORR, "CAudioCapturer::Init refused a device name %s",
                 device ? "longer than 255 characters" : "that is missing");
        return -1;
    }
    m_output = std::move(output);
    m_failure = std::move(failure);
    m_device = device;
    m_sampleRate = sampleRate;
    m_sampleFormat = sampleFormat;
    m_channelLayout = channelLayout;
    std::lock_guard<std::mutex> guard(m_pitchLock);
    m_soundTouch.setSampleRate(unsigned(sampleRate > 0 ? sampleRate : 44100));
    m_soundTouch.setChannels(Channels);
    m_soundTouch.setTempo(1.0);
    m_soundTouch.setPitchOctaves(0);
    m_soundTouch.setPitchSemiTones(0);
    m_soundTouch.setSetting(SETTING_USE_QUICKSEEK, 1);
    m_soundTouch.setSetting(SETTING_USE_AA_FILTER, 1);
    return 0;
}

int CAudioCapturer::SetPitch(float tempo, float octaves, float semitones)
{
    std::lock_guard<std::mutex> guard(m_pitchLock);
    // The values are only stored here; pitchBlock hands them to the shifter before its next block.
    // A tempo of zero or less becomes 0.1, and the other two are limited to one octave either way.
    m_tempo = tempo <= 0 ? 0.1f : tempo;
    m_octaves = std::max(-1.0f, std::min(1.0f, octaves));
    m_semitones = std::max(-12.0f, std::min(12.0f, semitones));
    m_pitchChanged = true;
    return 0;
}

void CAudioCapturer::Pitch(float &tempo, float &octaves, float &semitones) const
{
    std::lock_guard<std::mutex> guard(m_pitchLock);
    tempo = m_tempo;
    octaves = m_octaves;
    semitones = m_semitones;
}

int CAudioCapturer::SetVolume(int volume)
{
    volume = std::max(0, std::min(100, volume));
    m_volume = volume;
    // Looked up once here, so that the process thread only has to multiply.
    m_gain = float(VolumeGain(volume));
    return 0;
}

int CAudioCapturer::StartCapture()
{
    WriteLog(LOGLEVEL_INF, "CAudioCapturer::StartCapture");
    // Zero means running: a second start changes nothing.
    if (m_stop == 0)
        return 0;
    m_stop = 0;
    m_captureEnded = false;
    if (!m_processThread.start("AudioCapture::ProcessThread", [this] { ProcessThread(); })
        || !m_captureThread.start("AudioCapture::CaptureThread", [this] { CaptureThread(); })) {
        // Also reached when only the process thread has started; StopCapture sets the stop flag
        // and joins it.
        StopCapture();
        return -1;
    }
    WriteLog(LOGLEVEL_INF, "CAudioCapturer::StartCapture Succeed");
    return 0;
}

int CAudioCapturer::StopCapture()
{
    WriteLog(LOGLEVEL_INF, "CAudioCapturer::StopCapture");
    // Must be set before the joins, since both loops run until they see it.
    m_stop = 1;
    WriteLog(LOGLEVEL_INF, "CAudioCapturer::Wait Audio Process Thread Exit");
    m_processThread.join();
    WriteLog(LOGLEVEL_INF, "CAudioCapturer::Wait Audio Capture Thread Exit");
    m_captureThread.join();
    // Both threads are gone: the FIFO can go with them (a start makes it anew).
    m_ready = false;
    m_fifo.reset();
    WriteLog(LOGLEVEL_INF, "CAudioCapturer::StopCapture Succeed");
    return 0;
}

bool CAudioCapturer::InitCapture()
{
    WriteLog(LOGLEVEL_INF, "CAudioCapturer::InitCapture");
    HxAudioRequest request;
    request.sampleRate = m_sampleRate;
    request.channels = Channels;
    request.bufferMs = 30;
    HxCaptureInput device;
    std::string error;
    const bool found = HxCaptureDevices::audioInput(m_device, request, device, &error);
    if (!found)
        WriteLog(LOGLEVEL_ERRORR, "CAudioCapturer::InitCapture %s", error.c_str());
    m_input = found ? OpenCaptureInput(device, m_stop) : nullptr;
    if (!m_input) {
        std::printf("Couldn't open input stream.（无法打开音频输入流）\n");
        return false;
    }
    static const CaptureDecoderMessages messages {
        nullptr, "Couldn't find video stream information.（无法获取音频流信息）\n",
        "Codec not found.（没有找到解码器）\n", "can not find or open audio decoder!\n"};
    m_decoder = OpenCaptureDecoder(m_input.get(), AVMEDIA_TYPE_AUDIO, messages);
    if (!m_decoder)
        return false;
    // PCM decoders leave the frame size at 0. The value chosen here becomes the block size of the
    // output: 1024 samples are about 23 ms at 44100 Hz.
    if (m_decoder->frame_size == 0)
        m_decoder->frame_size = 1024;
    if (m_decoder->ch_layout.nb_channels == 0)
        av_channel_layout_default(&m_decoder->ch_layout, Channels);
    // The frames handed out are read from the FIFO as 16-bit stereo.
    if (m_decoder->sample_fmt != AV_SAMPLE_FMT_S16 || m_decoder->ch_layout.nb_channels != Channels) {
        WriteLog(LOGLEVEL_ERRORR, "CAudioCapturer::InitCapture the device gives %s with %d channels",
                 av_get_sample_fmt_name(m_decoder->sample_fmt), m_decoder->ch_layout.nb_channels);
        return false;
    }
    m_frameSize = m_decoder->frame_size;
    // The pace of the process thread follows the rate at which samples really arrive; the
    // requested rate is only the fallback.
    m_deviceRate = m_decoder->sample_rate > 0 ? m_decoder->sample_rate : m_sampleRate;
    {
        std::lock_guard<std::mutex> guard(m_fifoLock);
        m_fifo.reset(av_audio_fifo_alloc(m_decoder->sample_fmt, Channels, m_frameSize * FifoFrames));
    }
    if (!m_fifo)
        return false;
    // Set last: the process thread uses the frame size, the rate and the FIFO only after it has
    // seen this flag.
    m_ready = true;
    WriteLog(LOGLEVEL_INF, "CAudioCapturer::InitCapture Succeed");
    return true;
}

void CAudioCapturer::CloseCapture()
{
    // The FIFO stays, because the process thread may still be reading from it; StopCapture frees
    // it after the joins.
    m_ready = false;
    m_decoder.reset();
    m_input.reset();
}

bool CAudioCapturer::readFailed(int error, int64_t &failingSince)
{
    return CaptureReadFailed(error, failingSince, m_stop, ReadFailureMs, "CAudioCapturer::Audio capture",
                             m_failure);
}

bool CAudioCapturer::pitchBlock(const AVFrame *frame, std::vector<int16_t> &out, int &frames)
{
    std::lock_guard<std::mutex> guard(m_pitchLock);
    // New settings are applied between two blocks and under the lock, so a block never gets half
    // of a change.
    if (m_pitchChanged) {
        m_soundTouch.setTempo(m_tempo);
        m_soundTouch.setPitchOctaves(m_octaves);
        m_soundTouch.setPitchSemiTones(m_semitones);
        m_pitchChanged = false;
    }
    std::vector<soundtouch::SAMPLETYPE> &samples = m_pitchSamples;
    const int values = frame->nb_samples * Channels;
    // One buffer serves as input and then as output, so it is sized for the larger: 1024 frames in
    // take 2048 values, 44100 frames out take 88200.
    samples.resize(size_t(std::max(values, WorkFrames * Channels)));
    const auto *pcm = reinterpret_cast<const int16_t *>(frame->data[0]);
    for (int i = 0; i < values; ++i)
        samples[size_t(i)] = soundtouch::SAMPLETYPE(pcm[i]);
    m_soundTouch.putSamples(samples.data(), unsigned(frame->nb_samples));
    // The shifter holds samples back until it has enough to work on, so no frames is a normal
    // result and the caller then stores nothing.
    frames = int(m_soundTouch.receiveSamples(samples.data(), WorkFrames));
    out.resize(size_t(frames) * Channels);
    for (int i = 0; i < frames * Channels; ++i)
        out[size_t(i)] = toSample(float(samples[size_t(i)]));
    return frames > 0;
}

void CAudioCapturer::storeBlock(const int16_t *samples, int frames, bool pitched)
{
    {
        std::lock_guard<std::mutex> guard(m_fifoLock);
        // A block is stored whole or not at all. Without this check av_audio_fifo_write would
        // enlarge the FIFO, and the delay would grow with it.
        if (av_audio_fifo_space(m_fifo.get()) >= frames) {
            void *planes[1] = {const_cast<int16_t *>(samples)};
            av_audio_fifo_write(m_fifo.get(), planes, frames);
            return;
        }
    }
    if (!pitched)
        WriteLog(LOGLEVEL_INF, "CAudioCapturer::audio av_audio_fifo_space");
    m_droppedSamples += frames;
    // Derived from the total, so that rounding does not add up: five dropped blocks of 1024 at
    // 44100 Hz make 116 ms, where five rounded parts would make 115. ProcessThread moves its
    // schedule on by this time.
    m_droppedMs = m_droppedSamples * 1000 / m_deviceRate;
}

void CAudioCapturer::CaptureThread()
{
    WriteLog(LOGLEVEL_INF, "CAudioCapturer::Audio Capture Thread Run");
    if (!InitCapture()) {
        CloseCapture();
        // An open that fails while a stop is under way is not reported as a failure.
        if (m_stop != 1) {
            WriteLog(LOGLEVEL_ERRORR, "CAudioCapturer::Audio Capture Init failed");
            if (m_failure)
                m_failure();
        }
        m_captureEnded = true;
        return;
    }
    AVFramePtr frame(av_frame_alloc());
    AVPacketPtr packet(av_packet_alloc());
    std::vector<int16_t> pitched;
    int64_t failingSince = 0;
    while (m_stop != 1 && frame && packet) {
        const int read = av_read_frame(m_input.get(), packet.get());
        if (read < 0) {
            if (!readFailed(read, failingSince))
                break;
            continue;
        }
        // A good read clears the mark, so that readFailed judges later errors afresh.
        failingSince = 0;
        if (packet->stream_index != 0) {
            av_packet_unref(packet.get());
            continue;
        }
        int ret = avcodec_send_packet(m_decoder.get(), packet.get());
        av_packet_unref(packet.get());
        if (ret < 0) {
            WriteLog(LOGLEVEL_ERRORR, "CAudioCapturer::Audio capture error");
            if (m_failure)
                m_failure();
            break;
        }
        // One packet may give several frames or none; a negative result, such as the decoder
        // asking for more input, ends the loop.
        while ((ret = avcodec_receive_frame(m_decoder.get(), frame.get())) >= 0) {
            if (m_pitchEnabled) {
                int frames = 0;
                if (pitchBlock(frame.get(), pitched, frames))
                    storeBlock(pitched.data(), frames, true);
            } else {
                storeBlock(reinterpret_cast<const int16_t *>(frame->data[0]), frame->nb_samples, false);
            }
            av_frame_unref(frame.get());
        }
    }
    CloseCapture();
    m_captureEnded = true;
    WriteLog(LOGLEVEL_INF, "CAudioCapturer::Audio Capture Thread Exit");
}

void CAudioCapturer::ProcessThread()
{
    int64_t startTime = 0;
    int64_t scheduled = 0;
    int64_t due = 0;
    std::vector<int16_t> block;
    while (m_stop != 1) {
        if (!m_ready) {
            // Waiting for the device; once its thread has ended for good,
            // there is nothing to wait for but the stop.
            SDL_Delay(m_captureEnded ? 20 : 1);
            continue;
        }
        const int64_t now = int64_t(GetCurrentTimeMs());
        // due is 0 at first, so the first block is tried as soon as the device is ready.
        if (now <= due) {
            SDL_Delay(1);
            continue;
        }
        if (startTime == 0)
            startTime = now;
        // The stamp is the scheduled time, not the moment of the call, so delays in waking up do
        // not show in it.
        const int64_t stamp = due == 0 ? startTime : due;
        const int frameSize = m_frameSize;
        block.resize(size_t(frameSize) * Channels);
        bool got = false;
        {
            std::lock_guard<std::mutex> guard(m_fifoLock);
            // Only full blocks are taken; a smaller rest stays until more has arrived.
            if (m_fifo && av_audio_fifo_size(m_fifo.get()) >= frameSize) {
                void *planes[1] = {block.data()};
                got = av_audio_fifo_read(m_fifo.get(), planes, frameSize) == frameSize;
            }
        }
        if (got && m_output) {
            // Read once, so that a volume change never falls inside a block.
            const float gain = m_gain;
            for (int16_t &value : block) {
                const int scaled = int(value * gain);
                value = int16_t(std::max(-32768, std::min(32767, scaled)));
            }
            // Called without the FIFO lock, so a slow output does not hold up the capture thread.
            // The count covers both channels: 1024 frames are passed as 2048.
            m_output(reinterpret_cast<const short *>(block.data()), frameSize * Channels, stamp);
        }
        scheduled += frameSize;
        // Computed from the total since the start, so that rounding does not build up: 43 blocks
        // of 1024 at 44100 Hz end at 998 ms, while 43 steps of 23 ms would give 989. The schedule
        // moves on even when no block was ready.
        due = startTime + scheduled * 1000 / m_deviceRate + m_droppedMs;
    }
}
