/*
 * The media SDK's whole interface: plain functions over opaque handles.
 *
 * Every object family (push session, pull, live player, file player, audio
 * file, audio mixer, PCM divider, audio capture, video effect filter) is an
 * HX_HANDLE made by the family's create function and freed by its release
 * function. Functions that return int give 0 on success and -1 on failure,
 * and -1 for a null handle; functions without a result return at once for a
 * null handle. No function throws.
 *
 * Calling order: HX_InitSDK once, then HX_SetCALLBACK_INFO/HX_SetCALLBACK_LOG;
 * per handle create, set parameters and callbacks, init, start, feed, stop,
 * (uninit,) release; HX_UnInitSDK after the last release.
 *
 * Callbacks run on SDK threads, never on the caller's thread; a callback must
 * not stop or release its own handle.
 *
 * The header is plain C. C++ callers see the values handed back as
 * references, C callers as pointers to the same objects (the symbols are the
 * same); the master-volume overload of HX_SetAudioMixVolume exists for C++
 * only.
 */
#ifndef MEDIASDK_H
#define MEDIASDK_H

#include "mediasdk_export.h"

#ifdef __cplusplus
#define HX_OUT(type) type &
#else
#include <stdbool.h>
#define HX_OUT(type) type *
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* An opaque handle: the caller keeps it and passes it back. It names one
 * object and is never given to another, also after its release, so a
 * released handle is refused like a null one. It is not an address. */
typedef void *HX_HANDLE;

/* Object type of an info event: the family of the handle that posted it. */
typedef enum OBJ_TYPE_SDK {
    OBJ_TYPE_PUSH = 1,
    OBJ_TYPE_PULL = 2,
    OBJ_TYPE_AUDIOFILE = 3,
    OBJ_TYPE_PLAYER = 4, /* file player, and the live player's end of stream */
    OBJ_TYPE_VIDEOCAPTURE = 5,
    OBJ_TYPE_AUDIOCAPTURE = 6,
    OBJ_TYPE_PULLEX = 7 /* live player byte rate */
} OBJ_TYPE_SDK;

typedef enum INFO_TYPE_SDK {
    INFO_TYPE_STATE = 1, /* state change or measurement */
    INFO_TYPE_ERROR = 3
} INFO_TYPE_SDK;

/* Log levels are bit values; "log.conf" names them INF, DEBUGG, ERRORR. */
typedef enum LOGLEVEL { LOGLEVEL_INF = 1, LOGLEVEL_DEBUGG = 2, LOGLEVEL_ERRORR = 4 } LOGLEVEL;

typedef enum VideoEncodeType {
    VIDEO_ENCODE_AUTO = 0, /* the first H.264 encoder that opens */
    VIDEO_ENCODE_NVENC = 1, /* "h264_nvenc" */
    VIDEO_ENCODE_QSV = 2, /* "h264_qsv" */
    VIDEO_ENCODE_AMF = 3, /* "h264_amf" */
    VIDEO_ENCODE_SOFTWARE = 4 /* the build's default H.264 encoder */
} VideoEncodeType;

/* Codes of the info events of a push session (object type 1, info type 3). */
enum {
    HX_PUSH_SEND_VIDEO_DATA_ERROR = 1,
    HX_PUSH_SEND_AUDIO_DATA_ERROR = 2,
    HX_PUSH_SEND_NO_VIDEO_DATA_ERROR = 3,
    HX_PUSH_SEND_NO_AUDIO_DATA_ERROR = 4
};

/* object: the handle that posted; user: that handle's user pointer. */
typedef int (*HX_CALLBACK_INFO)(void *object, OBJ_TYPE_SDK objType, INFO_TYPE_SDK infoType, int code,
                                void *user);
/* object is always null; text ends in a line feed. */
typedef int (*HX_CALLBACK_LOG)(void *object, LOGLEVEL level, char *text, void *user);
/* frame: packed I420 of width*height*3/2 bytes (Y, then U, then V). */
typedef int (*HX_CALLBACK_VIDEO)(HX_HANDLE handle, const char *frame, int width, int height, long long ptsMs,
                                 void *user);
