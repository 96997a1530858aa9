// Every export given a null handle, a handle of another family or a released
// one: -1 from those with a result, nothing from the others, and values
// handed back stay as they were.
#include "mediasdk.h"

#include <QtTest>

#include <functional>
#include <vector>

// C linkage keeps the name unmangled, so it can be defined in a C source; headerWorksFromC()
// expects it to return 0.
extern "C" int hx_c_header_calls(void);

namespace {

// One export with its other arguments already filled in, so that only the handle varies. The name
// labels the data row and the failure message.
struct Call
{
    const char *name;
    std::function<int(HX_HANDLE)> call;
};

// The exports that belong to one create function. Only those with a result are listed in calls,
// because the table-driven tests compare it with -1; exports returning nothing are called by hand
// in the tests for null and foreign handles. The name is more than a label: "Push" is looked up by
// strcmp() to choose the foreign handle and its release.
struct Family
{
    const char *name;
    HX_HANDLE (*create)();
    void (*release)(HX_HANDLE);
    std::vector<Call> calls;
};

short pcm[8] = {};
// One 16x16 picture in 4:2:0: 256 bytes of luma and 128 of chroma. The size matches the one passed
// along with it, so the capture call gets a complete picture.
char frame[16 * 16 * 3 / 2] = {};

// The effect filter's release returns an int, which does not fit the release pointer of Family;
// this wrapper drops the result.
void releaseEffect(HX_HANDLE h)
{
    HX_ReleaseVideoEffectFilter(h);
}

// The table is built on first use and stays the same afterwards, so the indices that the _data
// functions put into their rows still point to the same entries when the tests look them up. An
// export added here is covered by both the refused-handle and the stale-handle test without
// further code.
const std::vector<Family> &families()
{
    static const std::vector<Family> table = {
        {"Push",
         HX_CreatePush,
         HX_ReleasePush,
         {
             {"HX_SetCALLBACK_PUSH",
              [](HX_HANDLE h) {
                  return HX_SetCALLBACK_PUSH(h, nullptr, nullptr, nullptr, nullptr, nullptr);
              }},
             {"HX_SetAudioPitch_PUSH", [](HX_HANDLE h) { return HX_SetAudioPitch_PUSH(h, 1, 0, 0); }},
             {"HX_InitPush",
              [](HX_HANDLE h) {
                  // The loopback address keeps the call on this machine even if it got past the
                  // handle check.
                  return HX_InitPush(h, nullptr, nullptr, "rtmp://127.0.0.1/live/x", false, 100);
              }},
             {"HX_UnInitPush", [](HX_HANDLE h) { return HX_UnInitPush(h); }},
             {"HX_StartCapture", [](HX_HANDLE h) { return HX_StartCapture(h); }},
             {"HX_StopCapture", [](HX_HANDLE h) { return HX_StopCapture(h); }},
             {"HX_StartRender", [](HX_HANDLE h) { return HX_StartRender(h, nullptr); }},
             {"HX_StopRender", [](HX_HANDLE h) { return HX_StopRender(h); }},
             {"HX_StartEncode", [](HX_HANDLE h) { return HX_StartEncode(h); }},
             {"HX_StopEncode", [](HX_HANDLE h) { return HX_StopEncode(h); }},
             {"HX_StartPush", [](HX_HANDLE h) { return HX_StartPush(h); }},
             {"HX_StopPush", [](HX_HANDLE h) { return HX_StopPush(h); }},
             {"HX_ReStartPush", [](HX_HANDLE h) { return HX_ReStartPush(h); }},
             {"HX_StartLocalRecord",
              [](HX_HANDLE h) { return HX_StartLocalRecord(h, "/tmp", "x", nullptr); }},
             {"HX_StopLocalRecord", [](HX_HANDLE h) { return HX_StopLocalRecord(h, true); }},
             {"HX_AddCaptureData_Yuv",
              [](HX_HANDLE h) { return HX_AddCaptureData_Yuv(h, frame, 16, 16, 0); }},
             {"HX_AddCaptureData_Pcm", [](HX_HANDLE h) { return HX_AddCaptureData_Pcm(h, pcm, 8, 0); }},
         }},
        {"Pull",
         HX_CreatePull,
         HX_ReleasePull,
         {
             {"HX_SetCALLBACK_PULL",
              [](HX_HANDLE h) { return HX_SetCALLBACK_PULL(h, nullptr, nullptr, nullptr); }},
             {"HX_InitPull",
              [](HX_HANDLE h) { return HX_InitPull(h, "rtmp://127.0.0.1/live/x", nullptr, true, 100); }},
             {"HX_StartPull", [](HX_HANDLE h) { return HX_StartPull(h); }},
             {"HX_StopPull", [](HX_HANDLE h) { return HX_StopPull(h); }},
             {"HX_ReStartPull", [](HX_HANDLE h) { return HX_ReStartPull(h); }},
             {"HX_SetAudioVolume_PULL", [](HX_HANDLE h) { return HX_SetAudioVolume_PULL(h, 50); }},
             {"HX_GetAudioVolume_PULL",
              [](HX_HANDLE h) {
                  // The getter needs a variable to hand its value back in. Only the result counts
                  // here; other tests check that a refused getter leaves the value as it was.
                  int v = 0;
                  return HX_GetAudioVolume_PULL(h, v);
              }},
         }},
        {"Live player",
         HX_CreatePullEx,
         HX_ReleasePullEx,
         {
             {"HX_SetCALLBACK_PULL_Ex",
              [](HX_HANDLE h) { return HX_SetCALLBACK_PULL_Ex(h, nullptr, nullptr, nullptr); }},
             {"HX_SetPullVideoParam", [](HX_HANDLE h) { return HX_SetPullVideoParam(h, nullptr); }},
             {"HX_InitPullEx", [](HX_HANDLE h) { return HX_InitPullEx(h, "rtmp://127.0.0.1/live/x", 100); }},
             {"HX_UnInitPullEx", [](HX_HANDLE h) { return HX_UnInitPullEx(h); }},
             {"HX_StartPullEx", [](HX_HANDLE h) { return HX_StartPullEx(h, false, nullptr); }},
             {"HX_StopPullEx", [](HX_HANDLE h) { return HX_StopPullEx(h); }},
             {"HX_PullSetAudioVolume", [](HX_HANDLE h) { return HX_PullSetAudioVolume(h, 50); }},
             {"HX_PullGetAudioVolume",
              [](HX_HANDLE h) {
                  int v = 0;
                  return HX_PullGetAudioVolume(h, v);
              }},
         }},
        {"File player",
         HX_CreateLocalPlayer,
         HX_ReleaseLocalPlayer,
         {
             {"HX_SetLocalPlayerCallBack",
              [](HX_HANDLE h) { return HX_SetLocalPlayerCallBack(h, nullptr, nullptr, nullptr); }},
             {"HX_SetLocalPlayerVideoParam",
              [](HX_HANDLE h) { return HX_SetLocalPlayerVideoParam(h, nullptr); }},
             {"HX_InitLocalPlayer", [](HX_HANDLE h) { return HX_InitLocalPlayer(h, "/tmp/x.mp4"); }},
             {"HX_UnInitLocalPlayer", [](HX_HANDLE h) { return HX_UnInitLocalPlayer(h); }},
             {"HX_StartLocalPlayer", [](HX_HANDLE h) { return HX_StartLocalPlayer(h, false, nullptr); }},
             {"HX_StopLocalPlayer", [](HX_HANDLE h) { return HX_StopLocalPlayer(h); }},
             {"HX_PauseLocalPlayer", [](HX_HANDLE h) { return HX_PauseLocalPlayer(h); }},
             {"HX_ResumeLocalPlayer", [](HX_HANDLE h) { return HX_ResumeLocalPlayer(h); }},
             {"HX_LocalPlayerSeekPlayTime", [](HX_HANDLE h) { return HX_LocalPlayerSeekPlayTime(h, 1.0f); }},
             {"HX_LocalPlayerSetAudioVolume",
              [](HX_HANDLE h) { return HX_LocalPlayerSetAudioVolume(h, 50); }},
             {"HX_LocalPlayerGetAudioVolume",
              [](HX_HANDLE h) {
                  int v = 0;
                  return HX_LocalPlayerGetAudioVolume(h, v);
              }},
             {"HX_GetPlayFileTotalTime",
              [](HX_HANDLE h) {
                  float s = 0;
                  return HX_GetPlayFileTotalTime(h, s);
              }},
             {"HX_GetPlayProgress",
              [](HX_HANDLE h) {
                  float s = 0;
                  return HX_GetPlayProgress(h, s);
              }},
         }},
        {"Audio file",
         HX_CreateAudioFile,
         HX_ReleaseAudioFile,
         {
             {"HX_SetCALLBACK_AUDIOFILE",
              [](HX_HANDLE h) { return HX_SetCALLBACK_AUDIOFILE(h, nullptr, nullptr); }},
             {"HX_InitAudioFile", [](HX_HANDLE h) { return HX_InitAudioFile(h, "/tmp/x.wav", false); }},
             {"HX_StartAudioFile", [](HX_HANDLE h) { return HX_StartAudioFile(h); }},
             {"HX_PauseAudioFile", [](HX_HANDLE h) { return HX_PauseAudioFile(h); }},
             {"HX_ResumeAudioFile", [](HX_HANDLE h) { return HX_ResumeAudioFile(h); }},
             {"HX_StopAudioFile", [](HX_HANDLE h) { return HX_StopAudioFile(h); }},
             {"HX_SeekTime", [](HX_HANDLE h) { return HX_SeekTime(h, 1.0f); }},
             {"HX_GetCurTime",
              [](HX_HANDLE h) {
                  float s = 0;
                  return HX_GetCurTime(h, s);
              }},
             {"HX_GetTotalTime",
              [](HX_HANDLE h) {
                  float s = 0;
                  return HX_GetTotalTime(h, s);
              }},
             {"HX_SetAudioFileVolume", [](HX_HANDLE h) { return HX_SetAudioFileVolume(h, 50); }},
             {"HX_GetAudioFileVolume",
              [](HX_HANDLE h) {
                  int v = 0;
                  return HX_GetAudioFileVolume(h, v);
              }},
         }},
        {"Mixer",
         HX_CreateAudioMix,
         HX_ReleaseAudioMix,
         {
             {"HX_SetCALLBACK_AUDIOMIX",
              [](HX_HANDLE h) { return HX_SetCALLBACK_AUDIOMIX(h, nullptr, nullptr); }},
             {"HX_InitAudioMix", [](HX_HANDLE h) { return HX_InitAudioMix(h); }},
             {"HX_StartAudioMix", [](HX_HANDLE h) { return HX_StartAudioMix(h); }},
             {"HX_StopAudioMix", [](HX_HANDLE h) { return HX_StopAudioMix(h); }},
             {"HX_AddAudioMixData", [](HX_HANDLE h) { return HX_AddAudioMixData(h, pcm, 8, 0, 0); }},
             {"HX_SetAudioMixVolume slot", [](HX_HANDLE h) { return HX_SetAudioMixVolume(h, 0, 50); }},
             {"HX_SetAudioMixVolume master", [](HX_HANDLE h) { return HX_SetAudioMixVolume(h, 50); }},
             {"HX_GetAudioMixVolume",
              [](HX_HANDLE h) {
                  int v = 0;
                  return HX_GetAudioMixVolume(h, v);
              }},
         }},
        {"Divider",
         HX_CreateAudioDivide,
         HX_ReleaseAudioDivide,
         {
             {"HX_SetCALLBACK_AUDIODIVIDE",
              [](HX_HANDLE h) { return HX_SetCALLBACK_AUDIODIVIDE(h, nullptr, nullptr); }},
             {"HX_InitAudioDivide", [](HX_HANDLE h) { return HX_InitAudioDivide(h); }},
             {"HX_StartAudioDivide", [](HX_HANDLE h) { return HX_StartAudioDivide(h); }},
             {"HX_StopAudioDivide", [](HX_HANDLE h) { return HX_StopAudioDivide(h); }},
             {"HX_AddDivideData", [](HX_HANDLE h) { return HX_AddDivideData(h, pcm, 8, 0); }},
         }},
        {"Audio capture",
         HX_CreateAudioCapture,
         HX_ReleaseAudioCapture,
         {
             {"HX_SetCALLBACK_AUDIOCAPTURE",
              [](HX_HANDLE h) { return HX_SetCALLBACK_AUDIOCAPTURE(h, nullptr, nullptr); }},
             {"HX_InitAudioCapture",
              [](HX_HANDLE h) { return HX_InitAudioCapture(h, "default", 44100, 1, 3); }},
             {"HX_StartAudioCapture", [](HX_HANDLE h) { return HX_StartAudioCapture(h); }},
             {"HX_StopAudioCapture", [](HX_HANDLE h) { return HX_StopAudioCapture(h); }},
             {"HX_SetAudioPitch", [](HX_HANDLE h) { return HX_SetAudioPitch(h, 1, 0, 0); }},
             {"HX_SetAudioVolume", [](HX_HANDLE h) { return HX_SetAudioVolume(h, 50); }},
             {"HX_GetAudioVolume",
              [](HX_HANDLE h) {
                  int v = 0;
                  return HX_GetAudioVolume(h, v);
              }},
         }},
        {"Video effect filter",
         HX_CreateVideoEffectFilter,
         releaseEffect,
         {
             {"HX_SetVideoEffectParam", [](HX_HANDLE h) { return HX_SetVideoEffectParam(h, 50, 50, 25); }},
             {"HX_InitVideoEffectFilter",
              [](HX_HANDLE h) { return HX_InitVideoEffectFilter(h, 16, 16, 25); }},
             {"HX_AjustVideoEffect",
              [](HX_HANDLE h) {
                  // Room for a whole output picture of 384 bytes, the same size as the input.
                  unsigned char out[16 * 16 * 3 / 2];
                  return HX_AjustVideoEffect(h, reinterpret_cast<unsigned char *>(frame), 16, 16, out);
              }},
             {"HX_UnInitVideoEffectFilter", [](HX_HANDLE h) { return HX_UnInitVideoEffectFilter(h); }},
         }},
    };
    return table;
}

} // namespace

