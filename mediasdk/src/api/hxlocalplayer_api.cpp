// The file player family (LocalPlayer): the handle is the player object;
// the calls it shares with the live player forward to that family's.
#include "mediasdk.h"

#include "cfileplayer.h"

#include <new>

namespace {
// Null for a null handle or a live player's handle.
CFilePlayer *filePlayer(HX_HANDLE h)
{
    // Both kinds of player are looked up as CPlayerBase, so the lookup alone cannot tell them
    // apart. The dynamic_cast does, and it passes a null pointer through as null.
    return dynamic_cast<CFilePlayer *>(HandleObject<CPlayerBase>(h));
}
} // namespace

HX_HANDLE HX_CreateLocalPlayer(void)
{
    CPlayerBase *created = new (std::nothrow) CFilePlayer;
    return created ? created->handle() : nullptr;
}

void HX_ReleaseLocalPlayer(HX_HANDLE h)
{
    HX_ReleasePullEx(h);
}

int HX_SetLocalPlayerCallBack(HX_HANDLE h, HX_CALLBACK_VIDEO video, HX_CALLBACK_AUDIO audio, void *user)
{
    return HX_SetCALLBACK_PULL_Ex(h, video, audio, user);
}

int HX_SetLocalPlayerVideoParam(HX_HANDLE h, void *window)
{
    return HX_SetPullVideoParam(h, window);
}

// A file needs no time-out from the caller, so 0 is passed on. A null path is refused with -1 in
// HX_InitPullEx.
int HX_InitLocalPlayer(HX_HANDLE h, const char *path)
{
    return HX_InitPullEx(h, path, 0);
}

int HX_UnInitLocalPlayer(HX_HANDLE h)
{
    return HX_UnInitPullEx(h);
}

// Goes to CFilePlayer's own Start, not through HX_StartPullEx, so a live player's handle gets -1
// here although HX_StopLocalPlayer accepts it.
int HX_StartLocalPlayer(HX_HANDLE h, bool muteLocalOutput, const char *audioDevice)
{
    CFilePlayer *player = filePlayer(h);
    return player ? player->Start(muteLocalOutput, audioDevice) : -1;
}

int HX_StopLocalPlayer(HX_HANDLE h)
{
    return HX_StopPullEx(h);
}

int HX_PauseLocalPlayer(HX_HANDLE h)
{
    CFilePlayer *player = filePlayer(h);
    return player ? player->Pause() : -1;
}

int HX_ResumeLocalPlayer(HX_HANDLE h)
{
    CFilePlayer *player = filePlayer(h);
    return player ? player->Resume() : -1;
}

int HX_LocalPlayerSeekPlayTime(HX_HANDLE h, float seconds)
{
    CFilePlayer *player = filePlayer(h);
    return player ? player->SeekTo(seconds) : -1;
}

// Only 1 to 5 are passed on. A call with 0 or 6 does nothing, so the earlier speed stays, and the
// caller is not told.
void HX_SetLocalPlayerSpeed(HX_HANDLE h, int speed)
{
    CFilePlayer *player = filePlayer(h);
    if (player && speed >= 1 && speed <= 5)
        player->SetSpeed(speed);
}

int HX_LocalPlayerSetAudioVolume(HX_HANDLE h, int volume)
{
    return HX_PullSetAudioVolume(h, volume);
}

int HX_LocalPlayerGetAudioVolume(HX_HANDLE h, int &volume)
{
    return HX_PullGetAudioVolume(h, volume);
}

// Asks the base class, so a live player's handle is answered too, unlike in HX_GetPlayProgress,
// which needs a file player.
int HX_GetPlayFileTotalTime(HX_HANDLE h, float &seconds)
{
    CPlayerBase *player = HandleObject<CPlayerBase>(h);
    if (!player)
        return -1;
    seconds = static_cast<float>(player->DurationSeconds());
    return 0;
}

// On -1 seconds keeps the value the caller gave it.
int HX_GetPlayProgress(HX_HANDLE h, float &seconds)
{
    CFilePlayer *player = filePlayer(h);
    if (!player)
        return -1;
    seconds = static_cast<float>(player->Progress());
    return 0;
}
