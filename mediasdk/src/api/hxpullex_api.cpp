// The live player family (PullEx) and the bodies it shares with the file
// player: the handle is the player object itself.
#include "mediasdk.h"

#include "cliveplayer.h"

#include <new>

namespace {
CPlayerBase *player(HX_HANDLE h)
{
    return static_cast<CPlayerBase *>(h);
}
} // namespace

HX_HANDLE HX_CreatePullEx(void)
{
    CPlayerBase *created = new (std::nothrow) CLivePlayer;
    return created;
}

void HX_ReleasePullEx(HX_HANDLE h)
{
    delete player(h);
}

int HX_SetCALLBACK_PULL_Ex(HX_HANDLE h, HX_CALLBACK_VIDEO video, HX_CALLBACK_AUDIO audio, void *user)
{
    if (!h)
        return -1;
    player(h)->SetCallbacks(video, audio, user);
    return 0;
}

int HX_SetPullVideoParam(HX_HANDLE h, void *window)
{
    if (!h)
        return -1;
    player(h)->SetWindow(window);
    return 0;
}

int HX_InitPullEx(HX_HANDLE h, const char *url, int timeoutMs)
{
    if (!h || !url)
        return -1;
    return player(h)->OpenMedia(url, timeoutMs);
}

int HX_UnInitPullEx(HX_HANDLE h)
{
    if (!h)
        return -1;
    return player(h)->CloseMedia();
}

int HX_StartPullEx(HX_HANDLE h, bool muteLocalOutput, const char *audioDevice)
{
    if (!h)
        return -1;
    return player(h)->StartPlayer(muteLocalOutput, audioDevice);
}

int HX_StopPullEx(HX_HANDLE h)
{
    if (!h)
        return -1;
    return player(h)->StopPlayer();
}

int HX_PullSetAudioVolume(HX_HANDLE h, int volume)
{
    if (!h)
        return -1;
    player(h)->SetVolume(volume);
    return 0;
}

int HX_PullGetAudioVolume(HX_HANDLE h, int &volume)
{
    if (!h)
        return -1;
    volume = player(h)->Volume();
    return 0;
}