// QtTest runs the private slots in the order they are declared and takes a slot ending in _data as
// the source of rows for the slot it is named after. The tests share no handles: each creates what
// it needs, so one can be run alone.
class TestMediaSdkApi : public QObject
{
    Q_OBJECT

private slots:
    void refusedHandleGivesMinusOne_data();
    void refusedHandleGivesMinusOne();
    void nullHandleWithoutResult();
    void foreignHandleWithoutResult();
    void familiesThatShareAHandle();
    void staleHandleReachesNoLaterObject_data();
    void staleHandleReachesNoLaterObject();
    void headerWorksFromC();
};

// A handle of another family: a push handle, or a divider's for the push
// calls (no family shares a handle with either).
enum class Refused { Null, Foreign, Released };

// Gives a handle that the family's calls must refuse. Only the Foreign kind sets the foreign
// argument, and the caller then owns that live object and has to release it; the other kinds leave
// it alone, so it should be null on entry.
HX_HANDLE makeRefusedHandle(Refused kind, const Family &family, HX_HANDLE &foreign)
{
    switch (kind) {
    case Refused::Null:
        return nullptr;
    case Refused::Foreign:
        // A push handle would be valid for the push family itself, so that family gets a divider's
        // instead.
        foreign = strcmp(family.name, "Push") == 0 ? HX_CreateAudioDivide() : HX_CreatePush();
        return foreign;
    case Refused::Released: {
        // The handle is dead before the test sees it, and this path creates no further object, so
        // no newer one of the family is alive when the call is made. The stale-handle test covers
        // the case where one is.
        HX_HANDLE h = family.create();
        family.release(h);
        return h;
    }
    }
    // Not reached for the three kinds above; a function with a result needs a return after the
    // switch.
    return nullptr;
}

