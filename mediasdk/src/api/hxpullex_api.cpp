// The live player family (PullEx) and the bodies it shares with the file
// player: the handle is the player object itself.
#include "mediasdk.h"

#include "cliveplayer.h"

#include <new>

namespace {
// Both players: the file player's handle takes these calls too.
CPlayerBase *player(HX_HANDLE h)
{
    return HandleObject<CPlayerBase>(h);
}
} // namespace

HX_HANDLE HX_CreatePullEx(void)
{
    // Typed as the base class to match the lookups, which ask for CPlayerBase for both players.
    CPlayerBase *created = new (std::nothrow) CLivePlayer;
    return created ? created->handle() : nullptr;
}

// File players end here too, through HX_ReleaseLocalPlayer, so the release must go by the base
// type.
void HX_ReleasePullEx(HX_HANDLE h)
{
    ReleaseHandle<CPlayerBase>(h);
}

int HX_SetCALLBACK_PULL_Ex(HX_HANDLE h, HX_CALLBACK_VIDEO video, HX_CALLBACK_AUDIO audio, void *user)
{
    CPlayerBase *p = player(h);
    if (!p)
        return -1;
    p->SetCallbacks(video, audio, user);
    return 0;
}

int HX_SetPullVideoParam(HX_HANDLE h, void *window)
{
    CPlayerBase *p = player(h);
    if (!p)
        return -1;
    p->SetWindow(window);
    return 0;
}

// A null url gets the same -1 as a refused handle and never reaches OpenMedia. HX_InitLocalPlayer
// comes through here with a file path as the url and 0 as the time-out.
int HX_InitPullEx(HX_HANDLE h, const char *url, int timeoutMs)
{
    CPlayerBase *p = player(h);
    if (!p || !url)
        return -1;
    return p->OpenMedia(url, timeoutMs);
}

int HX_UnInitPullEx(HX_HANDLE h)
{
    CPlayerBase *p = player(h);
    if (!p)
        return -1;
    return p->CloseMedia();
}

// Not used by HX_StartLocalPlayer, which calls the file player's Start directly; a change made
// here does not reach that path.
int HX_StartPullEx(HX_HANDLE h, bool muteLocalOutput, const char *audioDevice)
{
    CPlayerBase *p = player(h);
    if (!p)
        return -1;
    return p->StartPlayer(muteLocalOutput, audioDevice);
}

// Also the body of HX_StopLocalPlayer, so it must keep working for both players.
int HX_StopPullEx(HX_HANDLE h)
{
    CPlayerBase *p = player(h);
    if (!p)
        return -1;
    return p->StopPlayer();
}

int HX_PullSetAudioVolume(HX_HANDLE h, int volume)
{
    CPlayerBase *p = player(h);
    if (!p)
        return -1;
    p->SetVolume(volume);
    return 0;
}

// On -1 volume is not written, so the caller must not read it as the player's level.
int HX_PullGetAudioVolume(HX_HANDLE h, int &volume)
{
    CPlayerBase *p = player(h);
    if (!p)
        return -1;
    volume = p->Volume();
    return 0;
}
