/*
 * Pulls a live stream and turns it into pictures and sound for a window, the audio device and the
 * owner's callbacks. InitPullStream opens the input, StartPullStream sets up the outputs and two
 * threads, and StopPullStream ends them and closes the input, so a start after a stop needs a new
 * init. The pull thread sorts packets into an audio and a video list, each under its own lock; the
 * decode thread empties the video list and the SDL audio callback the audio one. m_stop ends the
 * loops, and m_videoTime less m_audioTime paces the pictures.
 */
#include "cstreampuller.h"

#include "cmediareader.h"
#include "cvideodecoder.h"
#include "infocallback.h"
#include "sdklog.h"
#include "sdkutils.h"

#include <SDL.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern "C" {
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {
void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void freeAll(std::list<AVPacket *> &packets)
{
    for (AVPacket *packet : packets)
        av_packet_free(&packet);
    packets.clear();
}
} // namespace

CStreamPuller::CStreamPuller(const Owner *owner)
    : m_owner(owner)
{
    m_activity.timeoutMs = 5000;
}

CStreamPuller::~CStreamPuller()
{
    StopPullStream();
    closeInput();
    clearLists();
}

std::string CStreamPuller::InputName(const char *url, bool *live)
{
    // The stream is asked for as a live one. FFmpeg's own RTMP takes that
    // as an option: the URL keeps its stream name instead of getting the
    // " live=1" suffix of other RTMP libraries, which would become part of
    // the name here.
    const std::string name = url ? url : "";
    *live = name.compare(0, 4, "rtmp") == 0;
    if (*live)
        return name;
    return name + " live=1";
}

int CStreamPuller::interrupt(void *puller)
{
    auto *self = static_cast<CStreamPuller *>(puller);
    // FFmpeg calls this during blocking I/O and gives up when it returns non-zero. Setting m_stop
    // therefore ends a blocked av_read_frame, without which StopPullStream could wait long in
    // join.
    return self->m_stop == 1 ? 1 : InterruptCallback(&self->m_activity);
}

void CStreamPuller::closeInput()
{
    // The streams belong to the format context, so the pointers to them go with it. Both threads
    // read these, so they must have ended first.
    m_format.reset();
    m_audioStream = m_videoStream = nullptr;
    m_audioIndex = m_videoIndex = -1;
    m_opened = false;
}

void CStreamPuller::clearLists()
{
    {
        std::lock_guard<std::mutex> guard(m_audioLock);
        freeAll(m_audioPackets);
    }
    std::lock_guard<std::mutex> guard(m_videoLock);
    freeAll(m_videoPackets);
}

int CStreamPuller::InitPullStream(const char *url, void *window, bool audio, int timeoutMs)
{
    if (m_started || !url)
        return -1;
    closeInput();
    clearLists();
    m_window = window;
    m_audio = audio;
    bool live = false;
    m_inputName = InputName(url, &live);
    m_activity.timeoutMs = CMediaReader::EffectiveTimeoutMs(url, timeoutMs);
    WriteLog(LOGLEVEL_INF, "CStreamPuller::InitPullStream");

    AVFormatContext *format = avformat_alloc_context();
    if (!format)
        return -1;
    format->interrupt_callback.callback = &CStreamPuller::interrupt;
    format->interrupt_callback.opaque = this;
    AVDictionaryGuard options;
    if (live)
        options.set("rtmp_live", "live");
    // Cleared before the open: after an earlier stop it is still 1, and interrupt would abort the
    // open at once.
    m_stop = 0;
    m_activity.start();
    // avformat_open_input frees the context when it fails.
    const int ret = avformat_open_input(&format, m_inputName.c_str(), nullptr, options.address());
    m_activity.start();
    if (ret != 0) {
        WriteLog(LOGLEVEL_ERRORR, "CStreamPuller::InitPullStream avformat_open_input %s",
                 UrlForLog(url).c_str());
        closeInput();
        return -1;
    }
    m_format.reset(format);
    if (avformat_find_stream_info(m_format.get(), nullptr) < 0) {
        WriteLog(LOGLEVEL_ERRORR, "CStreamPuller::InitPullStream avformat_find_stream_info");
        closeInput();
        return -1;
    }
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        AVStream *stream = m_format->streams[i];
        // With several streams of one kind the last one wins, as each match overwrites the one
        // before.
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            m_videoIndex = static_cast<int>(i);
            m_videoStream = stream;
        } else if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            m_audioIndex = static_cast<int>(i);
            m_audioStream = stream;
        }
    }
    if (!m_videoStream || !m_audioStream) {
        WriteLog(LOGLEVEL_ERRORR, "CStreamPuller::InitPullStream videoindex = %d, audioindex = %d",
                 m_videoIndex, m_audioIndex);
        closeInput();
        return -1;
    }
    if (m_audioStream->codecpar->frame_size == 0)
        m_audioStream->codecpar->frame_size = 1024;
    m_opened = true;
    WriteLog(LOGLEVEL_INF, "CStreamPuller::InitPullStream Succeed");
    return 0;
}