void TestMediaSdkApi::refusedHandleGivesMinusOne_data()
{
    // The values streamed into a row must follow the order and type of these columns, and QFETCH
    // finds them by name. The kind travels as an int and is cast back in the test, which spares
    // registering the enum with Qt's meta-type system.
    QTest::addColumn<int>("familyIndex");
    QTest::addColumn<int>("callIndex");
    QTest::addColumn<int>("kind");
    const std::vector<Family> &table = families();
    const std::pair<Refused, const char *> kinds[]
        = {{Refused::Null, "null"}, {Refused::Foreign, "other family"}, {Refused::Released, "released"}};
    // Each call gets one row per kind, so the 17 push calls make 51 rows. A row's name joins the
    // kind and the export, as in "released HX_StopPush", which is why the two overloads of
    // HX_SetAudioMixVolume carry different suffixes in the table.
    for (const auto &kind : kinds) {
        for (size_t f = 0; f < table.size(); ++f) {
            for (size_t c = 0; c < table[f].calls.size(); ++c)
                QTest::addRow("%s %s", kind.second, table[f].calls[c].name)
                    << int(f) << int(c) << int(kind.first);
        }
    }
}

void TestMediaSdkApi::refusedHandleGivesMinusOne()
{
    QFETCH(int, familyIndex);
    QFETCH(int, callIndex);
    QFETCH(int, kind);
    const Family &family = families()[familyIndex];
    HX_HANDLE foreign = nullptr;
    HX_HANDLE h = makeRefusedHandle(Refused(kind), family, foreign);
    // One call per row, on a handle made for that row alone, so the result cannot depend on what
    // another call did to the object before.
    QCOMPARE(family.calls[callIndex].call(h), -1);
    // The release has to mirror the choice in makeRefusedHandle(): a divider was made for the push
    // family, a push handle for all others. As the tests below show, a release from the wrong
    // family would leave the object alive.
    if (foreign && strcmp(family.name, "Push") == 0)
        HX_ReleaseAudioDivide(foreign);
    else if (foreign)
        HX_ReleasePush(foreign);
}

