// The push family: a thin shim over CPushSession that checks the handle.
#include "mediasdk.h"

#include "cpushsession.h"
#include "cstreampusher.h"

#include <new>

namespace {
CPushSession *session(HX_HANDLE h)
{
    return static_cast<CPushSession *>(h);
}
} // namespace

HX_HANDLE HX_CreatePush(void)
{
    return new (std::nothrow) CPushSession;
}

void HX_ReleasePush(HX_HANDLE h)
{
    delete session(h);
}

void HX_SetVideoEncodeType(HX_HANDLE h, VideoEncodeType type)
{
    if (h)
        session(h)->SetVideoEncodeType(type);
}

void HX_SetAudioEnPara(HX_HANDLE h, int bitsPerSecond)
{
    if (h)
        session(h)->SetAudioEnPara(bitsPerSecond);
}

void HX_SetVideoEnPara(HX_HANDLE h, int bitsPerSecond)
{
    if (h)
        session(h)->SetVideoEnPara(bitsPerSecond);
}

void HX_SetAudioCapPara(HX_HANDLE h, int sampleRate)
{
    if (h)
        session(h)->SetAudioCapPara(sampleRate);
}

void HX_SetVideoCapPara(HX_HANDLE h, int width, int height, int frameRate)
{
    if (h)
        session(h)->SetVideoCapPara(width, height, frameRate);
}

void HX_SetDeskTopPara(HX_HANDLE h, int x, int y, int width, int height, int frameRate)
{
    if (h)
        session(h)->SetDeskTopPara(x, y, width, height, frameRate);
}

int HX_SetCALLBACK_PUSH(HX_HANDLE h, HX_CALLBACK_VIDEO videoFrame, HX_CALLBACK_AUDIO pcm,
                        HX_CALLBACK_PACKET videoPacket, HX_CALLBACK_PACKET audioPacket, void *user)
{
    if (!h)
        return -1;
    session(h)->SetCallbacks(videoFrame, pcm, videoPacket, audioPacket, user);
    return 0;
}

void HX_SetAudioANSEnable_PUSH(HX_HANDLE h, bool enable)
{
    if (h)
        session(h)->SetNoiseSuppression(enable);
}

void HX_SetAudioPitchEnable_PUSH(HX_HANDLE h, bool enable)
{
    if (h)
        session(h)->SetAudioPitchEnabled(enable);
}

int HX_SetAudioPitch_PUSH(HX_HANDLE h, float tempo, float octaves, float semitones)
{
    return h ? session(h)->SetAudioPitch(tempo, octaves, semitones) : -1;
}

int HX_InitPush(HX_HANDLE h, const char *videoDevice, const char *audioDevice, const char *url,
                bool captureInside, int timeoutMs)
{
    return h ? session(h)->InitPush(videoDevice, audioDevice, url, captureInside, timeoutMs) : -1;
}

int HX_UnInitPush(HX_HANDLE h)
{
    return h ? session(h)->UnInitPush() : -1;
}

int HX_StartCapture(HX_HANDLE h)
{
    return h ? session(h)->StartCapture() : -1;
}

int HX_StopCapture(HX_HANDLE h)
{
    return h ? session(h)->StopCapture() : -1;
}

int HX_StartRender(HX_HANDLE h, void *window)
{
    return h ? session(h)->StartRender(window) : -1;
}

int HX_StopRender(HX_HANDLE h)
{
    return h ? session(h)->StopRender() : -1;
}

int HX_StartEncode(HX_HANDLE h)
{
    return h ? session(h)->StartEncode() : -1;
}

int HX_StopEncode(HX_HANDLE h)
{
    return h ? session(h)->StopEncode() : -1;
}

int HX_StartPush(HX_HANDLE h)
{
    return h ? session(h)->StartPush() : -1;
}

int HX_StopPush(HX_HANDLE h)
{
    return h ? session(h)->StopPush() : -1;
}

int HX_ReStartPush(HX_HANDLE h)
{
    if (!h)
        return -1;
    session(h)->StopPush();
    return session(h)->StartPush();
}

int HX_StartLocalRecord(HX_HANDLE h, const char *folder, const char *name, const char *format)
{
    return h ? session(h)->StartLocalRecord(folder, name, format) : -1;
}

int HX_StopLocalRecord(HX_HANDLE h, bool flag)
{
    return h ? session(h)->StopLocalRecord(flag) : -1;
}

int HX_AddCaptureData_Yuv(HX_HANDLE h, const char *frame, int width, int height, long long ptsMs)
{
    return h ? session(h)->AddVideo(frame, width, height, ptsMs) : -1;
}

int HX_AddCaptureData_Pcm(HX_HANDLE h, const short *pcm, int count, long long ptsMs)
{
    return h ? session(h)->AddAudio(pcm, count, ptsMs) : -1;
}

void HX_GetSendFrameRate(HX_HANDLE h, int &frameRate)
{
    if (h)
        frameRate = session(h)->SendFrameRate();
}

void HX_GetSendTotalBytes(HX_HANDLE h, long long &bytes)
{
    if (h)
        bytes = session(h)->SendBytesLastSecond();
}

int HX_GetVideoEncodeType(VideoEncodeType *types, int &count)
{
    if (!types)
        return -1;
    return CStreamPusher::ProbeEncoders(types, count);
}
