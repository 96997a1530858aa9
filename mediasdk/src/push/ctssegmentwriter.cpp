/*
 * Turns the packets of a push session into MPEG-TS files and keeps the playlist beside them. Init
 * copies the stream parameters and sets up the H.264 filter, OpenFirstSegment creates the first
 * file and the playlist, WritePacket cuts and fills segments, and Close finishes both; they have
 * to be called in that order. Cutting is decided on video packets, while audio goes into whichever
 * segment is open. The index, the segment times and the open output are shared by these steps
 * without a lock. Nothing here creates the directory "<folder>/<name>", so it has to exist before
 * the first segment is opened.
 */
#include "ctssegmentwriter.h"

#include "sdklog.h"
#include "sdkutils.h"

extern "C" {
#include <libavcodec/bsf.h>
}

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

CTsSegmentWriter::CTsSegmentWriter()
    : m_baseName(GetLocalTimeString())
    , m_filtered(av_packet_alloc())
{
}

CTsSegmentWriter::~CTsSegmentWriter()
{
    // Without an earlier Close(true) the playlist stays without its end mark. After an explicit
    // Close this call finds no output and no playlist and changes no file.
    Close(false);
}

std::string CTsSegmentWriter::SegmentPath(unsigned index) const
{
    return m_folder + "/" + m_name + "/" + m_baseName + "-" + std::to_string(index) + ".ts";
}

std::string CTsSegmentWriter::PlaylistPath() const
{
    return m_folder + "/" + m_name + "/" + m_name + ".m3u8";
}

bool CTsSegmentWriter::Init(const std::string &folder, const std::string &name, const AVFormatContext *input)
{
    m_folder = folder;
    // "/rec//" becomes "/rec", while a lone "/" is kept because the loop stops at one character.
    while (m_folder.size() > 1 && m_folder.back() == '/')
        m_folder.pop_back();
    m_name = name;
    // Also reports a failed packet allocation from the constructor, which could not return it.
    if (!input || input->nb_streams < 2 || !m_filtered)
        return false;
    for (int i = 0; i < 2; ++i) {
        m_input[i].parameters.reset(avcodec_parameters_alloc());
        if (!m_input[i].parameters
            || avcodec_parameters_copy(m_input[i].parameters.get(), input->streams[i]->codecpar) < 0)
            return false;
        m_input[i].timeBase = input->streams[i]->time_base;
    }
    // The pusher's H.264 carries its parameter sets out of band, as FLV
    // wants; MPEG-TS wants them in the stream.
    const AVBitStreamFilter *annexB = av_bsf_get_by_name("h264_mp4toannexb");
    AVBSFContext *filter = nullptr;
    if (!annexB || av_bsf_alloc(annexB, &filter) < 0)
        return false;
    m_filter.reset(filter);
    // The input parameters and time base must be set before av_bsf_init, which derives par_out
    // from them; openSegment copies par_out into the video stream.
    if (avcodec_parameters_copy(m_filter->par_in, m_input[0].parameters.get()) < 0)
        return false;
    m_filter->time_base_in = m_input[0].timeBase;
    return av_bsf_init(m_filter.get()) >= 0;
}

