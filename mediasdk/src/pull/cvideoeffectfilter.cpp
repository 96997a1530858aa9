/*
 * Applies brightness, contrast and saturation to one I420 picture at a time by running it through
 * a small FFmpeg graph: buffer source, eq, buffer sink. SetParams only stores the wanted values;
 * Adjust compares them with the applied ones and rebuilds the graph before filtering when they, or
 * the picture size, have changed. Init puts the values back to the defaults, so SetParams has to
 * follow it to have an effect. When eq cannot be set up or gives no picture, Adjust still returns
 * 0 and leaves the output buffer unwritten.
 */
#include "cvideoeffectfilter.h"

#include "ffmpegptr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
}

CVideoEffectFilter::~CVideoEffectFilter() = default;

// Cheap to call often: the graph is rebuilt at most once, by the next Adjust, however many times
// the values change in between.
void CVideoEffectFilter::SetParams(float brightness, float contrast, float saturation)
{
    m_brightness = brightness;
    m_contrast = contrast;
    m_saturation = saturation;
}

void CVideoEffectFilter::Describe(float brightness, float contrast, float saturation, char *text, int size)
{
    // For example 75, 75, 50 become brightness 0.5, contrast 2.0 and saturation 2.0, while a
    // saturation of 100 becomes 4.0 and is cut to 3.0 below.
    float b = static_cast<float>((brightness - 50.0) / 50.0);
    float c = static_cast<float>((contrast - 50.0) / 25.0 + 1.0);
    float s = static_cast<float>(saturation / 25.0);
    // Past eq's own limits the graph would not build and the picture would
    // stay as it is: the nearest value eq takes is used instead.
    b = std::clamp(b, -1.f, 1.f);
    c = std::clamp(c, -1000.f, 1000.f);
    s = std::clamp(s, 0.f, 3.f);
    std::snprintf(text, size, "eq=brightness=%f:contrast=%f:saturation=%f", b, c, s);
}

void CVideoEffectFilter::freeGraph()
{
    m_graph.reset();
    // Both filter contexts belong to the graph and are freed with it, so the pointers must not
    // outlive it.
    m_source = nullptr;
    m_sink = nullptr;
}

int CVideoEffectFilter::Init(int width, int height, int rate)
{
    m_width = width;
    m_height = height;
    m_rate = rate;
    // Wanted and applied values are set together, so the first Adjust sees no change and uses the
    // graph built here.
    m_brightness = m_appliedBrightness = DefaultBrightness;
    m_contrast = m_appliedContrast = DefaultContrast;
    m_saturation = m_appliedSaturation = DefaultSaturation;
    return build();
}

void CVideoEffectFilter::UnInit()
{
    freeGraph();
}

// Returns -1 only when the graph cannot be allocated; a later failure returns 0 with m_graph
// empty, which callers have to check.
int CVideoEffectFilter::build()
{
    freeGraph();
    m_graph.reset(avfilter_graph_alloc());
    if (!m_graph)
        return -1;
    char args[256];
    // A rate below 1 would give the source no valid time base.
    std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d", m_width, m_height,
                  AV_PIX_FMT_YUV420P, 1, std::max(m_rate, 1) * 1000);
    bool ok = avfilter_graph_create_filter(&m_source, avfilter_get_by_name("buffer"), "in", args, nullptr,
                                           m_graph.get())
            >= 0
        && avfilter_graph_create_filter(&m_sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                        m_graph.get())
            >= 0;
    if (ok) {
        // The sink accepts nothing but YUV420P, because Adjust copies exactly three planes with
        // halved chroma from the result.
        const AVPixelFormat formats[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_NONE};
        ok = av_opt_set_int_list(m_sink, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN) >= 0;
    }
    AVFilterInOut *outputs = avfilter_inout_alloc();
    AVFilterInOut *inputs = avfilter_inout_alloc();
    if (ok && outputs && inputs) {
        // The names are seen from the parsed text: the source's open output feeds eq's unlabelled
        // input, known as "in" by default, and eq's output goes to the sink as "out".
        outputs->name = av_strdup("in");
        outputs->filter_ctx = m_source;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = m_sink;
        char description[256];
        Describe(m_appliedBrightness, m_appliedContrast, m_appliedSaturation, description,
                 sizeof description);
        ok = avfilter_graph_parse_ptr(m_graph.get(), description, &inputs, &outputs, nullptr) >= 0
            && avfilter_graph_config(m_graph.get(), nullptr) >= 0;
    }
    // Parsing takes what it links out of these lists and updates both pointers, so this frees
    // whatever is left, also after a failure.
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    // A graph that did not build stays away: frames then pass untouched.
    if (!ok)
        freeGraph();
    return 0;
}

int CVideoEffectFilter::Adjust(const uint8_t *in, int width, int height, uint8_t *out)
{
    if (!in || !out || width < 2 || height < 2)
        return -1;
    const bool changed = m_brightness != m_appliedBrightness || m_contrast != m_appliedContrast
        || m_saturation != m_appliedSaturation;
    // An empty graph also leads here, so after a failed build each further call tries again.
    if (changed || width != m_width || height != m_height || !m_graph) {
        m_appliedBrightness = m_brightness;
        m_appliedContrast = m_contrast;
        m_appliedSaturation = m_saturation;
        // The frames tell the size: a graph for another size would read
        // them wrongly.
        m_width = width;
        m_height = height;
        if (build() != 0)
            return 0;
    }
    if (!m_graph)
        return 0;
    AVFramePtr frame(av_frame_alloc());
    AVFramePtr filtered(av_frame_alloc());
    if (!frame || !filtered)
        return 0;
    const int chromaWidth = width / 2;
    const int chromaHeight = height / 2;
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    frame->data[0] = const_cast<uint8_t *>(in);
    // The planes lie back to back without padding: at 640x360, U starts at byte 230400 and V at
    // 288000, 345600 bytes in all.
    frame->data[1] = frame->data[0] + width * height;
    frame->data[2] = frame->data[1] + chromaWidth * chromaHeight;
    frame->linesize[0] = width;
    frame->linesize[1] = chromaWidth;
    frame->linesize[2] = chromaWidth;
    frame->pts = 0;
    // The frame points at the caller's memory without a counted buffer, so the source takes a copy
    // of the pixels and the input is not written to.
    if (av_buffersrc_add_frame_flags(m_source, frame.get(), AV_BUFFERSRC_FLAG_KEEP_REF) < 0)
        return 0;
    if (av_buffersink_get_frame(m_sink, filtered.get()) < 0)
        return 0;
    // Row by row: the filtered planes' rows are padded to their line sizes.
    uint8_t *planes[3] = {out, out + width * height, out + width * height + chromaWidth * chromaHeight};
    for (int y = 0; y < height; ++y)
        std::memcpy(planes[0] + y * width, filtered->data[0] + y * filtered->linesize[0], width);
    for (int p = 1; p < 3; ++p)
        for (int y = 0; y < chromaHeight; ++y)
            std::memcpy(planes[p] + y * chromaWidth, filtered->data[p] + y * filtered->linesize[p],
                        chromaWidth);
    return 0;
}
