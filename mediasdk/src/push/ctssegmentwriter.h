#ifndef CTSSEGMENTWRITER_H
#define CTSSEGMENTWRITER_H

#include "ffmpegptr.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// Writes a recording as MPEG-TS segments of about ten seconds of video,
// "<folder>/<name>/<base>-<n>.ts" numbered from 1, listed in the playlist
// "<folder>/<name>/<name>.m3u8". The base name is the local time when the
// writer was made.
//
// A new segment starts with the first video key frame at least ten seconds
// after the start of the current one, and that frame is the new segment's
// first packet, so every segment can be played on its own. Every segment is
// listed once it is closed, the last one at the stop.
//
// A playlist left by an earlier recording of the same name keeps its header
// and entries: the new entries follow a discontinuity mark, and the earlier
// end mark is taken away, so the file stays one playlist.
class CTsSegmentWriter
{
public:
    static constexpr unsigned SegmentSeconds = 10;

    CTsSegmentWriter();
    CTsSegmentWriter(const CTsSegmentWriter &) = delete;
    CTsSegmentWriter &operator=(const CTsSegmentWriter &) = delete;
    ~CTsSegmentWriter();

    // input: the pusher's output, whose streams 0 (H.264) and 1 (AAC) give
    // the codec parameters and the time bases of the packets.
    bool Init(const std::string &folder, const std::string &name, const AVFormatContext *input);
    bool OpenFirstSegment();
    // A packet with pts and dts in the input stream's time base.
    bool WritePacket(AVPacket *packet);
    // Closes the segment in progress (listed when it holds anything) and the
    // playlist, with the end mark when asked.
    void Close(bool writeEndMark);

    std::string SegmentPath(unsigned index) const;
    std::string PlaylistPath() const;

private:
    struct StreamInfo
    {
        AVCodecParametersPtr parameters;
        AVRational timeBase {1, 1000};
    };
    struct FileCloser
    {
        void operator()(FILE *file) const { std::fclose(file); }
    };

    bool openSegment();
    void closeSegment();
    bool listSegment(unsigned seconds);
    bool openPlaylist();
    bool writeLine(const std::string &line);

    std::string m_folder;
    std::string m_name;
    std::string m_baseName;
    unsigned m_index = 1;
    unsigned m_lastDuration = 0;
    double m_segmentStart = -1;
    double m_segmentFirstTime = -1;
    double m_segmentLastTime = -1;
    double m_segmentLastVideoTime = -1;
    bool m_segmentHasVideo = false;
    std::unique_ptr<FILE, FileCloser> m_playlist;
    StreamInfo m_input[2];
    AVOutputContextPtr m_output;
    AVBSFContextPtr m_filter;
    AVPacketPtr m_filtered;
};

#endif // CTSSEGMENTWRITER_H
