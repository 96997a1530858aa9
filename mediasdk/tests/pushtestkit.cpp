/*
 * Feeds a push handle with synthetic media, collects what the SDK reports meanwhile, and reads the
 * resulting stream back for checking. The feeder runs one thread that merges the picture and PCM
 * schedules; readStream() later returns packets whose AAC part can go through decodeAac() and then
 * crossingPeriods() to see whether the tone survived unbroken. Events and log lines live in
 * process-wide lists, each behind its own mutex, because the SDK callbacks may run on other
 * threads. Both collectors must be installed before the activity they are to record.
 */
#include "pushtestkit.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <chrono>
#include <cmath>
#include <cstring>

namespace pushtest {

Feeder::Feeder(HX_HANDLE handle, const FeedOptions &options)
    : m_handle(handle)
    , m_options(options)
{
}

Feeder::~Feeder()
{
    stop();
}

// A running feeder needs stop() before another start(), since assigning to a joinable std::thread
// terminates the process. After a restart the frame and block counters begin again, while the
// recorded stamps continue in the same list.
void Feeder::start()
{
    m_stop = false;
    m_thread = std::thread([this] { run(); });
}

// Once this returns, run() makes no more calls on the handle, so it belongs before the handle's
// release. Calling it twice, or without start(), does no harm. It may wait for the sleep before
// the next due item.
void Feeder::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

std::vector<long long> Feeder::videoStamps() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_videoStamps;
}

void Feeder::makePicture(std::vector<char> &picture, int width, int height, int n)
{
    // A diagonal ramp that moves with n: each row is a shifted copy of one line.
    static thread_local std::vector<char> ramp;
    // The 256 spare bytes let a row start at any offset from 0 to 255 and still have width bytes
    // to copy. The content does not depend on the width, so a longer ramp also serves narrower
    // pictures.
    if (ramp.size() < size_t(width) + 256) {
        ramp.resize(size_t(width) + 256);
        for (size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = static_cast<char>(i & 0xff);
    }
    picture.resize(size_t(width) * height * 3 / 2);
    // Row 10 of frame 3 starts at offset 10 + 12 = 22, the same as row 14 of frame 2: the pattern
    // climbs four rows per frame.
    for (int row = 0; row < height; ++row)
        memcpy(picture.data() + size_t(row) * width, ramp.data() + ((row + 4 * n) & 0xff), size_t(width));
    // Both chroma planes get one value, which runs from 128 to 159 and starts over every 32
    // frames.
    std::fill(picture.begin() + width * height, picture.end(), static_cast<char>(128 + (n % 32)));
}

void Feeder::run()
{
    using namespace std::chrono;
    // The SDK clock and the steady clock are read together: the first gives the time stamps, the
    // second paces the thread.
    long long base = 0;
    HX_GetCurrentTime(base);
    const auto start = steady_clock::now();
    std::vector<char> picture;
    std::vector<short> block(size_t(m_options.samplesPerBlock) * 2);
    long long sample = 0;
    uint32_t noise = 1;
    int frame = 0;
    int blockIndex = 0;
    const double blockMs = 1000.0 * m_options.samplesPerBlock / m_options.sampleRate;
    while (!m_stop) {
        // Due times come from the indices, not from adding intervals, so rounding does not pile
        // up. At 25 frames per second frame 3 is due at 120 ms, as is block 12 of 10 ms; on such a
        // tie the picture goes first. When the thread is late, sleep_until() returns at once and
        // it catches up.
        const double videoDue = frame * 1000.0 / m_options.frameRate;
        const double audioDue = blockIndex * blockMs;
        const bool videoNext = m_options.video && (!m_options.audio || videoDue <= audioDue);
        const double due = videoNext ? videoDue : audioDue;
        std::this_thread::sleep_until(start + microseconds(static_cast<long long>(due * 1000)));
        // stop() may have been called during the sleep; without this check one more item would go
        // out.
        if (m_stop)
            break;
        if (videoNext) {
            makePicture(picture, m_options.width, m_options.height, frame);
            // The fraction is cut off for each stamp separately: at 30 frames per second frame 1
            // gets 33 ms, and frame 3 still gets exactly 100.
            const long long pts = base + static_cast<long long>(videoDue);
            HX_AddCaptureData_Yuv(m_handle, picture.data(), m_options.width, m_options.height, pts);
            {
                std::lock_guard<std::mutex> guard(m_lock);
                m_videoStamps.push_back(pts);
            }
            ++frame;
            m_frames = frame;
        } else {
            for (int i = 0; i < m_options.samplesPerBlock; ++i, ++sample) {
                short value;
                if (m_options.whiteNoise) {
                    noise = noise * 1103515245u + 12345u;
                    // Fourteen bits give 0 to 16383, shifted to -8192 to 8191, about the amplitude
                    // of the tone.
                    value = static_cast<short>(static_cast<int>((noise >> 16) & 0x3fff) - 0x2000);
                } else {
                    // The sample counter runs on across blocks, so the sine has no jump at a block
                    // boundary.
                    const double phase = 2 * M_PI * m_options.toneHz * double(sample) / m_options.sampleRate;
                    value = static_cast<short>(8000 * std::sin(phase));
                }
                block[2 * i] = value;
                block[2 * i + 1] = value;
            }
            // The size passed counts the values of both channels: 882 for a block of 441 stereo
            // samples.
            HX_AddCaptureData_Pcm(m_handle, block.data(), int(block.size()),
                                  base + static_cast<long long>(audioDue));
            ++blockIndex;
            m_blocks = blockIndex;
        }
    }
}

namespace {

std::mutex eventLock;
std::condition_variable eventAdded;
std::vector<Event> events;

int onInfo(void *object, OBJ_TYPE_SDK objType, INFO_TYPE_SDK infoType, int code, void *user)
{
    std::lock_guard<std::mutex> guard(eventLock);
    events.push_back({object, objType, infoType, code, user});
    eventAdded.notify_all();
    return 0;
}

// The caller must hold eventLock. waitFor() uses this as its predicate with the lock held, and
// std::mutex cannot be locked twice by one thread.
int countLocked(void *object, int objType, int infoType, int code)
{
    int n = 0;
    for (const Event &e : events)
        n += e.object == object && e.objType == objType && e.infoType == infoType && e.code == code;
    return n;
}

std::mutex logLock;
// Nothing here empties this list, so contains() also finds lines from earlier tests in the same
// process.
QStringList logLines;

int onLog(void *, LOGLEVEL, char *text, void *)
{
    std::lock_guard<std::mutex> guard(logLock);
    logLines << QString::fromUtf8(text);
    return 0;
}

} // namespace

void Events::install()
{
    HX_SetCALLBACK_INFO(&onInfo, nullptr);
}

void Events::clear()
{
    std::lock_guard<std::mutex> guard(eventLock);
    events.clear();
}

std::vector<Event> Events::all()
{
    std::lock_guard<std::mutex> guard(eventLock);
    return events;
}

int Events::count(void *object, int objType, int infoType, int code)
{
    std::lock_guard<std::mutex> guard(eventLock);
    return countLocked(object, objType, infoType, code);
}

// The predicate is tested before any waiting, so an event already collected satisfies it at once;
// call clear() first when only a new one should count.
bool Events::waitFor(void *object, int objType, int infoType, int code, int timeoutMs)
{
    std::unique_lock<std::mutex> guard(eventLock);
    return eventAdded.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                               [&] { return countLocked(object, objType, infoType, code) > 0; });
}

