/*
 * Opens an FLV output with an H.264 and an AAC encoder and sends the encoded packets over it in
 * time stamp order. InitPushStream opens the encoders, the connection and the header, and
 * StartPushStream then starts a sending thread and a thread for the per-second figures. Encoder
 * threads fill one ring for video and one for audio under m_ringLock; the sending thread takes the
 * earlier front, may drop it when video lags, and writes it. StopPushStream sends what is left,
 * joins both threads and frees output and codecs, so another start needs InitPushStream again.
 */
#include "cstreampusher.h"

#include "sdkclock.h"
#include "sdklog.h"
#include "sdkutils.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cerrno>

namespace {

// Each encode type names one H.264 encoder; VIDEO_ENCODE_AUTO tries them
// all in this order.
const int TrialOrder[] = {VIDEO_ENCODE_QSV, VIDEO_ENCODE_NVENC, VIDEO_ENCODE_AMF, VIDEO_ENCODE_SOFTWARE};

// Time stamps further apart than this are taken for a wrap of one clock,
// and the later one goes first.
constexpr int64_t InterleaveWrapMs = 0x6666666;

// Whether time stamp a comes before b; far apart, they are taken for a wrap
// of one clock, and the later one goes first.
bool precedes(int64_t a, int64_t b)
{
    // The limit is 107374182 ms, about 29.8 hours. 5000 comes before 5040, but 200000000 comes
    // before 40, as the last stamp ahead of a wrap. Equal stamps give false.
    const int64_t distance = a > b ? a - b : b - a;
    return distance < InterleaveWrapMs ? a < b : b < a;
}

// Null means that this FFmpeg has no such encoder. One that is found can still fail to open, for
// instance without the matching hardware, so callers have to try it.
const AVCodec *findVideoEncoder(int type)
{
    switch (type) {
    case VIDEO_ENCODE_NVENC:
        return avcodec_find_encoder_by_name("h264_nvenc");
    case VIDEO_ENCODE_QSV:
        return avcodec_find_encoder_by_name("h264_qsv");
    case VIDEO_ENCODE_AMF:
        return avcodec_find_encoder_by_name("h264_amf");
    case VIDEO_ENCODE_SOFTWARE:
        return avcodec_find_encoder(AV_CODEC_ID_H264);
    default:
        return nullptr;
    }
}

// Shared by the real encoder and the probe, so both are configured along the same path. The bit
// rate is in bits per second, gop in frames.
struct VideoParameters
{
    int width;
    int height;
    int frameRate;
    int bitRate;
    int gop;
    bool globalHeader;
};

void configureVideo(AVCodecContext *context, const AVCodec *codec, const VideoParameters &p)
{
    context->codec_tag = 0;
    context->width = p.width;
    context->height = p.height;
    // One tick is one frame, 1/15 s at 15 frames per second, so the rate must not be 0;
    // CPushSession refuses that beforehand.
    context->time_base = AVRational {1, p.frameRate};
    context->framerate = AVRational {p.frameRate, 1};
    context->sample_aspect_ratio = AVRational {1, 1};
    context->pix_fmt = strcmp(codec->name, "h264_qsv") == 0 ? AV_PIX_FMT_NV12 : AV_PIX_FMT_YUV420P;
    context->bit_rate = p.bitRate;
    // 300000 gives a ceiling of 400000. The sum is made in 64 bits so that a large rate cannot
    // overflow an int.
    context->rc_max_rate = int64_t(p.bitRate) + 100000;
    context->rc_min_rate = p.bitRate;
    context->gop_size = p.gop;
    context->qmin = 20;
    context->qmax = 32;
    // Without B-frames the packets leave the encoder in display order. The ordering of the rings
    // and the equal pts and dts in write rely on this.
    context->max_b_frames = 0;
    context->qcompress = 1.0f;
    context->me_cmp |= FF_CMP_CHROMA;
    context->me_subpel_quality = 2;
    context->me_range = 64;
    // Puts the parameter sets into extradata, from where they reach the stream header, instead of
    // repeating them in the key frames.
    if (p.globalHeader)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
}

int openVideo(AVCodecContext *context, const char *preset)
{
    AVDictionaryGuard options;
    options.set("preset", preset);
    options.set("tune", "zerolatency");
    // CABAC; FFmpeg 5 has no coder_type field any more, the encoders take it
    // as their own option.
    options.set("coder", "cabac");
    // Options an encoder does not know stay behind in the dictionary and are no error, so one set
    // serves all encoder types.
    return avcodec_open2(context, context->codec, options.address());
}

} // namespace