int CStreamPuller::StartPullStream()
{
    if (!m_opened || m_started)
        return -1;
    const AVCodecParameters *video = m_videoStream->codecpar;
    if (m_window) {
        if (!m_videoPlay)
            m_videoPlay = std::make_unique<CVideoPlay>();
        if (m_videoPlay->StartPlay(this, m_window, video->width, video->height) != 0) {
            m_videoPlay.reset();
            return -1;
        }
    }
    if (m_audio) {
        const AVCodecParameters *audio = m_audioStream->codecpar;
        const AVCodec *codec = avcodec_find_decoder(audio->codec_id);
        // A missing audio decoder does not stop the start: the device still runs, and decodeAudio
        // then takes and frees packets without decoding them, so the list does not fill up and the
        // sound is silence.
        if (!codec) {
            WriteLog(LOGLEVEL_ERRORR, "CStreamPuller::DecodeDataProcess_A avcodec_find_decoder");
        } else {
            m_audioCodec.reset(avcodec_alloc_context3(codec));
            if (!m_audioCodec || avcodec_parameters_to_context(m_audioCodec.get(), audio) < 0
                || avcodec_open2(m_audioCodec.get(), codec, nullptr) < 0) {
                WriteLog(LOGLEVEL_ERRORR, "CStreamPuller::DecodeDataProcess_A avcodec_open2");
                m_audioCodec.reset();
            }
        }
        m_audioFrame.reset(av_frame_alloc());
        m_localBlock.assign(LocalBlockBytes, 0);
        AudioOutputParams params;
        params.sampleRate = audio->sample_rate > 0 ? audio->sample_rate : 44100;
        // decodeAudio converts to 16-bit stereo but keeps the sample rate, so the device is opened
        // with the stream's rate and two channels.
        params.channels = 2;
        if (m_audioOutput.StartAudioPlayer(params, &CStreamPuller::sdlAudioCallback, this) != 0) {
            m_audioCodec.reset();
            m_audioOutput.StopAudioPlayer();
            stopVideoPlay();
            return -1;
        }
    }
    m_stop = 0;
    m_started = true;
    // m_stop and m_started are set before the threads start, because the loops end when they see
    // m_stop at 1. If either thread fails, StopPullStream undoes everything and closes the input,
    // so InitPullStream has to be called again.
    if (!m_decodeThread.start("StreamPull::VideoDecodeThread", [this] { DecodeDataProcess_V(); })
        || !m_pullThread.start("StreamPull::PullStreamThread", [this] { PullStreamProcess(); })) {
        StopPullStream();
        return -1;
    }
    return 0;
}

int CStreamPuller::StopPullStream()
{
    // A second stop does nothing. An input that was opened but not started has m_stop at 0 and is
    // closed here too.
    if (m_stop == 1)
        return 0;
    m_stop = 1;
    // The threads go first, as they use the outputs and the streams. The audio codec goes after
    // the device, whose callback decodes with it, and the input last.
    m_pullThread.join();
    m_decodeThread.join();
    stopVideoPlay();
    m_audioOutput.StopAudioPlayer(); // no device callback runs after this
    m_audioCodec.reset();
    closeInput();
    m_started = false;
    return 0;
}

void CStreamPuller::stopVideoPlay()
{
    if (m_videoPlay) {
        m_videoPlay->StopPlay();
        m_videoPlay->DestroyOutput();
    }
    m_videoPlay.reset();
}

// Returns the milliseconds to wait before a video packet is decoded. `d` is the video time less
// the audio time, so a positive value means the picture is ahead and waits longer. With an
// interval of 40, d = 75 gives 120, 300 gives 200, 700 gives 320 and 2000 gives 400; behind the
// sound, -60 gives 8 and -200 gives 4. From -50 to 50, and below -500, it is 1.
int CStreamPuller::PacingDelay(int64_t d, int intervalMs)
{
    const double i = intervalMs;
    if (d >= -100 && d <= -51)
        return static_cast<int>(0.2 * i);
    if (d >= -500 && d <= -101)
        return static_cast<int>(0.1 * i);
    if (d >= 51 && d <= 100)
        return static_cast<int>(3 * i);
    if (d >= 101 && d <= 500)
        return static_cast<int>(5 * i);
    if (d >= 501 && d <= 1000)
        return static_cast<int>(8 * i);
    if (d > 1000)
        return static_cast<int>(10 * i);
    return 1;
}