bool CTsSegmentWriter::openSegment()
{
    const std::string path = SegmentPath(m_index);
    AVFormatContext *made = nullptr;
    if (avformat_alloc_output_context2(&made, nullptr, nullptr, path.c_str()) < 0 || !made)
        return false;
    // m_output owns the context from here on; made stays a plain alias for the rest of the method.
    m_output.reset(made);
    for (int i = 0; i < 2; ++i) {
        AVStream *stream = avformat_new_stream(made, nullptr);
        if (!stream)
            return false;
        stream->id = int(made->nb_streams) - 1;
        stream->time_base = m_input[i].timeBase;
        const AVCodecParameters *parameters = i == 0 ? m_filter->par_out : m_input[i].parameters.get();
        if (avcodec_parameters_copy(stream->codecpar, parameters) < 0)
            return false;
        // The copied tag belongs to the input's container; 0 lets the MPEG-TS muxer choose its
        // own.
        stream->codecpar->codec_tag = 0;
    }
    if (avio_open(&made->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
        m_output.reset();
        return false;
    }
    if (avformat_write_header(made, nullptr) < 0) {
        m_output.reset();
        // avio_open has already created the file, so a failed header must remove it again.
        unlink(path.c_str());
        return false;
    }
    m_segmentHasVideo = false;
    // -1 means no packet yet. m_segmentStart is left alone: WritePacket sets it, from the first
    // video packet or at a cut.
    m_segmentFirstTime = m_segmentLastTime = m_segmentLastVideoTime = -1;
    return true;
}

void CTsSegmentWriter::closeSegment()
{
    if (!m_output)
        return;
    // The trailer also writes out packets the muxer still holds for interleaving, so it must come
    // before the context is released.
    if (av_write_trailer(m_output.get()) >= 0 && m_output->pb)
        avio_flush(m_output->pb);
    m_output.reset();
}

bool CTsSegmentWriter::writeLine(const std::string &line)
{
    if (!m_playlist)
        return false;
    const bool written = std::fwrite(line.data(), 1, line.size(), m_playlist.get()) == line.size();
    // Pushes the text out of the stdio buffer at once, so a player reading the playlist during the
    // recording sees new entries.
    std::fflush(m_playlist.get());
    return written;
}

// Lists the segment m_index names, so it must run before the index moves on. The entry holds only
// the file name, which a player resolves against the playlist's own directory.
bool CTsSegmentWriter::listSegment(unsigned seconds)
{
    return writeLine("#EXTINF:" + std::to_string(seconds) + ",\n" + m_baseName + "-" + std::to_string(m_index)
                     + ".ts\n");
}

// A playlist of an earlier recording is continued: its end mark goes, a
// discontinuity mark separates the recordings.
bool CTsSegmentWriter::openPlaylist()
{
    const std::string path = PlaylistPath();
    std::string earlier;
    {
        std::ifstream old(path, std::ios::binary);
        std::ostringstream content;
        content << old.rdbuf();
        earlier = content.str();
    }
    // True only if the text begins with the header. A missing, empty or foreign file gives false
    // and is replaced by a new playlist.
    const bool continued = earlier.rfind("#EXTM3U", 0) == 0;
    if (continued) {
        const std::string endMark = "#EXT-X-ENDLIST\n";
        while (earlier.size() >= endMark.size()
               && earlier.compare(earlier.size() - endMark.size(), endMark.size(), endMark) == 0)
            earlier.erase(earlier.size() - endMark.size());
        // An entry cut off in mid-line would otherwise run into the discontinuity mark.
        if (!earlier.empty() && earlier.back() != '\n')
            earlier += '\n';
    }
    // "wb" empties the file, which is why the earlier content was read into memory first.
    m_playlist.reset(std::fopen(path.c_str(), "wb"));
    if (!m_playlist)
        return false;
    if (continued)
        return writeLine(earlier + "#EXT-X-DISCONTINUITY\n");
    return writeLine("#EXTM3U\n#EXT-X-TARGETDURATION:" + std::to_string(SegmentSeconds)
                     + "\n#EXT-X-MEDIA-SEQUENCE:1\n");
}

bool CTsSegmentWriter::OpenFirstSegment()
{
    // The segment comes first, so that if it cannot be opened an earlier playlist is still
    // untouched. If the playlist fails, the new segment file is removed again.
    if (!openSegment())
        return false;
    if (!openPlaylist()) {
        m_playlist.reset();
        closeSegment();
        unlink(SegmentPath(m_index).c_str());
        return false;
    }
    return true;
}

bool CTsSegmentWriter::WritePacket(AVPacket *packet)
{
    if (!m_output || packet->stream_index < 0 || packet->stream_index > 1)
        return false;
    // Read before the filter takes the packet, since a successful send leaves the caller's packet
    // blank.
    const int streamIndex = packet->stream_index;
    const bool video = streamIndex == 0;
    const StreamInfo &in = m_input[streamIndex];
    // The muxer refuses a pts below the dts. AV_NOPTS_VALUE is the smallest 64-bit value, so a
    // missing pts is filled from the dts here as well.
    if (packet->dts != AV_NOPTS_VALUE && packet->dts > packet->pts)
        packet->pts = packet->dts;
    const double time = double(packet->pts) * in.timeBase.num / in.timeBase.den;

    AVPacket *out = packet;
    if (video) {
        if (av_bsf_send_packet(m_filter.get(), packet) < 0)
            return false;
        av_packet_unref(m_filtered.get());
        if (av_bsf_receive_packet(m_filter.get(), m_filtered.get()) < 0)
            return false;
        out = m_filtered.get();

        // Only video sets the start, so audio arriving earlier does not count towards the ten
        // seconds.
        if (m_segmentStart < 0)
            m_segmentStart = time;
        const double elapsed = time - m_segmentStart;
        const bool key = (out->flags & AV_PKT_FLAG_KEY) != 0;
        // With a start at 2.0 s and key frames at 6, 10 and 14 s, the cut comes at 14: 12 seconds
        // have elapsed, and 12 is listed.
        if (elapsed >= SegmentSeconds && key && m_segmentHasVideo) {
            m_lastDuration = unsigned(elapsed + 0.5);
            // The file is finished before the playlist names it, and the index rises only after
            // the listing.
            closeSegment();
            if (!listSegment(m_lastDuration))
                return false;
            ++m_index;
            if (!openSegment())
                return false;
            // Has to follow openSegment, which resets the first and last times to -1.
            m_segmentStart = m_segmentFirstTime = m_segmentLastTime = time;
        }
        m_segmentHasVideo = true;
        m_segmentLastVideoTime = std::max(m_segmentLastVideoTime, time);
    }
    if (m_segmentFirstTime < 0 || time < m_segmentFirstTime)
        m_segmentFirstTime = time;
    if (time > m_segmentLastTime)
        m_segmentLastTime = time;
    AVStream *stream = m_output->streams[streamIndex];
    // Writing the header may have changed the stream's time base; MPEG-TS uses 1/90000, so a pts
    // of 40 ms becomes 3600. PASS_MINMAX lets AV_NOPTS_VALUE through unscaled.
    out->pts = av_rescale_q_rnd(out->pts, in.timeBase, stream->time_base,
                                AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
    out->dts = av_rescale_q_rnd(out->dts, in.timeBase, stream->time_base,
                                AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
    out->duration = av_rescale_q(out->duration, in.timeBase, stream->time_base);
    out->stream_index = streamIndex;
    out->pos = -1;
    return av_interleaved_write_frame(m_output.get(), out) >= 0;
}

void CTsSegmentWriter::Close(bool writeEndMark)
{
    if (m_output) {
        const bool written = m_segmentFirstTime >= 0;
        // Measured on the video's clock, as the full segments are cut: audio
        // the encoder handed out late would otherwise stretch the last one.
        const double span = m_segmentHasVideo ? m_segmentLastVideoTime - m_segmentStart
                                              : m_segmentLastTime - m_segmentFirstTime;
        // A start at 20.0 s and a last video frame at 23.7 s give 3.7, listed as 4; below half a
        // second the result is 0, which the listing raises to 1.
        const unsigned seconds = written ? unsigned(span + 0.5) : 0;
        closeSegment();
        // The segment in progress is part of the recording too; one that
        // never got a packet is no segment.
        if (written)
            listSegment(seconds > 0 ? seconds : 1);
        else
            unlink(SegmentPath(m_index).c_str());
    }
    if (m_playlist) {
        if (writeEndMark)
            writeLine("#EXT-X-ENDLIST\n");
        m_playlist.reset();
    }
    m_lastDuration = 0;
    m_filter.reset();
}