CStreamPusher::CStreamPusher(const Settings &settings, std::function<void(int code)> reportError)
    : m_settings(settings)
    , m_reportError(std::move(reportError))
{
    m_interrupt.start();
}

CStreamPusher::~CStreamPusher()
{
    StopPushStream();
}

int CStreamPusher::InitPushStream()
{
    WriteLog(LOGLEVEL_INF, "CStreamPusher::InitPushStream");
    // A second call keeps the open output and reports success.
    if (m_initialised)
        return 0;

    AVFormatContext *output = nullptr;
    // The format is named because an RTMP URL has no file extension from which FFmpeg could choose
    // one.
    int ret = avformat_alloc_output_context2(&output, nullptr, "flv", m_settings.url.c_str());
    if (ret < 0 || !output) {
        WriteLog(LOGLEVEL_INF, "InitPushStream::avformat_alloc_output failed:%d", ret);
        return -1;
    }
    // Owned by the object from here on, so close() releases everything on each failure below.
    m_output.reset(output);

    // Video goes first and so becomes stream 0, which write relies on to tell the two apart.
    // Opening both before connecting also means that an encoder failure costs no connection.
    if (!openVideoEncoder() || !openAudioEncoder()) {
        close();
        return -1;
    }

    // Has to be set before the connection is opened, as that call can already block and is watched
    // through InterruptCallback.
    m_interrupt.timeoutMs = m_settings.timeoutMs;
    if (!(m_output->oformat->flags & AVFMT_NOFILE)) {
        AVIOInterruptCB interrupt {&InterruptCallback, &m_interrupt};
        // Without TCP_NODELAY every small RTMP message of the connect waits
        // for the server's delayed acknowledgement (40 ms each here), and so
        // would small audio packets behind a picture.
        AVDictionaryGuard options;
        options.set("tcp_nodelay", "1");
        m_interrupt.start();
        ret = avio_open2(&m_output->pb, m_settings.url.c_str(), AVIO_FLAG_WRITE, &interrupt,
                         options.address());
        if (ret < 0) {
            // The query may carry the stream's access key: it stays out of the log.
            WriteLog(LOGLEVEL_INF, "InitPushStream avio_open2 failed:%d, LastError = %d, dest address = %s",
                     ret, errno, UrlForLog(m_settings.url.c_str()).c_str());
            close();
            return -1;
        }
    }

    m_output->interrupt_callback = AVIOInterruptCB {&InterruptCallback, &m_interrupt};
    m_interrupt.start();
    // The muxer may replace the streams' time bases here (FLV uses milliseconds), which is why
    // write reads the time base from the stream and not from the codec.
    ret = avformat_write_header(m_output.get(), nullptr);
    if (ret < 0) {
        WriteLog(LOGLEVEL_INF, "InitPushStream avformat write header failed:%d", ret);
        close();
        return -1;
    }
    m_initialised = true;
    WriteLog(LOGLEVEL_INF, "CStreamPusher::InitPushStream Succeed");
    return 0;
}

