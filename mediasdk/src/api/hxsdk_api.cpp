// Process-wide functions of the SDK: start and stop, the info and log
// callbacks, the clock and the picture and level helpers.
#include "mediasdk.h"

#include "infocallback.h"
#include "sdkclock.h"
#include "sdklog.h"
#include "sdkutils.h"
#include "volumetable.h"

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace {
// FFmpeg's own messages are dropped: the SDK reports through its own log.
void silentFfmpegLog(void *, int, const char *, va_list) { }
} // namespace

void HX_InitSDK(void)
{
    // Formats and codecs register themselves in this FFmpeg; the network
    // layer and the devices still need a call. COM has no counterpart here.
    avformat_network_init();
    avdevice_register_all();
    BuildVolumeTable();
    av_log_set_callback(silentFfmpegLog);
    InfoCallBack::Create();
}

void HX_UnInitSDK(void)
{
    InfoCallBack::Destroy();
    CloseLogFile();
}

int HX_SetCALLBACK_INFO(HX_CALLBACK_INFO callback, void *user)
{
    InfoCallBack::SetCallback(callback, user);
    return 0;
}

int HX_SetCALLBACK_LOG(HX_CALLBACK_LOG callback, void *user)
{
    SetLogCallback(callback, user);
    return 0;
}

int HX_GetCurrentTime(long long &timeMs)
{
    timeMs = static_cast<long long>(GetCurrentTimeMs());
    return 0;
}

int HX_Rgb2Yuv420(const unsigned char *src, int width, int height, int order, unsigned char *dst,
                  int dstWidth, int dstHeight, int &outSize)
{
    return Rgb2Yuv420(src, width, height, order, dst, dstWidth, dstHeight, outSize);
}

int HX_SimpleCalculate_DB(short *samples, int count)
{
    return SimpleCalculateDb(samples, count);
}