void LogLines::install()
{
    HX_SetCALLBACK_LOG(&onLog, nullptr);
}

QStringList LogLines::all()
{
    std::lock_guard<std::mutex> guard(logLock);
    return logLines;
}

bool LogLines::contains(const QString &text)
{
    std::lock_guard<std::mutex> guard(logLock);
    for (const QString &line : logLines)
        if (line.contains(text))
            return true;
    return false;
}

ReadResult readStream(const QString &url, double seconds, int timeoutMs)
{
    ReadResult result;
    AVDictionary *options = nullptr;
    // FFmpeg takes this in microseconds: 10000 ms becomes 10000000. The 64-bit product keeps long
    // timeouts from overflowing.
    av_dict_set(&options, "rw_timeout", QByteArray::number(qint64(timeoutMs) * 1000).constData(), 0);
    av_dict_set(&options, "analyzeduration", "1000000", 0);
    AVFormatContext *input = nullptr;
    int ret = avformat_open_input(&input, url.toUtf8().constData(), nullptr, &options);
    // The open call leaves the options it did not use in the dictionary, so it is freed on success
    // and failure alike. A failed open has already freed the context, which is why that path does
    // not close it.
    av_dict_free(&options);
    if (ret < 0) {
        result.error = QStringLiteral("cannot open %1: %2").arg(url).arg(ret);
        return result;
    }
    ret = avformat_find_stream_info(input, nullptr);
    if (ret < 0) {
        result.error = QStringLiteral("no stream info: %1").arg(ret);
        avformat_close_input(&input);
        return result;
    }
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVCodecParameters *p = input->streams[i]->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO && result.videoIndex < 0) {
            result.videoIndex = int(i);
            result.videoCodec = QString::fromUtf8(avcodec_get_name(p->codec_id));
            result.width = p->width;
            result.height = p->height;
            const AVRational rate = input->streams[i]->r_frame_rate;
            result.frameRate = rate.den ? QStringLiteral("%1/%2").arg(rate.num).arg(rate.den) : QString();
        } else if (p->codec_type == AVMEDIA_TYPE_AUDIO && result.audioIndex < 0) {
            result.audioIndex = int(i);
            result.audioCodec = QString::fromUtf8(avcodec_get_name(p->codec_id));
            result.sampleRate = p->sample_rate;
            result.channels = p->ch_layout.nb_channels;
            result.audioExtradata
                = QByteArray(reinterpret_cast<const char *>(p->extradata), p->extradata_size);
        }
    }
    AVPacket *packet = av_packet_alloc();
    long long firstVideo = -1;
    while (av_read_frame(input, packet) >= 0) {
        const AVStream *stream = input->streams[packet->stream_index];
        const long long ms = av_rescale_q(packet->pts, stream->time_base, AVRational {1, 1000});
        const bool video = packet->stream_index == result.videoIndex;
        // The index is normalised to 0 for video and 1 for everything else, whatever the order in
        // the container. The bytes are copied, as the unref below drops the packet's buffer.
        result.packets.push_back({video ? 0 : 1, ms, (packet->flags & AV_PKT_FLAG_KEY) != 0,
                                  QByteArray(reinterpret_cast<const char *>(packet->data), packet->size)});
        av_packet_unref(packet);
        if (video) {
            if (firstVideo < 0)
                firstVideo = ms;
            // With seconds at 2 and the first picture at 40 ms, the picture at 2040 ms is still
            // kept and ends the reading. A stream without video is read until av_read_frame()
            // fails.
            if (ms - firstVideo >= seconds * 1000)
                break;
        }
    }
    av_packet_free(&packet);
    avformat_close_input(&input);
    return result;
}