bool CStreamPusher::openVideoEncoder()
{
    m_videoStream = avformat_new_stream(m_output.get(), nullptr);
    if (!m_videoStream)
        return false;
    // The frame rate also serves as the GOP length, which makes one key frame per second. A
    // backlog that drops frames can therefore recover within about a second.
    const VideoParameters parameters {
        m_settings.width,        m_settings.height,    m_settings.frameRate,
        m_settings.videoBitRate, m_settings.frameRate, (m_output->oformat->flags & AVFMT_GLOBALHEADER) != 0};
    for (int type : TrialOrder) {
        // A fixed type leaves one candidate, with no fallback to another; VIDEO_ENCODE_AUTO leaves
        // all four, and the first that opens is taken.
        if (m_settings.encodeType != VIDEO_ENCODE_AUTO && m_settings.encodeType != type)
            continue;
        const AVCodec *codec = findVideoEncoder(type);
        if (!codec)
            continue;
        AVCodecContextPtr context(avcodec_alloc_context3(codec));
        if (!context)
            continue;
        configureVideo(context.get(), codec, parameters);
        const int ret = openVideo(context.get(), "superfast");
        if (ret == 0) {
            m_videoCodec = std::move(context);
            break;
        }
        WriteLog(LOGLEVEL_INF, "InitPushStream::avcodec_open failed:%d", ret);
    }
    // An encoder that did not open would leave the session pushing nothing:
    // the push fails here instead.
    if (!m_videoCodec) {
        WriteLog(LOGLEVEL_ERRORR, "InitPushStream no H.264 encoder of type %d could be opened",
                 m_settings.encodeType);
        return false;
    }
    m_videoStream->time_base = m_videoCodec->time_base;
    m_videoStream->avg_frame_rate = m_videoCodec->framerate;
    m_videoStream->sample_aspect_ratio = AVRational {1, 1};
    // Copies size, format and extradata into the stream for the header. It must follow the
    // opening, which is when the encoder fills the extradata.
    return avcodec_parameters_from_context(m_videoStream->codecpar, m_videoCodec.get()) >= 0;
}

bool CStreamPusher::openAudioEncoder()
{
    m_audioStream = avformat_new_stream(m_output.get(), nullptr);
    if (!m_audioStream)
        return false;
    // This FFmpeg has no "libfdk_aac"; its own "aac" takes over, fed through
    // a sample-format conversion by the audio encoder.
    const AVCodec *codec = avcodec_find_encoder_by_name("libfdk_aac");
    if (!codec)
        codec = avcodec_find_encoder_by_name("aac");
    if (!codec) {
        WriteLog(LOGLEVEL_INF, "InitPushStream avcodec open failed:%d", AVERROR_ENCODER_NOT_FOUND);
        return false;
    }
    AVCodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context)
        return false;
    context->sample_rate = m_settings.sampleRate;
    // The mask 3 gives left and right; 0 or less falls back to FFmpeg's default layout for two
    // channels.
    if (m_settings.channelLayout > 0)
        av_channel_layout_from_mask(&context->ch_layout, static_cast<uint64_t>(m_settings.channelLayout));
    else
        av_channel_layout_default(&context->ch_layout, 2);
    context->codec_type = AVMEDIA_TYPE_AUDIO;
    // Takes the first format the encoder lists, which for FFmpeg's own "aac" is planar float.
    context->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    // One tick is one sample: at 44100 Hz a frame of 1024 samples lasts about 23.2 ms.
    context->time_base = AVRational {1, m_settings.sampleRate};
    context->codec_tag = 0;
    if (m_output->oformat->flags & AVFMT_GLOBALHEADER)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    context->bit_rate = m_settings.audioBitRate;
    if (context->frame_size <= 0)
        context->frame_size = 1024;
    const int ret = avcodec_open2(context.get(), codec, nullptr);
    if (ret < 0) {
        WriteLog(LOGLEVEL_INF, "InitPushStream avcodec open failed:%d", ret);
        return false;
    }
    m_audioCodec = std::move(context);
    m_audioStream->time_base = m_audioCodec->time_base;
    return avcodec_parameters_from_context(m_audioStream->codecpar, m_audioCodec.get()) >= 0;
}

// The encoder objects hold pointers to these codec contexts and the sending thread uses the
// output, so both must have stopped. The streams belong to m_output and are freed with it; their
// pointers are only cleared.
void CStreamPusher::close()
{
    m_videoCodec.reset();
    m_audioCodec.reset();
    m_output.reset();
    m_videoStream = nullptr;
    m_audioStream = nullptr;
    m_initialised = false;
}