void TestMediaSdkApi::nullHandleWithoutResult()
{
    // Release and setters return at once; getters leave their value.
    HX_ReleasePush(nullptr);
    // These exports return nothing to compare, so the test for them is that the process gets
    // through the list. The arguments are ordinary values, which leaves the null handle as the
    // only odd input.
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
    // This release does have a result, and it is 0 even for a null handle, unlike the -1 of the
    // calls in the table.
    QCOMPARE(HX_ReleaseVideoEffectFilter(nullptr), 0);

    // Start values other than 0 and -1 make a write visible: a getter that stored a default or an
    // error code would change the 7.
    int rate = 7;
    HX_GetSendFrameRate(nullptr, rate);
    QCOMPARE(rate, 7);
    long long bytes = 9;
    HX_GetSendTotalBytes(nullptr, bytes);
    QCOMPARE(bytes, 9ll);
}

void TestMediaSdkApi::foreignHandleWithoutResult()
{
    // Another family's release leaves the handle alive, its setters do not
    // touch it and its getters leave their value.
    HX_HANDLE divide = HX_CreateAudioDivide();
    HX_HANDLE push = HX_CreatePush();
    // The push handle goes through the release of every other family, the divider's included, and
    // must survive them all. The divider then takes the opposite way through the push release.
    for (const Family &family : families()) {
        if (strcmp(family.name, "Push") != 0)
            family.release(push);
    }
    HX_ReleasePush(divide);
    HX_SetVideoCapPara(divide, 640, 360, 15);
    HX_SetLocalPlayerSpeed(push, 3);
    HX_SetAudioPitchEnable(push, true);
    int rate = 7;
    HX_GetSendFrameRate(divide, rate);
    QCOMPARE(rate, 7);
    QCOMPARE(HX_ReleaseVideoEffectFilter(push), 0);

    // A result of 0 shows that each handle still reaches its own object after all the foreign
    // calls. Both calls are made on objects that were never started, so 0 is also what they give
    // in that state.
    QCOMPARE(HX_StopPush(push), 0);
    QCOMPARE(HX_InitAudioDivide(divide), 0);
    HX_ReleasePush(push);
    HX_ReleaseAudioDivide(divide);
    // The counterpart to the checks above: after the right release the same calls give -1, so the
    // 0 before did come from a live object.
    QCOMPARE(HX_StopPush(push), -1);
    QCOMPARE(HX_InitAudioDivide(divide), -1);
}

