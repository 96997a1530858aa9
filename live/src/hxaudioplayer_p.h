#pragma once

#include "hxaudioplayer.h"
#include "hxmediaplayer_p.h"

#include <memory>

class HxAudioPlayerPrivate : public HxMediaPlayerPrivate
{
    Q_DECLARE_PUBLIC(HxAudioPlayer)

public:
    HxAudioPlayerPrivate();
    ~HxAudioPlayerPrivate() override;

    // PCM of the SDK's audio file; runs on the SDK's read thread.
    static int audioCallback(void *handle, const short *pcm, int count, long long pts, void *user);

    HX_HANDLE rawHandle() const { return handle.get(); }

    // Held exactly while the player is active and started; dropping the last
    // reference stops and releases the SDK handle.
    std::shared_ptr<void> handle;
    int pollTimer = 0;
};