int CStreamPusher::StartPushStream()
{
    WriteLog(LOGLEVEL_INF, "CStreamPusher::StartPushStream");
    if (!m_initialised)
        return -1;
    // A second start would leave the first pair of threads without an owner.
    if (m_stop == 0) {
        WriteLog(LOGLEVEL_ERRORR, "CStreamPusher::StartPushStream already running");
        return -1;
    }
    // Has to be 0 before the threads start, or their loops would end at once.
    m_stop = 0;
    // The next packet sent becomes the new zero point of the stream's time stamps.
    m_originSet = false;
    m_flushing = false;
    // The first measurement is there as soon as the push runs.
    m_sendFrameRate = m_framesThisSecond.exchange(0);
    m_bytesLastSecond = m_bytesThisSecond.exchange(0);
    if (!m_timeThread.start("StreamPush::TH_TimeStream", [this] { TimeStreamThread(); })
        || !m_pushThread.start("StreamPush::PushStreamThread", [this] { PushStreamThread(); })) {
        // The first thread may already be running: the stop joins it, and also closes the output,
        // so a failed start needs a new InitPushStream.
        StopPushStream();
        return -1;
    }
    WriteLog(LOGLEVEL_INF, "CStreamPusher::StartPushStream Succeed");
    return 0;
}

void CStreamPusher::StopPushStream()
{
    // Lets the stop be called repeatedly, as by the destructor after an explicit stop: with no
    // thread and no output left there is nothing to do.
    if (!m_initialised && !m_timeThread.joinable() && !m_pushThread.joinable() && !m_output)
        return;
    WriteLog(LOGLEVEL_INF, "CStreamPusher::StopPushStream");
    {
        // The timer thread waits under m_stopLock and the sending thread under m_ringLock.
        // Changing m_stop with both held keeps either from testing the old value and then sleeping
        // through the notify.
        std::lock_guard<std::mutex> guard(m_stopLock);
        std::lock_guard<std::mutex> ringGuard(m_ringLock);
        m_stop = 1;
    }
    m_stopChanged.notify_all();
    m_queued.notify_all();
    m_timeThread.join();
    // The sending thread flushes the rings before it ends, so the output must stay open until this
    // returns.
    m_pushThread.join();
    close();
    WriteLog(LOGLEVEL_INF, "CStreamPusher::StopPushStream Succeed");
}

void CStreamPusher::QueueVideoPacket(const AVPacket &packet, int64_t ptsMs)
{
    std::unique_lock<std::mutex> guard(m_ringLock);
    Packet &entry = m_videoRing.push();
    entry.data.assign(packet.data, static_cast<size_t>(packet.size));
    entry.ptsMs = ptsMs;
    entry.streamIndex = packet.stream_index;
    entry.flags = packet.flags;

    const int frameRate = m_settings.frameRate;
    // Averages the ring's fill level over one second of packets. At 15 frames per second 14 levels
    // are added, and the 15th packet divides by 15; the previous average stays in the sum as the
    // missing 15th value. A steady level of 30 thus settles near 30.
    if (m_videoPacketsQueued % frameRate != 0) {
        m_backlogSum += m_videoRing.size();
    } else {
        m_backlogSum /= frameRate;
        m_videoBacklog = m_backlogSum;
    }
    ++m_videoPacketsQueued;
    // Released before the notify, so that the woken thread does not run straight into the lock.
    guard.unlock();
    m_queued.notify_one();
}

// Keeps no backlog figure, because dropVideo thins out video alone; audio is always sent.
void CStreamPusher::QueueAudioPacket(const AVPacket &packet, int64_t ptsMs)
{
    {
        std::lock_guard<std::mutex> guard(m_ringLock);
        Packet &entry = m_audioRing.push();
        entry.data.assign(packet.data, static_cast<size_t>(packet.size));
        entry.ptsMs = ptsMs;
        entry.streamIndex = packet.stream_index;
        entry.flags = packet.flags;
    }
    m_queued.notify_one();
}

void CStreamPusher::waitForPackets()
{
    // Sleeps until a packet may go, but wakes often enough for the
    // watchdog, instead of polling the rings.
    std::unique_lock<std::mutex> guard(m_ringLock);
    // Uses the same test as takeNext, so a packet that still has to wait for the other stream does
    // not wake the sender for nothing. The stop is tested too, to end the wait early.
    m_queued.wait_for(guard, std::chrono::milliseconds(IdleWaitMs), [this] {
        bool video = false;
        return nextRing(video, false) || m_stop == 1;
    });
}

