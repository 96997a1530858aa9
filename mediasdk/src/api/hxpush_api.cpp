// The push family: a thin shim over CPushSession that checks the handle.
#include "mediasdk.h"

#include "cpushsession.h"
#include "cstreampusher.h"

#include <new>

namespace {
// Null means the handle was refused. The exports that return int turn it into -1, while the void
// ones do nothing, so their callers get no sign of it.
CPushSession *session(HX_HANDLE h)
{
    return HandleObject<CPushSession>(h);
}
} // namespace

HX_HANDLE HX_CreatePush(void)
{
    auto *created = new (std::nothrow) CPushSession;
    return created ? created->handle() : nullptr;
}

void HX_ReleasePush(HX_HANDLE h)
{
    ReleaseHandle<CPushSession>(h);
}

void HX_SetVideoEncodeType(HX_HANDLE h, VideoEncodeType type)
{
    if (CPushSession *s = session(h))
        s->SetVideoEncodeType(type);
}

// The rate goes to the session as given; no range is checked at this layer, and the same holds for
// the other parameter setters here.
void HX_SetAudioEnPara(HX_HANDLE h, int bitsPerSecond)
{
    if (CPushSession *s = session(h))
        s->SetAudioEnPara(bitsPerSecond);
}

void HX_SetVideoEnPara(HX_HANDLE h, int bitsPerSecond)
{
    if (CPushSession *s = session(h))
        s->SetVideoEnPara(bitsPerSecond);
}

void HX_SetAudioCapPara(HX_HANDLE h, int sampleRate)
{
    if (CPushSession *s = session(h))
        s->SetAudioCapPara(sampleRate);
}

void HX_SetVideoCapPara(HX_HANDLE h, int width, int height, int frameRate)
{
    if (CPushSession *s = session(h))
        s->SetVideoCapPara(width, height, frameRate);
}

void HX_SetDeskTopPara(HX_HANDLE h, int x, int y, int width, int height, int frameRate)
{
    if (CPushSession *s = session(h))
        s->SetDeskTopPara(x, y, width, height, frameRate);
}

// One user pointer serves all four callbacks, and the whole set is handed over at once. To change
// one callback, pass the other three again as well.
int HX_SetCALLBACK_PUSH(HX_HANDLE h, HX_CALLBACK_VIDEO videoFrame, HX_CALLBACK_AUDIO pcm,
                        HX_CALLBACK_PACKET videoPacket, HX_CALLBACK_PACKET audioPacket, void *user)
{
    CPushSession *s = session(h);
    if (!s)
        return -1;
    s->SetCallbacks(videoFrame, pcm, videoPacket, audioPacket, user);
    return 0;
}

void HX_SetAudioANSEnable_PUSH(HX_HANDLE h, bool enable)
{
    if (CPushSession *s = session(h))
        s->SetNoiseSuppression(enable);
}

void HX_SetAudioPitchEnable_PUSH(HX_HANDLE h, bool enable)
{
    if (CPushSession *s = session(h))
        s->SetAudioPitchEnabled(enable);
}

int HX_SetAudioPitch_PUSH(HX_HANDLE h, float tempo, float octaves, float semitones)
{
    CPushSession *s = session(h);
    return s ? s->SetAudioPitch(tempo, octaves, semitones) : -1;
}

// The strings are passed on unchecked, null included, unlike in HX_InitPullEx, which refuses a
// null url itself. What they may hold is for InitPush to decide.
int HX_InitPush(HX_HANDLE h, const char *videoDevice, const char *audioDevice, const char *url,
                bool captureInside, int timeoutMs)
{
    CPushSession *s = session(h);
    return s ? s->InitPush(videoDevice, audioDevice, url, captureInside, timeoutMs) : -1;
}

int HX_UnInitPush(HX_HANDLE h)
{
    CPushSession *s = session(h);
    return s ? s->UnInitPush() : -1;
}

// Capture, render, encode and push each have their own start and stop. This layer enforces no
// order between them and simply returns what the session answers.
int HX_StartCapture(HX_HANDLE h)
{
    CPushSession *s = session(h);
    return s ? s->StartCapture() : -1;
}

int HX_StopCapture(HX_HANDLE h)
{
    CPushSession *s = session(h);
    return s ? s->StopCapture() : -1;
}

int HX_StartRender(HX_HANDLE h, void *window)
{
    CPushSession *s = session(h);
    return s ? s->StartRender(window) : -1;
}

int HX_StopRender(HX_HANDLE h)
{
    CPushSession *s = session(h);
    return s ? s->StopRender() : -1;
}

int HX_StartEncode(HX_HANDLE h)
{
    CPushSession *s = session(h);
    return s ? s->StartEncode() : -1;
}

int HX_StopEncode(HX_HANDLE h)
{
    CPushSession *s = session(h);
    return s ? s->StopEncode() : -1;
}

int HX_StartPush(HX_HANDLE h)
{
    CPushSession *s = session(h);
    return s ? s->StartPush() : -1;
}

int HX_StopPush(HX_HANDLE h)
{
    CPushSession *s = session(h);
    return s ? s->StopPush() : -1;
}

// Only the push is stopped and started; no capture, render or encode call is made here. The stop's
// result is ignored, so the answer tells only whether the start worked.
int HX_ReStartPush(HX_HANDLE h)
{
    CPushSession *s = session(h);
    if (!s)
        return -1;
    s->StopPush();
    return s->StartPush();
}

// The three strings are forwarded as they are, and -1 can mean a refused handle or a failure
// reported by the session.
int HX_StartLocalRecord(HX_HANDLE h, const char *folder, const char *name, const char *format)
{
    CPushSession *s = session(h);
    return s ? s->StartLocalRecord(folder, name, format) : -1;
}

int HX_StopLocalRecord(HX_HANDLE h, bool flag)
{
    CPushSession *s = session(h);
    return s ? s->StopLocalRecord(flag) : -1;
}

// No byte count comes with the frame, so the buffer must really hold a picture of width by height.
int HX_AddCaptureData_Yuv(HX_HANDLE h, const char *frame, int width, int height, long long ptsMs)
{
    CPushSession *s = session(h);
    return s ? s->AddVideo(frame, width, height, ptsMs) : -1;
}

// Here count gives the amount of data, and as with the frames the caller supplies the time stamp
// in ptsMs.
int HX_AddCaptureData_Pcm(HX_HANDLE h, const short *pcm, int count, long long ptsMs)
{
    CPushSession *s = session(h);
    return s ? s->AddAudio(pcm, count, ptsMs) : -1;
}

// With a refused handle frameRate is left unchanged and nothing is returned, so set it to a
// recognisable value before the call.
void HX_GetSendFrameRate(HX_HANDLE h, int &frameRate)
{
    if (CPushSession *s = session(h))
        frameRate = s->SendFrameRate();
}

// The figure is the session's SendBytesLastSecond, whatever the Total in the export's name
// suggests. Like the frame rate, it stays unwritten for a refused handle.
void HX_GetSendTotalBytes(HX_HANDLE h, long long &bytes)
{
    if (CPushSession *s = session(h))
        bytes = s->SendBytesLastSecond();
}

// Takes no handle, because the probe is a static call that needs no session. A null types array
// gives -1 and leaves count untouched.
int HX_GetVideoEncodeType(VideoEncodeType *types, int &count)
{
    if (!types)
        return -1;
    return CStreamPusher::ProbeEncoders(types, count);
}