/* pcm: signed 16-bit interleaved; count: 16-bit values, all channels counted. */
typedef int (*HX_CALLBACK_AUDIO)(HX_HANDLE handle, const short *pcm, int count, long long ptsMs, void *user);
/* packet: an FFmpeg AVPacket owned by the SDK; streamIndex 0 video, 1 audio;
   flags bit 0: key frame. Copy what you keep. */
typedef int (*HX_CALLBACK_PACKET)(HX_HANDLE handle, void *packet, int size, long long ptsMs, int streamIndex,
                                  int flags, void *user);

/* ---- Process-wide ------------------------------------------------------ */

MEDIASDK_EXPORT void HX_InitSDK(void);
MEDIASDK_EXPORT void HX_UnInitSDK(void);
MEDIASDK_EXPORT int HX_SetCALLBACK_INFO(HX_CALLBACK_INFO callback, void *user);
MEDIASDK_EXPORT int HX_SetCALLBACK_LOG(HX_CALLBACK_LOG callback, void *user);
MEDIASDK_EXPORT int HX_GetCurrentTime(HX_OUT(long long) timeMs);
/* order 0: bytes B, G, R, A per pixel; order 1: R, G, B, A. */
MEDIASDK_EXPORT int HX_Rgb2Yuv420(const unsigned char *src, int width, int height, int order,
                                  unsigned char *dst, int dstWidth, int dstHeight, HX_OUT(int) outSize);
MEDIASDK_EXPORT int HX_SimpleCalculate_DB(short *samples, int count);
/* The capture devices as an XML document. size is the buffer's size in
   bytes: nothing is written past it, and a document that does not fit with
   its terminating zero is not written at all (-1, the buffer then holds an
   empty string). */
MEDIASDK_EXPORT int HX_GetAudioDev(char *buffer, int size);
MEDIASDK_EXPORT int HX_GetVideoDev(char *buffer, int size);
MEDIASDK_EXPORT int HX_GetVideoEncodeType(VideoEncodeType *types, HX_OUT(int) count);

/* ---- Push session ------------------------------------------------------ */

MEDIASDK_EXPORT HX_HANDLE HX_CreatePush(void);
MEDIASDK_EXPORT void HX_ReleasePush(HX_HANDLE h);
MEDIASDK_EXPORT void HX_SetVideoEncodeType(HX_HANDLE h, VideoEncodeType type);
MEDIASDK_EXPORT void HX_SetAudioEnPara(HX_HANDLE h, int bitsPerSecond);
MEDIASDK_EXPORT void HX_SetVideoEnPara(HX_HANDLE h, int bitsPerSecond);
MEDIASDK_EXPORT void HX_SetAudioCapPara(HX_HANDLE h, int sampleRate);
MEDIASDK_EXPORT void HX_SetVideoCapPara(HX_HANDLE h, int width, int height, int frameRate);
MEDIASDK_EXPORT void HX_SetDeskTopPara(HX_HANDLE h, int x, int y, int width, int height, int frameRate);
MEDIASDK_EXPORT int HX_SetCALLBACK_PUSH(HX_HANDLE h, HX_CALLBACK_VIDEO videoFrame, HX_CALLBACK_AUDIO pcm,
                                        HX_CALLBACK_PACKET videoPacket, HX_CALLBACK_PACKET audioPacket,
                                        void *user);
MEDIASDK_EXPORT void HX_SetAudioANSEnable_PUSH(HX_HANDLE h, bool enable);
MEDIASDK_EXPORT void HX_SetAudioPitchEnable_PUSH(HX_HANDLE h, bool enable);
MEDIASDK_EXPORT int HX_SetAudioPitch_PUSH(HX_HANDLE h, float tempo, float octaves, float semitones);
MEDIASDK_EXPORT int HX_InitPush(HX_HANDLE h, const char *videoDevice, const char *audioDevice,
                                const char *url, bool captureInside, int timeoutMs);