// The horizon states that no video packet still to come is earlier than ptsMs. It has to wake the
// sender by itself, since it can free an audio packet that is already queued.
void CStreamPusher::NoteVideoHorizon(int64_t ptsMs)
{
    {
        std::lock_guard<std::mutex> guard(m_ringLock);
        m_videoHorizon = ptsMs;
    }
    m_queued.notify_one();
}

void CStreamPusher::NoteAudioHorizon(int64_t ptsMs)
{
    {
        std::lock_guard<std::mutex> guard(m_ringLock);
        m_audioHorizon = ptsMs;
    }
    m_queued.notify_one();
}

// Drops what a stop has left behind, as when a failed write ended the flush early.
void CStreamPusher::ClearRings()
{
    std::lock_guard<std::mutex> guard(m_ringLock);
    m_videoRing.clear();
    m_audioRing.clear();
}

// Called when a picture comes in, before it is encoded. The watchdog uses the time of arrival; the
// stamp only goes into its log line.
void CStreamPusher::NoteVideoArrival(int64_t ptsMs)
{
    m_ptsV = ptsMs;
    m_revTimeV = static_cast<int64_t>(GetCurrentTimeMs());
}

void CStreamPusher::NoteAudioArrival(int64_t ptsMs)
{
    m_ptsA = ptsMs;
    m_revTimeA = static_cast<int64_t>(GetCurrentTimeMs());
}

// The sending thread calls the observer without a lock, so it has to be set before
// StartPushStream.
void CStreamPusher::SetSentObserver(std::function<void(int, int64_t)> observer)
{
    m_sentObserver = std::move(observer);
}

void CStreamPusher::TimeStreamThread()
{
    std::unique_lock<std::mutex> guard(m_stopLock);
    while (m_stop != 1) {
        // exchange reads and clears in one step, so a frame counted by the sending thread at this
        // moment is not lost but falls into the next second.
        m_sendFrameRate = m_framesThisSecond.exchange(0);
        m_bytesLastSecond = m_bytesThisSecond.exchange(0);
        // A stop must not wait out the second.
        m_stopChanged.wait_for(guard, std::chrono::milliseconds(1000), [this] { return m_stop == 1; });
    }
}

// Runs on the sending thread and checks both inputs on their own, so one call can report both.
bool CStreamPusher::watchdog(int64_t now)
{
    bool fired = false;
    if (now - m_revTimeV >= NoDataTimeoutMs) {
        WriteLog(LOGLEVEL_ERRORR, "%s, LastError = %d nCurTime = %lld m_nRevTime_v = %lld m_nPTS_v = %lld",
                 "CStreamPusher::PushStreamProcess HX_PUSH_SEND_NO_VIDEO_DATA_ERROR", errno,
                 static_cast<long long>(now), static_cast<long long>(m_revTimeV.load()),
                 static_cast<long long>(m_ptsV.load()));
        m_reportError(HX_PUSH_SEND_NO_VIDEO_DATA_ERROR);
        // Restarts the waiting time, so a lasting silence is reported once per NoDataTimeoutMs and
        // not on each round of the loop.
        m_revTimeV = now;
        fired = true;
    }
    if (now - m_revTimeA >= NoDataTimeoutMs) {
        WriteLog(LOGLEVEL_ERRORR, "%s, LastError = %d nCurTime = %lld m_nRevTime_a = %lld m_nPTS_a = %lld",
                 "CStreamPusher::PushStreamProcess HX_PUSH_SEND_NO_AUDIO_DATA_ERROR", errno,
                 static_cast<long long>(now), static_cast<long long>(m_revTimeA.load()),
                 static_cast<long long>(m_ptsA.load()));
        m_reportError(HX_PUSH_SEND_NO_AUDIO_DATA_ERROR);
        m_revTimeA = now;
        fired = true;
    }
    return fired;
}

