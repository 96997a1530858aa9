/*
 * Opens a capture device through FFmpeg, prepares the decoder of its first stream and decides
 * after a failed read whether to go on. A capturer opens the input, passes it to the decoder step,
 * then reads it itself and brings read errors to CaptureReadFailed. The caller's stop flag ties
 * these together: it interrupts the opening and the reads and turns their errors into a quiet end.
 */
#include "ccaptureinput.h"

#include "ffmpegptr.h"
#include "hxcapturedevices.h"
#include "sdkclock.h"
#include "sdklog.h"

#include <SDL_timer.h>

#include <cstdio>

AVInputContextPtr OpenCaptureInput(const HxCaptureInput &device, const std::atomic<int> &stop)
{
    const AVInputFormat *format = av_find_input_format(device.format.c_str());
    if (!format)
        return nullptr;
    AVDictionaryGuard options;
    for (const auto &option : device.options)
        options.set(option.first.c_str(), option.second.c_str());
    // Allocated by hand so that the interrupt callback is in place before the opening, which may
    // already block.
    AVFormatContext *input = avformat_alloc_context();
    if (!input)
        return nullptr;
    input->interrupt_callback.callback
        = [](void *flag) { return *static_cast<const std::atomic<int> *>(flag) == 1 ? 1 : 0; };
    // The context keeps this address for later reads, so the flag must outlive the returned input.
    input->interrupt_callback.opaque = const_cast<std::atomic<int> *>(&stop);
    // On failure avformat_open_input frees the context it was given.
    if (avformat_open_input(&input, device.url.c_str(), format, options.address()) < 0)
        return nullptr;
    return AVInputContextPtr(input);
}

namespace {
void print(const char *line)
{
    if (line)
        std::fputs(line, stdout);
}
} // namespace

AVCodecContextPtr OpenCaptureDecoder(AVFormatContext *input, AVMediaType type,
                                     const CaptureDecoderMessages &messages)
{
    if (avformat_find_stream_info(input, nullptr) < 0) {
        print(messages.noStreamInfo);
        return nullptr;
    }
    if (input->nb_streams < 1 || input->streams[0]->codecpar->codec_type != type) {
        print(messages.wrongStream);
        return nullptr;
    }
    const AVCodecParameters *parameters = input->streams[0]->codecpar;
    const AVCodec *codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) {
        print(messages.noCodec);
        return nullptr;
    }
    AVCodecContextPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), parameters) < 0
        || avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        print(messages.notOpened);
        return nullptr;
    }
    return decoder;
}

bool CaptureReadFailed(int error, int64_t &failingSince, const std::atomic<int> &stop, int failureMs,
                       const char *what, const std::function<void()> &failure)
{
    // An interrupted read is a requested stop, so no failure is reported.
    if (error == AVERROR_EXIT || stop == 1)
        return false;
    const int64_t now = int64_t(GetCurrentTimeMs());
    // Zero means no run of failures; the caller sets it back after a good read. With failureMs
    // 1000, a run begun at 5000 is reported by the first failure at 6000 or later.
    if (failingSince == 0)
        failingSince = now;
    if (error == AVERROR_EOF || now - failingSince >= failureMs) {
        WriteLog(LOGLEVEL_ERRORR, "%s read failed: %s", what, AvErrorText(error).c_str());
        if (failure)
            failure();
        return false;
    }
    SDL_Delay(error == AVERROR(EAGAIN) ? 1 : 10);
    return true;
}