void TestMediaSdkApi::familiesThatShareAHandle()
{
    // An audio capture handle is also a mixer handle, and the other way round.
    HX_HANDLE capture = HX_CreateAudioCapture();
    // The mixer calls are made on the capture handle before its own family releases it. Pairs like
    // this are why the foreign handle of the table-driven test is a push or divider handle: one
    // from a sharing family would be accepted and not give -1.
    QCOMPARE(HX_InitAudioMix(capture), 0);
    QCOMPARE(HX_SetAudioMixVolume(capture, 40), 0);
    HX_ReleaseAudioCapture(capture);
    HX_HANDLE mix = HX_CreateAudioMix();
    QCOMPARE(HX_SetCALLBACK_AUDIOCAPTURE(mix, nullptr, nullptr), 0);
    HX_ReleaseAudioMix(mix);

    // A file player takes the live player's calls; a live player is refused
    // by the calls only a file player has.
    HX_HANDLE file = HX_CreateLocalPlayer();
    HX_HANDLE live = HX_CreatePullEx();
    QCOMPARE(HX_PullSetAudioVolume(file, 40), 0);
    QCOMPARE(HX_LocalPlayerSetAudioVolume(live, 40), 0);
    // Sharing has a limit: the volume call just above was accepted for this live player, but
    // pausing belongs to file players only.
    QCOMPARE(HX_PauseLocalPlayer(live), -1);
    float seconds = 3;
    QCOMPARE(HX_GetPlayProgress(live, seconds), -1);
    // A refused getter must leave the caller's value alone as well as return -1.
    QCOMPARE(seconds, 3.0f);
    // The releases are crossed on purpose: the live player's release ends the file player and the
    // other way round. The two calls after them give -1 only if both objects are really gone.
    HX_ReleasePullEx(file);
    HX_ReleaseLocalPlayer(live);
    QCOMPARE(HX_PullSetAudioVolume(file, 40), -1);
    QCOMPARE(HX_PullSetAudioVolume(live, 40), -1);
}