// Chooses the ring whose front goes next, and returns false if it has to wait. The caller holds
// m_ringLock.
bool CStreamPusher::nextRing(bool &video, bool flushing) const
{
    const bool haveVideo = !m_videoRing.empty();
    const bool haveAudio = !m_audioRing.empty();
    if (haveVideo && haveAudio) {
        // With equal stamps precedes is false, so the audio packet goes first.
        video = precedes(m_videoRing.front().ptsMs, m_audioRing.front().ptsMs);
        return true;
    }
    // One ring is empty: its encoder's horizon tells whether the front of
    // the other may go before the packet still to come.
    if (haveVideo) {
        video = true;
        // With a video front of 1000, an audio horizon of 990 means that audio for 995 may still
        // come, so the picture waits; from 1000 on it may go. While flushing, no horizon is
        // awaited.
        return flushing
            || (m_audioHorizon != NoHorizon && !precedes(m_audioHorizon, m_videoRing.front().ptsMs));
    }
    if (haveAudio) {
        video = false;
        return flushing
            || (m_videoHorizon != NoHorizon && !precedes(m_videoHorizon, m_audioRing.front().ptsMs));
    }
    return false;
}

bool CStreamPusher::takeNext(bool &video, bool flushing)
{
    // Held only for the choice and the swap, not during the network write, so a slow connection
    // does not block the encoder threads on this lock.
    std::lock_guard<std::mutex> guard(m_ringLock);
    if (!nextRing(video, flushing))
        return false;
    CRingBuffer<Packet> &ring = video ? m_videoRing : m_audioRing;
    Packet &front = ring.front();
    // Exchange the buffers: the slot may be refilled while the packet is
    // being written.
    m_sending.data.swap(front.data);
    m_sending.ptsMs = front.ptsMs;
    m_sending.streamIndex = front.streamIndex;
    m_sending.flags = front.flags;
    ring.pop();
    return true;
}

bool CStreamPusher::dropVideo()
{
    // A long backlog drops non-key frames until the next key frame (1.5 s of
    // frames and more), or lets half a GOP through (1 s and more).
    const int frameRate = m_settings.frameRate;
    // The backlog is sampled at a key frame and then holds for the whole GOP, because later frames
    // depend on the earlier ones and cannot be decoded once one is missing. While the sample is 0,
    // every frame renews it.
    if ((m_sending.flags & AV_PKT_FLAG_KEY) || m_backlogSnapshot <= 0) {
        m_sinceKeyFrame = 0;
        m_backlogSnapshot = m_videoBacklog;
        return false;
    }
    ++m_sinceKeyFrame;
    // At 15 frames per second, a backlog of 23 or more drops all frames up to the next key frame.
    // From 15 to 22, the first six after the key frame pass and the seventh and later are dropped.
    return m_backlogSnapshot * 2 >= frameRate * 3
        || (m_backlogSnapshot >= frameRate && m_sinceKeyFrame >= frameRate / 2);
}

bool CStreamPusher::write(AVPacket *packet)
{
    AVStream *stream = m_output->streams[m_sending.streamIndex];
    // The packet only points at the bytes of m_sending, which stay unchanged until the next
    // takeNext on this same thread.
    packet->data = m_sending.data.data();
    packet->size = static_cast<int>(m_sending.data.length());
    packet->stream_index = m_sending.streamIndex;
    packet->flags = m_sending.flags;
    // Both stamps are equal because there are no B-frames. With FLV's time base of 1/1000 the
    // rescaling leaves the value as it is.
    packet->pts = packet->dts
        = av_rescale_q(flvStampMs(m_sending.ptsMs), AVRational {1, 1000}, stream->time_base);
    m_interrupt.start();
    // The packets come in time stamp order already: FFmpeg's interleaving
    // queue would only hold each one back until the other stream's next.
    const int ret = av_write_frame(m_output.get(), packet);
    if (ret < 0) {
        // InitPushStream creates the video stream first, so index 0 is video.
        const bool video = m_sending.streamIndex == 0;
        av_write_trailer(m_output.get());
        char text[1024] = {};
        av_strerror(ret, text, sizeof text);
        WriteLog(LOGLEVEL_ERRORR, "%s=%s, LastError = %d",
                 video ? "CStreamPusher::PushStreamProcess HX_PUSH_SEND_VIDEO_DATA_ERROR"
                       : "CStreamPusher::PushStreamProcess HX_PUSH_SEND_AUDIO_DATA_ERROR",
                 text, errno);
        // The caller who stopped the push is not told that its last
        // packets could not go any more.
        if (!m_flushing)
            m_reportError(video ? HX_PUSH_SEND_VIDEO_DATA_ERROR : HX_PUSH_SEND_AUDIO_DATA_ERROR);
        return false;
    }
    m_interrupt.start();
    m_bytesThisSecond += m_sending.data.length();
    if (m_sending.streamIndex == 0)
        ++m_framesThisSecond;
    if (m_sentObserver)
        m_sentObserver(m_sending.streamIndex, m_sending.ptsMs);
    return true;
}

