/*
 * Gives FFmpeg's C objects a single owner each, so that they are released on every return path.
 * Each deleter calls the library's own free function for its type. Where that function wants the
 * address of the pointer in order to null it, the deleter passes the address of its by-value
 * parameter, which is enough because the unique_ptr no longer uses the pointer by then.
 * Dictionaries get a guard class instead, since FFmpeg itself replaces the dictionary pointer as
 * entries come and go.
 */
#ifndef FFMPEGPTR_H
#define FFMPEGPTR_H

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

// Owners for the FFmpeg objects of the SDK.

struct AVCodecContextDeleter
{
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
using AVCodecContextPtr = std::unique_ptr<AVCodecContext, AVCodecContextDeleter>;

struct AVFrameDeleter
{
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
using AVFramePtr = std::unique_ptr<AVFrame, AVFrameDeleter>;

struct AVPacketDeleter
{
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
using AVPacketPtr = std::unique_ptr<AVPacket, AVPacketDeleter>;

struct SwrContextDeleter
{
    void operator()(SwrContext *context) const { swr_free(&context); }
};
using SwrContextPtr = std::unique_ptr<SwrContext, SwrContextDeleter>;

// An output format context together with its I/O context.
struct AVOutputContextDeleter
{
    void operator()(AVFormatContext *context) const
    {
        // Must run before the context that holds pb is freed. An AVFMT_NOFILE muxer does its own
        // I/O and has no file to close here; oformat is looked at only when pb is set.
        if (context->pb && !(context->oformat->flags & AVFMT_NOFILE))
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
using AVOutputContextPtr = std::unique_ptr<AVFormatContext, AVOutputContextDeleter>;

// An input format context, opened or only allocated.
struct AVInputContextDeleter
{
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};
using AVInputContextPtr = std::unique_ptr<AVFormatContext, AVInputContextDeleter>;

struct SwsContextDeleter
{
    void operator()(SwsContext *context) const { sws_freeContext(context); }
};
using SwsContextPtr = std::unique_ptr<SwsContext, SwsContextDeleter>;

// A filter graph owns its filters: their contexts stay plain pointers.
struct AVFilterGraphDeleter
{
    void operator()(AVFilterGraph *graph) const { avfilter_graph_free(&graph); }
};
using AVFilterGraphPtr = std::unique_ptr<AVFilterGraph, AVFilterGraphDeleter>;

struct AVAudioFifoDeleter
{
    void operator()(AVAudioFifo *fifo) const { av_audio_fifo_free(fifo); }
};
using AVAudioFifoPtr = std::unique_ptr<AVAudioFifo, AVAudioFifoDeleter>;

struct AVBSFContextDeleter
{
    void operator()(AVBSFContext *context) const { av_bsf_free(&context); }
};
using AVBSFContextPtr = std::unique_ptr<AVBSFContext, AVBSFContextDeleter>;

struct AVCodecParametersDeleter
{
    void operator()(AVCodecParameters *parameters) const { avcodec_parameters_free(&parameters); }
};
using AVCodecParametersPtr = std::unique_ptr<AVCodecParameters, AVCodecParametersDeleter>;

class AVDictionaryGuard
{
public:
    AVDictionaryGuard() = default;
    // Two guards holding the same dictionary would free it twice.
    AVDictionaryGuard(const AVDictionaryGuard &) = delete;
    AVDictionaryGuard &operator=(const AVDictionaryGuard &) = delete;
    ~AVDictionaryGuard() { av_dict_free(&m_dict); }
    // With flags 0 FFmpeg copies both strings, and a second set of the same key replaces the first
    // value.
    void set(const char *key, const char *value) { av_dict_set(&m_dict, key, value, 0); }
    // For calls that take an AVDictionary **: they may consume entries and store another pointer
    // here, and the destructor frees what is left.
    AVDictionary **address() { return &m_dict; }

private:
    AVDictionary *m_dict = nullptr;
};

inline std::string AvErrorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // An unknown code still gets a generic text, so the result needs no check.
    av_strerror(error, text, sizeof text);
    return text;
}

#endif // FFMPEGPTR_H
