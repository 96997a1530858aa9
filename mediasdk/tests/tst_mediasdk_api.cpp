// Every export given a null handle: -1 from those with a result, nothing
// from the others, and values handed back stay as they were.
#include "mediasdk.h"

#include <QtTest>

#include <functional>
#include <vector>

extern "C" int hx_c_header_calls(void);

namespace {

struct Call
{
    const char *name;
    std::function<int()> call;
};

short pcm[8] = {};
char frame[16 * 16 * 3 / 2] = {};

const std::vector<Call> &nullHandleCalls()
{
    static const std::vector<Call> calls = {
        // Push session.
        {"HX_SetCALLBACK_PUSH",
         [] { return HX_SetCALLBACK_PUSH(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }},
        {"HX_SetAudioPitch_PUSH", [] { return HX_SetAudioPitch_PUSH(nullptr, 1, 0, 0); }},
        {"HX_InitPush",
         [] { return HX_InitPush(nullptr, nullptr, nullptr, "rtmp://127.0.0.1/live/x", false, 100); }},
        {"HX_UnInitPush", [] { return HX_UnInitPush(nullptr); }},
        {"HX_StartCapture", [] { return HX_StartCapture(nullptr); }},
        {"HX_StopCapture", [] { return HX_StopCapture(nullptr); }},
        {"HX_StartRender", [] { return HX_StartRender(nullptr, nullptr); }},
        {"HX_StopRender", [] { return HX_StopRender(nullptr); }},
        {"HX_StartEncode", [] { return HX_StartEncode(nullptr); }},
        {"HX_StopEncode", [] { return HX_StopEncode(nullptr); }},
        {"HX_StartPush", [] { return HX_StartPush(nullptr); }},
        {"HX_StopPush", [] { return HX_StopPush(nullptr); }},
        {"HX_ReStartPush", [] { return HX_ReStartPush(nullptr); }},
        {"HX_StartLocalRecord", [] { return HX_StartLocalRecord(nullptr, "/tmp", "x", nullptr); }},
        {"HX_StopLocalRecord", [] { return HX_StopLocalRecord(nullptr, true); }},
        {"HX_AddCaptureData_Yuv", [] { return HX_AddCaptureData_Yuv(nullptr, frame, 16, 16, 0); }},
        {"HX_AddCaptureData_Pcm", [] { return HX_AddCaptureData_Pcm(nullptr, pcm, 8, 0); }},
        // Pull.
        {"HX_SetCALLBACK_PULL", [] { return HX_SetCALLBACK_PULL(nullptr, nullptr, nullptr, nullptr); }},
        {"HX_InitPull", [] { return HX_InitPull(nullptr, "rtmp://127.0.0.1/live/x", nullptr, true, 100); }},
        {"HX_StartPull", [] { return HX_StartPull(nullptr); }},
        {"HX_StopPull", [] { return HX_StopPull(nullptr); }},
        {"HX_ReStartPull", [] { return HX_ReStartPull(nullptr); }},
        {"HX_SetAudioVolume_PULL", [] { return HX_SetAudioVolume_PULL(nullptr, 50); }},
        {"HX_GetAudioVolume_PULL",
         [] {
             int v = 0;
             return HX_GetAudioVolume_PULL(nullptr, v);
         }},
        // Live player.
        {"HX_SetCALLBACK_PULL_Ex", [] { return HX_SetCALLBACK_PULL_Ex(nullptr, nullptr, nullptr, nullptr); }},
        {"HX_SetPullVideoParam", [] { return HX_SetPullVideoParam(nullptr, nullptr); }},
        {"HX_InitPullEx", [] { return HX_InitPullEx(nullptr, "rtmp://127.0.0.1/live/x", 100); }},
        {"HX_UnInitPullEx", [] { return HX_UnInitPullEx(nullptr); }},
        {"HX_StartPullEx", [] { return HX_StartPullEx(nullptr, false, nullptr); }},
        {"HX_StopPullEx", [] { return HX_StopPullEx(nullptr); }},
        {"HX_PullSetAudioVolume", [] { return HX_PullSetAudioVolume(nullptr, 50); }},
        {"HX_PullGetAudioVolume",
         [] {
             int v = 0;
             return HX_PullGetAudioVolume(nullptr, v);
         }},
        // File player.
        {"HX_SetLocalPlayerCallBack",
         [] { return HX_SetLocalPlayerCallBack(nullptr, nullptr, nullptr, nullptr); }},
        {"HX_SetLocalPlayerVideoParam", [] { return HX_SetLocalPlayerVideoParam(nullptr, nullptr); }},
        {"HX_InitLocalPlayer", [] { return HX_InitLocalPlayer(nullptr, "/tmp/x.mp4"); }},
        {"HX_UnInitLocalPlayer", [] { return HX_UnInitLocalPlayer(nullptr); }},
        {"HX_StartLocalPlayer", [] { return HX_StartLocalPlayer(nullptr, false, nullptr); }},
        {"HX_StopLocalPlayer", [] { return HX_StopLocalPlayer(nullptr); }},
        {"HX_PauseLocalPlayer", [] { return HX_PauseLocalPlayer(nullptr); }},
        {"HX_ResumeLocalPlayer", [] { return HX_ResumeLocalPlayer(nullptr); }},
        {"HX_LocalPlayerSeekPlayTime", [] { return HX_LocalPlayerSeekPlayTime(nullptr, 1.0f); }},
        {"HX_LocalPlayerSetAudioVolume", [] { return HX_LocalPlayerSetAudioVolume(nullptr, 50); }},
        {"HX_LocalPlayerGetAudioVolume",
         [] {
             int v = 0;
             return HX_LocalPlayerGetAudioVolume(nullptr, v);
         }},
        {"HX_GetPlayFileTotalTime",
         [] {
             float s = 0;
             return HX_GetPlayFileTotalTime(nullptr, s);
         }},
        {"HX_GetPlayProgress",
         [] {
             float s = 0;
             return HX_GetPlayProgress(nullptr, s);
         }},
        // Audio file.
        {"HX_SetCALLBACK_AUDIOFILE", [] { return HX_SetCALLBACK_AUDIOFILE(nullptr, nullptr, nullptr); }},
        {"HX_InitAudioFile", [] { return HX_InitAudioFile(nullptr, "/tmp/x.wav", false); }},
        {"HX_StartAudioFile", [] { return HX_StartAudioFile(nullptr); }},
        {"HX_PauseAudioFile", [] { return HX_PauseAudioFile(nullptr); }},
        {"HX_ResumeAudioFile", [] { return HX_ResumeAudioFile(nullptr); }},
        {"HX_StopAudioFile", [] { return HX_StopAudioFile(nullptr); }},
        {"HX_SeekTime", [] { return HX_SeekTime(nullptr, 1.0f); }},
        {"HX_GetCurTime",
         [] {
             float s = 0;
             return HX_GetCurTime(nullptr, s);
         }},
        {"HX_GetTotalTime",
         [] {
             float s = 0;
             return HX_GetTotalTime(nullptr, s);
         }},
        {"HX_SetAudioFileVolume", [] { return HX_SetAudioFileVolume(nullptr, 50); }},
        {"HX_GetAudioFileVolume",
         [] {
             int v = 0;
             return HX_GetAudioFileVolume(nullptr, v);
         }},
        // Mixer.
        {"HX_SetCALLBACK_AUDIOMIX", [] { return HX_SetCALLBACK_AUDIOMIX(nullptr, nullptr, nullptr); }},
        {"HX_InitAudioMix", [] { return HX_InitAudioMix(nullptr); }},
        {"HX_StartAudioMix", [] { return HX_StartAudioMix(nullptr); }},
        {"HX_StopAudioMix", [] { return HX_StopAudioMix(nullptr); }},
        {"HX_AddAudioMixData", [] { return HX_AddAudioMixData(nullptr, pcm, 8, 0, 0); }},
        {"HX_SetAudioMixVolume slot", [] { return HX_SetAudioMixVolume(nullptr, 0, 50); }},
        {"HX_SetAudioMixVolume master", [] { return HX_SetAudioMixVolume(nullptr, 50); }},
        {"HX_GetAudioMixVolume",
         [] {
             int v = 0;
             return HX_GetAudioMixVolume(nullptr, v);
         }},
        // Divider.
        {"HX_SetCALLBACK_AUDIODIVIDE", [] { return HX_SetCALLBACK_AUDIODIVIDE(nullptr, nullptr, nullptr); }},
        {"HX_InitAudioDivide", [] { return HX_InitAudioDivide(nullptr); }},
        {"HX_StartAudioDivide", [] { return HX_StartAudioDivide(nullptr); }},
        {"HX_StopAudioDivide", [] { return HX_StopAudioDivide(nullptr); }},
        {"HX_AddDivideData", [] { return HX_AddDivideData(nullptr, pcm, 8, 0); }},
        // Audio capture.
        {"HX_SetCALLBACK_AUDIOCAPTURE",
         [] { return HX_SetCALLBACK_AUDIOCAPTURE(nullptr, nullptr, nullptr); }},
        {"HX_InitAudioCapture", [] { return HX_InitAudioCapture(nullptr, "default", 44100, 1, 3); }},
        {"HX_StartAudioCapture", [] { return HX_StartAudioCapture(nullptr); }},
        {"HX_StopAudioCapture", [] { return HX_StopAudioCapture(nullptr); }},
        {"HX_SetAudioPitch", [] { return HX_SetAudioPitch(nullptr, 1, 0, 0); }},
        {"HX_SetAudioVolume", [] { return HX_SetAudioVolume(nullptr, 50); }},
        {"HX_GetAudioVolume",
         [] {
             int v = 0;
             return HX_GetAudioVolume(nullptr, v);
         }},
        // Video effect filter.
        {"HX_SetVideoEffectParam", [] { return HX_SetVideoEffectParam(nullptr, 50, 50, 25); }},
        {"HX_InitVideoEffectFilter", [] { return HX_InitVideoEffectFilter(nullptr, 16, 16, 25); }},
        {"HX_AjustVideoEffect",
         [] {
             unsigned char out[16 * 16 * 3 / 2];
             return HX_AjustVideoEffect(nullptr, reinterpret_cast<unsigned char *>(frame), 16, 16, out);
         }},
        {"HX_UnInitVideoEffectFilter", [] { return HX_UnInitVideoEffectFilter(nullptr); }},
    };
    return calls;
}

} // namespace

class TestMediaSdkApi : public QObject
{
    Q_OBJECT

private slots:
    void nullHandleGivesMinusOne_data();
    void nullHandleGivesMinusOne();
    void nullHandleWithoutResult();
    void headerWorksFromC();
};

void TestMediaSdkApi::nullHandleGivesMinusOne_data()
{
    QTest::addColumn<int>("index");
    const std::vector<Call> &calls = nullHandleCalls();
    for (size_t i = 0; i < calls.size(); ++i)
        QTest::newRow(calls[i].name) << int(i);
}

void TestMediaSdkApi::nullHandleGivesMinusOne()
{
    QFETCH(int, index);
    QCOMPARE(nullHandleCalls()[index].call(), -1);
}

void TestMediaSdkApi::nullHandleWithoutResult()
{
    // Release and setters return at once; getters leave their value.
    HX_ReleasePush(nullptr);
    HX_SetVideoEncodeType(nullptr, VIDEO_ENCODE_AUTO);
    HX_SetAudioEnPara(nullptr, 64000);
    HX_SetVideoEnPara(nullptr, 300000);
    HX_SetAudioCapPara(nullptr, 44100);
    HX_SetVideoCapPara(nullptr, 640, 360, 15);
    HX_SetDeskTopPara(nullptr, 0, 0, 640, 360, 15);
    HX_SetAudioANSEnable_PUSH(nullptr, true);
    HX_SetAudioPitchEnable_PUSH(nullptr, true);
    HX_ReleasePull(nullptr);
    HX_ReleasePullEx(nullptr);
    HX_ReleaseLocalPlayer(nullptr);
    HX_SetLocalPlayerSpeed(nullptr, 3);
    HX_ReleaseAudioFile(nullptr);
    HX_ReleaseAudioMix(nullptr);
    HX_ReleaseAudioDivide(nullptr);
    HX_ReleaseAudioCapture(nullptr);
    HX_SetAudioPitchEnable(nullptr, true);
    QCOMPARE(HX_ReleaseVideoEffectFilter(nullptr), 0);

    int rate = 7;
    HX_GetSendFrameRate(nullptr, rate);
    QCOMPARE(rate, 7);
    long long bytes = 9;
    HX_GetSendTotalBytes(nullptr, bytes);
    QCOMPARE(bytes, 9ll);
}

void TestMediaSdkApi::headerWorksFromC()
{
    QCOMPARE(hx_c_header_calls(), 0);
}

QTEST_GUILESS_MAIN(TestMediaSdkApi)
#include "tst_mediasdk_api.moc"