void CStreamPuller::PullStreamProcess()
{
    // Two limits keep this from switching to and fro: once the audio list exceeds
    // StopAcceptingAbove, packets of both kinds are dropped until it has shrunk to AcceptAgainAt.
    // The packet that finds it that short is still dropped, and the next one is kept.
    bool accepting = true;
    AVPacket *packet = av_packet_alloc();
    while (packet && m_stop != 1) {
        m_activity.start();
        const int ret = av_read_frame(m_format.get(), packet);
        m_activity.start();
        if (m_stop == 1)
            break;
        if (ret == AVERROR(EAGAIN)) {
            sleepMs(2);
            continue;
        }
        // The end of the stream comes here too and is reported as an error. Only this thread ends;
        // the decode thread goes on with the queued packets until m_stop is set.
        if (ret != 0) {
            WriteLog(LOGLEVEL_ERRORR, "%s, LastError = %d",
                     "CStreamPuller::PullStreamProcess HX_PULL_RECEIVE_DATA_ERROR", errno);
            PostInfoEvent(m_owner->handle, OBJ_TYPE_PULL, INFO_TYPE_ERROR, 0, m_owner->user);
            break;
        }
        // Without sound nobody takes the audio packets: they are not kept,
        // so the pictures do not stop once the audio list is full.
        if (!m_audio && packet->stream_index != m_videoIndex) {
            av_packet_unref(packet);
            continue;
        }
        int audioCount = 0;
        {
            std::lock_guard<std::mutex> guard(m_audioLock);
            audioCount = static_cast<int>(m_audioPackets.size());
        }
        if (audioCount <= StopAcceptingAbove && accepting) {
            AVPacket *node = av_packet_alloc();
            if (!node) {
                av_packet_unref(packet);
                continue;
            }
            av_packet_move_ref(node, packet);
            if (node->stream_index == m_videoIndex) {
                std::lock_guard<std::mutex> guard(m_videoLock);
                m_videoPackets.push_back(node);
            } else if (node->stream_index == m_audioIndex) {
                std::lock_guard<std::mutex> guard(m_audioLock);
                m_audioPackets.push_back(node);
            } else {
                av_packet_free(&node);
            }
            continue;
        }
        av_packet_unref(packet);
        if (audioCount > StopAcceptingAbove)
            accepting = false;
        else if (audioCount <= AcceptAgainAt)
            accepting = true;
        sleepMs(10);
    }
    av_packet_free(&packet);
}

void CStreamPuller::DecodeDataProcess_V()
{
    const AVCodecParameters *parameters = m_videoStream->codecpar;
    const AVCodec *codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) {
        WriteLog(LOGLEVEL_ERRORR, "CStreamPuller::DecodeDataProcess_V avcodec_find_decoder");
        return;
    }
    AVCodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), parameters) < 0
        || avcodec_open2(context.get(), codec, nullptr) < 0) {
        WriteLog(LOGLEVEL_ERRORR, "CStreamPuller::DecodeDataProcess_V avcodec_open2");
        return;
    }
    // An unknown or sub-1 frame rate gives no interval: 25 per second then.
    const int fps = static_cast<int>(av_q2d(m_videoStream->r_frame_rate));
    // The rate is cut to a whole number first, so 29.97 counts as 29 and gives 34 ms.
    const int interval = fps >= 1 ? 1000 / fps : 40;
    AVFramePtr frame(av_frame_alloc());
    SwsContextPtr scaler;
    std::vector<uint8_t> picture;

    while (frame && m_stop != 1) {
        AVPacket *packet = nullptr;
        {
            std::lock_guard<std::mutex> guard(m_videoLock);
            if (!m_videoPackets.empty()) {
                packet = m_videoPackets.front();
                m_videoPackets.pop_front();
            }
        }
        if (!packet) {
            sleepMs(10);
            continue;
        }
        // Without sound there is no clock to follow: 0 makes the delay 1 ms, and the arrival of
        // packets sets the pace.
        const int64_t d = m_audio ? m_videoTime - m_audioTime : 0;
        sleepMs(PacingDelay(d, interval));
        int ret = avcodec_send_packet(context.get(), packet);
        if (ret < 0 && ret != AVERROR(EAGAIN) && ret != AVERROR_EOF)
            WriteLog(LOGLEVEL_ERRORR, "CStreamPuller::DecodeDataProcess_V avcodec_send_packet");
        while ((ret = avcodec_receive_frame(context.get(), frame.get())) == 0) {
            const int width = frame->width;
            const int height = frame->height;
            if (width > 0 && height > 0) {
                // `picture` is filled anew for the next frame, so the owner's callback may count
                // on its contents only during the call.
                picture.assign(static_cast<size_t>(width) * height * 3 / 2, 0);
                if (CVideoDecoder::PackI420(frame.get(), picture.data(), scaler)) {
                    m_videoTime = packet->pts;
                    // The window's texture has the size of the start.
                    if (m_videoPlay && width == m_videoPlay->Width()
                        && height == m_videoStream->codecpar->height)
                        m_videoPlay->Play(picture.data(), width);
                    if (m_owner->video)
                        m_owner->video(m_owner->handle, reinterpret_cast<const char *>(picture.data()), width,
                                       height, packet->pts, m_owner->user);
                    // Until the first picture is out, decodeAudio throws audio packets away, so
                    // sound does not start before video.
                    m_videoStarted = true;
                }
            }
            av_frame_unref(frame.get());
        }
        if (ret != AVERROR(EAGAIN) && ret != AVERROR_EOF)
            WriteLog(LOGLEVEL_ERRORR, "CStreamPuller::DecodeDataProcess_V avcodec_receive_frame");
        av_packet_free(&packet);
        sleepMs(1);
    }
}