MEDIASDK_EXPORT int HX_UnInitPush(HX_HANDLE h);
MEDIASDK_EXPORT int HX_StartCapture(HX_HANDLE h);
MEDIASDK_EXPORT int HX_StopCapture(HX_HANDLE h);
MEDIASDK_EXPORT int HX_StartRender(HX_HANDLE h, void *window);
MEDIASDK_EXPORT int HX_StopRender(HX_HANDLE h);
MEDIASDK_EXPORT int HX_StartEncode(HX_HANDLE h);
MEDIASDK_EXPORT int HX_StopEncode(HX_HANDLE h);
MEDIASDK_EXPORT int HX_StartPush(HX_HANDLE h);
MEDIASDK_EXPORT int HX_StopPush(HX_HANDLE h);
MEDIASDK_EXPORT int HX_ReStartPush(HX_HANDLE h);
MEDIASDK_EXPORT int HX_StartLocalRecord(HX_HANDLE h, const char *folder, const char *name,
                                        const char *format);
MEDIASDK_EXPORT int HX_StopLocalRecord(HX_HANDLE h, bool flag);
MEDIASDK_EXPORT int HX_AddCaptureData_Yuv(HX_HANDLE h, const char *frame, int width, int height,
                                          long long ptsMs);
MEDIASDK_EXPORT int HX_AddCaptureData_Pcm(HX_HANDLE h, const short *pcm, int count, long long ptsMs);
MEDIASDK_EXPORT void HX_GetSendFrameRate(HX_HANDLE h, HX_OUT(int) frameRate);
MEDIASDK_EXPORT void HX_GetSendTotalBytes(HX_HANDLE h, HX_OUT(long long) bytes);

/* ---- Pull (old family) --------------------------------------------------- */

MEDIASDK_EXPORT HX_HANDLE HX_CreatePull(void);
MEDIASDK_EXPORT void HX_ReleasePull(HX_HANDLE h);
MEDIASDK_EXPORT int HX_SetCALLBACK_PULL(HX_HANDLE h, HX_CALLBACK_VIDEO video, HX_CALLBACK_AUDIO audio,
                                        void *user);
MEDIASDK_EXPORT int HX_InitPull(HX_HANDLE h, const char *url, void *window, bool withAudio, int timeoutMs);
MEDIASDK_EXPORT int HX_StartPull(HX_HANDLE h);
MEDIASDK_EXPORT int HX_StopPull(HX_HANDLE h);
MEDIASDK_EXPORT int HX_ReStartPull(HX_HANDLE h);
MEDIASDK_EXPORT int HX_SetAudioVolume_PULL(HX_HANDLE h, int volume);
MEDIASDK_EXPORT int HX_GetAudioVolume_PULL(HX_HANDLE h, HX_OUT(int) volume);

/* ---- Live player (PullEx) ------------------------------------------------ */

MEDIASDK_EXPORT HX_HANDLE HX_CreatePullEx(void);
MEDIASDK_EXPORT void HX_ReleasePullEx(HX_HANDLE h);
MEDIASDK_EXPORT int HX_SetCALLBACK_PULL_Ex(HX_HANDLE h, HX_CALLBACK_VIDEO video, HX_CALLBACK_AUDIO audio,
                                           void *user);
MEDIASDK_EXPORT int HX_SetPullVideoParam(HX_HANDLE h, void *window);
MEDIASDK_EXPORT int HX_InitPullEx(HX_HANDLE h, const char *url, int timeoutMs);
MEDIASDK_EXPORT int HX_UnInitPullEx(HX_HANDLE h);
MEDIASDK_EXPORT int HX_StartPullEx(HX_HANDLE h, bool muteLocalOutput, const char *audioDevice);
MEDIASDK_EXPORT int HX_StopPullEx(HX_HANDLE h);
MEDIASDK_EXPORT int HX_PullSetAudioVolume(HX_HANDLE h, int volume);
MEDIASDK_EXPORT int HX_PullGetAudioVolume(HX_HANDLE h, HX_OUT(int) volume);

