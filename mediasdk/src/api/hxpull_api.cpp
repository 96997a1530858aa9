// The old pull family: a handle record that holds the puller and the
// caller's callbacks.
#include "mediasdk.h"

#include "cstreampuller.h"

#include <new>

namespace {
struct PullHandle
{
    CStreamPuller *puller = nullptr;
    CStreamPuller::Owner owner;
};

PullHandle *record(HX_HANDLE h)
{
    return static_cast<PullHandle *>(h);
}

CStreamPuller *puller(HX_HANDLE h)
{
    return h ? record(h)->puller : nullptr;
}
} // namespace

HX_HANDLE HX_CreatePull(void)
{
    auto *created = new (std::nothrow) PullHandle;
    if (created)
        created->owner.handle = created;
    return created;
}

void HX_ReleasePull(HX_HANDLE h)
{
    if (!h)
        return;
    delete record(h)->puller; // stops first
    delete record(h);
}

int HX_SetCALLBACK_PULL(HX_HANDLE h, HX_CALLBACK_VIDEO video, HX_CALLBACK_AUDIO audio, void *user)
{
    if (!h)
        return -1;
    record(h)->owner.video = video;
    record(h)->owner.audio = audio;
    record(h)->owner.user = user;
    return 0;
}

int HX_InitPull(HX_HANDLE h, const char *url, void *window, bool withAudio, int timeoutMs)
{
    if (!h)
        return -1;
    if (!record(h)->puller) {
        record(h)->puller = new (std::nothrow) CStreamPuller(&record(h)->owner);
        if (!record(h)->puller)
            return -1;
    }
    return record(h)->puller->InitPullStream(url, window, withAudio, timeoutMs);
}

int HX_StartPull(HX_HANDLE h)
{
    CStreamPuller *p = puller(h);
    return p ? p->StartPullStream() : -1;
}

int HX_StopPull(HX_HANDLE h)
{
    CStreamPuller *p = puller(h);
    return p ? p->StopPullStream() : -1;
}

int HX_ReStartPull(HX_HANDLE h)
{
    CStreamPuller *p = puller(h);
    if (!p)
        return -1;
    p->StopPullStream();
    return p->StartPullStream();
}

int HX_SetAudioVolume_PULL(HX_HANDLE h, int volume)
{
    CStreamPuller *p = puller(h);
    if (!p)
        return -1;
    p->SetVolume(volume);
    return 0;
}

int HX_GetAudioVolume_PULL(HX_HANDLE h, int &volume)
{
    CStreamPuller *p = puller(h);
    if (!p)
        return -1;
    volume = p->Volume();
    return 0;
}