void CStreamPuller::sdlAudioCallback(void *puller, Uint8 *stream, int len)
{
    static_cast<CStreamPuller *>(puller)->FillAudio(stream, len);
}

// Takes at most one packet and returns the bytes written to `block`, 0 when there was none or
// nothing came out. It runs in the device's callback, so it returns at once on an empty list
// instead of waiting.
int CStreamPuller::decodeAudio(uint8_t *block, int room)
{
    AVPacket *packet = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_audioLock);
        if (!m_audioPackets.empty()) {
            packet = m_audioPackets.front();
            m_audioPackets.pop_front();
        }
    }
    if (!packet)
        return 0;
    int bytes = 0;
    if (m_videoStarted && m_audioCodec) {
        int ret = avcodec_send_packet(m_audioCodec.get(), packet);
        if (ret < 0 && ret != AVERROR(EAGAIN) && ret != AVERROR_EOF)
            WriteLog(LOGLEVEL_ERRORR, "CStreamPuller::DecodeDataProcess_A avcodec_send_packet");
        ret = avcodec_receive_frame(m_audioCodec.get(), m_audioFrame.get());
        if (ret == 0) {
            const AVFrame *frame = m_audioFrame.get();
            // The converter follows the frames' shape, which a stream may
            // change on the way.
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            AVChannelLayout input = frame->ch_layout;
            SwrContext *made = nullptr;
            const int ret = swr_alloc_set_opts2(&made, &stereo, AV_SAMPLE_FMT_S16, frame->sample_rate, &input,
                                                static_cast<AVSampleFormat>(frame->format),
                                                frame->sample_rate, 0, nullptr);
            SwrContextPtr swr(made);
            if (ret >= 0 && swr && swr_init(swr.get()) >= 0) {
                uint8_t *out[1] = {block};
                // One stereo sample of 16 bits takes 4 bytes: a room of 4096 holds 1024 of them.
                const int samples
                    = swr_convert(swr.get(), out, room / 4,
                                  const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
                if (samples > 0)
                    bytes = samples * 4;
            }
            m_audioTime = packet->pts;
            av_frame_unref(m_audioFrame.get());
        } else if (ret != AVERROR_EOF && ret != AVERROR(EAGAIN)) {
            WriteLog(LOGLEVEL_ERRORR, "CStreamPuller::DecodeDataProcess_A avcodec_receive_frame");
        }
    }
    av_packet_free(&packet);
    return bytes;
}

void CStreamPuller::FillAudio(uint8_t *stream, int len)
{
    // SDL expects the callback to fill the whole buffer, so zeros stand for silence when no sound
    // was decoded.
    std::memset(stream, 0, len);
    if (m_localBlock.size() < static_cast<size_t>(std::max(len, static_cast<int>(LocalBlockBytes))))
        m_localBlock.resize(std::max(len, static_cast<int>(LocalBlockBytes)));
    std::memset(m_localBlock.data(), 0, m_localBlock.size());
    decodeAudio(m_localBlock.data(), len);
    auto *pcm = reinterpret_cast<int16_t *>(m_localBlock.data());
    // The owner gets a block for each device request, silence included; the count is in 16-bit
    // values over both channels, so len = 4096 gives 2048.
    if (m_owner->audio)
        m_owner->audio(m_owner->handle, pcm, len / 2, 0, m_owner->user);
    m_audioOutput.ApplyGain(stream, pcm, len);
}