/* ---- File player (LocalPlayer) ------------------------------------------- */

MEDIASDK_EXPORT HX_HANDLE HX_CreateLocalPlayer(void);
MEDIASDK_EXPORT void HX_ReleaseLocalPlayer(HX_HANDLE h);
MEDIASDK_EXPORT int HX_SetLocalPlayerCallBack(HX_HANDLE h, HX_CALLBACK_VIDEO video, HX_CALLBACK_AUDIO audio,
                                              void *user);
MEDIASDK_EXPORT int HX_SetLocalPlayerVideoParam(HX_HANDLE h, void *window);
MEDIASDK_EXPORT int HX_InitLocalPlayer(HX_HANDLE h, const char *path);
MEDIASDK_EXPORT int HX_UnInitLocalPlayer(HX_HANDLE h);
MEDIASDK_EXPORT int HX_StartLocalPlayer(HX_HANDLE h, bool muteLocalOutput, const char *audioDevice);
MEDIASDK_EXPORT int HX_StopLocalPlayer(HX_HANDLE h);
MEDIASDK_EXPORT int HX_PauseLocalPlayer(HX_HANDLE h);
MEDIASDK_EXPORT int HX_ResumeLocalPlayer(HX_HANDLE h);
MEDIASDK_EXPORT int HX_LocalPlayerSeekPlayTime(HX_HANDLE h, float seconds);
MEDIASDK_EXPORT void HX_SetLocalPlayerSpeed(HX_HANDLE h, int speed);
MEDIASDK_EXPORT int HX_LocalPlayerSetAudioVolume(HX_HANDLE h, int volume);
MEDIASDK_EXPORT int HX_LocalPlayerGetAudioVolume(HX_HANDLE h, HX_OUT(int) volume);
MEDIASDK_EXPORT int HX_GetPlayFileTotalTime(HX_HANDLE h, HX_OUT(float) seconds);
MEDIASDK_EXPORT int HX_GetPlayProgress(HX_HANDLE h, HX_OUT(float) seconds);

/* ---- Audio file ---------------------------------------------------------- */

MEDIASDK_EXPORT HX_HANDLE HX_CreateAudioFile(void);
MEDIASDK_EXPORT void HX_ReleaseAudioFile(HX_HANDLE h);
MEDIASDK_EXPORT int HX_SetCALLBACK_AUDIOFILE(HX_HANDLE h, HX_CALLBACK_AUDIO audio, void *user);
MEDIASDK_EXPORT int HX_InitAudioFile(HX_HANDLE h, const char *path, bool playAloud);
MEDIASDK_EXPORT int HX_StartAudioFile(HX_HANDLE h);
MEDIASDK_EXPORT int HX_PauseAudioFile(HX_HANDLE h);
MEDIASDK_EXPORT int HX_ResumeAudioFile(HX_HANDLE h);
MEDIASDK_EXPORT int HX_StopAudioFile(HX_HANDLE h);
MEDIASDK_EXPORT int HX_SeekTime(HX_HANDLE h, float seconds);
MEDIASDK_EXPORT int HX_GetCurTime(HX_HANDLE h, HX_OUT(float) seconds);
MEDIASDK_EXPORT int HX_GetTotalTime(HX_HANDLE h, HX_OUT(float) seconds);
MEDIASDK_EXPORT int HX_SetAudioFileVolume(HX_HANDLE h, int volume);
MEDIASDK_EXPORT int HX_GetAudioFileVolume(HX_HANDLE h, HX_OUT(int) volume);

/* ---- Audio mixer ----------------------------------------------------------- */