// Makes stamps relative to the first packet sent, audio or video, so the distance between the two
// is kept. If the first is 50000, then 50040 becomes 40 and 49990 becomes 0.
int64_t CStreamPusher::flvStampMs(int64_t ptsMs)
{
    if (!m_originSet) {
        m_originMs = ptsMs;
        m_originSet = true;
    }
    // Only a caller's clock stepping back can go below the first packet.
    return std::max<int64_t>(0, ptsMs - m_originMs);
}

// What the encoders handed over before the stop still goes out, in order.
void CStreamPusher::flushRings(AVPacket *packet)
{
    // Set before the first write, so that a failure from here on is logged but no longer reported
    // to the caller.
    m_flushing = true;
    bool video = false;
    // Ends when both rings are empty. CPushSession stops the encoders before the pusher, so
    // nothing refills them meanwhile.
    while (takeNext(video, true)) {
        if (video && dropVideo())
            continue;
        if (!write(packet))
            return;
    }
}

void CStreamPusher::PushStreamThread()
{
    const int64_t start = static_cast<int64_t>(GetCurrentTimeMs());
    // The silence is counted from the start of the push; otherwise an old or unset time would trip
    // the watchdog in the first round.
    m_revTimeA = start;
    m_revTimeV = start;
    // At 0 the first video packet is sent and takes a fresh sample of the backlog.
    m_backlogSnapshot = 0;
    m_sinceKeyFrame = 0;
    AVPacketPtr packet(av_packet_alloc());
    while (packet && m_stop != 1) {
        if (watchdog(static_cast<int64_t>(GetCurrentTimeMs())))
            continue;
        bool video = false;
        // Nothing may go yet. The wait is limited, so the loop gets back to the watchdog even when
        // no packet arrives.
        if (!takeNext(video, false)) {
            waitForPackets();
            continue;
        }
        m_interrupt.start();
        if (video && dropVideo())
            continue;
        // Ends without a flush, as the output has just failed. m_stop is still 0, so
        // StartPushStream refuses until StopPushStream has cleaned up.
        if (!write(packet.get()))
            return;
    }
    if (packet)
        flushRings(packet.get());
}

// Finds the encoders that work on this machine by actually opening each one. The array must have
// room for all four entries of TrialOrder, and is filled in that order; on -1 the count is left
// unchanged.
int CStreamPusher::ProbeEncoders(VideoEncodeType *types, int &count)
{
    AVFormatContext *raw = nullptr;
    if (avformat_alloc_output_context2(&raw, nullptr, "flv", nullptr) < 0 || !raw)
        return -1;
    // Serves only to read the format flags: no URL is given and no connection is opened.
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext *)> output(raw, avformat_free_context);
    if (!avformat_new_stream(output.get(), nullptr))
        return -1;
    const VideoParameters parameters {1080,   720, 15,
                                      400000, 15,  (output->oformat->flags & AVFMT_GLOBALHEADER) != 0};
    int found = 0;
    for (int type : TrialOrder) {
        const AVCodec *codec = findVideoEncoder(type);
        if (!codec)
            continue;
        AVCodecContextPtr context(avcodec_alloc_context3(codec));
        if (!context)
            continue;
        configureVideo(context.get(), codec, parameters);
        // Replaces the ceiling of 500000 that configureVideo derived from the bit rate, so the
        // probe runs at a constant 400000.
        context->rc_max_rate = context->rc_min_rate = 400000;
        // The context is freed at the end of each round, so one hardware encoder is closed before
        // the next is tried.
        if (openVideo(context.get(), "veryfast") == 0 && types)
            types[found++] = static_cast<VideoEncodeType>(type);
    }
    count = found;
    return 0;
}