void TestMediaSdkApi::staleHandleReachesNoLaterObject_data()
{
    QTest::addColumn<int>("familyIndex");
    const std::vector<Family> &table = families();
    // One row per family, as the loop over its calls is inside the test.
    for (size_t f = 0; f < table.size(); ++f)
        QTest::addRow("%s", table[f].name) << int(f);
}

// The memory of a released object comes back for the next one of its size:
// a caller that kept the released handle must still be refused, not reach
// the later object.
void TestMediaSdkApi::staleHandleReachesNoLaterObject()
{
    QFETCH(int, familyIndex);
    const Family &family = families()[familyIndex];
    std::vector<HX_HANDLE> released;
    // Each round checks a new object against all the handles released so far: none in the first
    // round, seven in the eighth, 28 checks in all. For the push family with its 17 calls that
    // makes 476 refused calls.
    for (int round = 0; round < 8; ++round) {
        HX_HANDLE h = family.create();
        QVERIFY(h);
        for (HX_HANDLE stale : released) {
            // A handle value must not come back even when the memory does; if it did, a caller
            // holding the old one could not be told from the new owner.
            QVERIFY(stale != h);
            // These calls run while h is alive. After its release they would be refused anyway and
            // would not show whether a stale handle can reach a later object.
            for (const Call &call : family.calls)
                QVERIFY2(call.call(stale) == -1, call.name);
        }
        // The handle joins the list only once its object is gone, since everything in the list is
        // expected to give -1.
        family.release(h);
        released.push_back(h);
    }
}

void TestMediaSdkApi::headerWorksFromC()
{
    QCOMPARE(hx_c_header_calls(), 0);
}

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc output
// is included below because the class with Q_OBJECT is declared in this source and not in a
// header.
QTEST_GUILESS_MAIN(TestMediaSdkApi)
#include "tst_mediasdk_api.moc"