std::vector<float> decodeAac(const std::vector<QByteArray> &packets, const QByteArray &extradata,
                             int sampleRate, int channels, QString *error)
{
    std::vector<float> samples;
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
    AVCodecContext *context = avcodec_alloc_context3(codec);
    context->sample_rate = sampleRate;
    av_channel_layout_default(&context->ch_layout, channels);
    if (!extradata.isEmpty()) {
        // The codec context frees this buffer itself, so it must come from FFmpeg's allocator; the
        // zeroed padding is there because decoders may read past the end.
        context->extradata
            = static_cast<uint8_t *>(av_mallocz(size_t(extradata.size()) + AV_INPUT_BUFFER_PADDING_SIZE));
        memcpy(context->extradata, extradata.constData(), size_t(extradata.size()));
        context->extradata_size = extradata.size();
    }
    if (avcodec_open2(context, codec, nullptr) < 0) {
        *error = QStringLiteral("cannot open the AAC decoder");
        avcodec_free_context(&context);
        return samples;
    }
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    for (const QByteArray &data : packets) {
        if (av_new_packet(packet, data.size()) < 0)
            break;
        memcpy(packet->data, data.constData(), size_t(data.size()));
        // A refused packet only sets the error and decoding goes on, so the result can hold
        // samples even when an error is reported.
        if (avcodec_send_packet(context, packet) < 0)
            *error = QStringLiteral("AAC packet refused by the decoder");
        av_packet_unref(packet);
        while (avcodec_receive_frame(context, frame) == 0) {
            const int n = frame->nb_samples;
            const int c = frame->ch_layout.nb_channels;
            // The samples are read as planar floats, one plane per channel, and interleaved: left
            // 0, right 0, left 1, right 1 for stereo.
            for (int i = 0; i < n; ++i)
                for (int ch = 0; ch < c; ++ch)
                    samples.push_back(reinterpret_cast<const float *>(frame->extended_data[ch])[i]);
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return samples;
}

std::vector<double> crossingPeriods(const std::vector<float> &interleaved, int channels)
{
    std::vector<double> periods;
    double last = -1;
    const size_t frames = interleaved.size() / size_t(channels);
    for (size_t i = 1; i < frames; ++i) {
        const float a = interleaved[(i - 1) * channels];
        const float b = interleaved[i * channels];
        // A sample of exactly 0 counts once, as the end of a rise; in the next pair it is no
        // longer negative.
        if (a < 0 && b >= 0) {
            // A straight line between the two samples places the crossing: a = -0.25 and b = 0.75
            // give 0.25 of a sample after the first. A 1000 Hz tone at 44100 Hz should thus show
            // gaps near 44.1.
            const double at = double(i - 1) + a / (a - b);
            if (last >= 0)
                periods.push_back(at - last);
            last = at;
        }
    }
    return periods;
}

} // namespace pushtest