MEDIASDK_EXPORT HX_HANDLE HX_CreateAudioMix(void);
MEDIASDK_EXPORT void HX_ReleaseAudioMix(HX_HANDLE h);
MEDIASDK_EXPORT int HX_SetCALLBACK_AUDIOMIX(HX_HANDLE h, HX_CALLBACK_AUDIO audio, void *user);
MEDIASDK_EXPORT int HX_InitAudioMix(HX_HANDLE h);
MEDIASDK_EXPORT int HX_StartAudioMix(HX_HANDLE h);
MEDIASDK_EXPORT int HX_StopAudioMix(HX_HANDLE h);
MEDIASDK_EXPORT int HX_AddAudioMixData(HX_HANDLE h, const short *pcm, int count, long long ptsMs, int slot);
/* Volume of one source slot; C++ also has the master-volume overload below. */
MEDIASDK_EXPORT int HX_SetAudioMixVolume(HX_HANDLE h, int slot, int volume);
MEDIASDK_EXPORT int HX_GetAudioMixVolume(HX_HANDLE h, HX_OUT(int) volume);

/* ---- PCM divider ----------------------------------------------------------- */

MEDIASDK_EXPORT HX_HANDLE HX_CreateAudioDivide(void);
MEDIASDK_EXPORT void HX_ReleaseAudioDivide(HX_HANDLE h);
MEDIASDK_EXPORT int HX_SetCALLBACK_AUDIODIVIDE(HX_HANDLE h, HX_CALLBACK_AUDIO audio, void *user);
MEDIASDK_EXPORT int HX_InitAudioDivide(HX_HANDLE h);
MEDIASDK_EXPORT int HX_StartAudioDivide(HX_HANDLE h);
MEDIASDK_EXPORT int HX_StopAudioDivide(HX_HANDLE h);
MEDIASDK_EXPORT int HX_AddDivideData(HX_HANDLE h, const short *pcm, int count, long long ptsMs);

/* ---- Audio capture ---------------------------------------------------------- */

MEDIASDK_EXPORT HX_HANDLE HX_CreateAudioCapture(void);
MEDIASDK_EXPORT void HX_ReleaseAudioCapture(HX_HANDLE h);
MEDIASDK_EXPORT int HX_SetCALLBACK_AUDIOCAPTURE(HX_HANDLE h, HX_CALLBACK_AUDIO audio, void *user);
MEDIASDK_EXPORT int HX_InitAudioCapture(HX_HANDLE h, const char *device, int sampleRate, int sampleFormat,
                                        int channelLayout);
MEDIASDK_EXPORT int HX_StartAudioCapture(HX_HANDLE h);
MEDIASDK_EXPORT int HX_StopAudioCapture(HX_HANDLE h);
MEDIASDK_EXPORT void HX_SetAudioPitchEnable(HX_HANDLE h, bool enable);
MEDIASDK_EXPORT int HX_SetAudioPitch(HX_HANDLE h, float tempo, float octaves, float semitones);
MEDIASDK_EXPORT int HX_SetAudioVolume(HX_HANDLE h, int volume);
MEDIASDK_EXPORT int HX_GetAudioVolume(HX_HANDLE h, HX_OUT(int) volume);

/* ---- Video effect filter ---------------------------------------------------- */

MEDIASDK_EXPORT HX_HANDLE HX_CreateVideoEffectFilter(void);
MEDIASDK_EXPORT int HX_SetVideoEffectParam(HX_HANDLE h, float brightness, float contrast, float saturation);
MEDIASDK_EXPORT int HX_InitVideoEffectFilter(HX_HANDLE h, int width, int height, int rate);
MEDIASDK_EXPORT int HX_AjustVideoEffect(HX_HANDLE h, unsigned char *in, int width, int height,
                                        unsigned char *out);
MEDIASDK_EXPORT int HX_UnInitVideoEffectFilter(HX_HANDLE h);
MEDIASDK_EXPORT int HX_ReleaseVideoEffectFilter(HX_HANDLE h);

#ifdef __cplusplus
} /* extern "C" */

/* Master volume of the mixer: an overload, so C++ linkage. */
MEDIASDK_EXPORT int HX_SetAudioMixVolume(HX_HANDLE h, int volume);
#endif

#undef HX_OUT

#endif /* MEDIASDK_H */
