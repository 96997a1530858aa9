#pragma once

#include "hxaudioplayer.h"
#include "hxfileplayer_p.h"

class HxAudioPlayerPrivate : public HxFilePlayerPrivate
{
    Q_DECLARE_PUBLIC(HxAudioPlayer)

public:
    HxAudioPlayerPrivate();
    ~HxAudioPlayerPrivate() override;

    // PCM of the SDK's audio file; runs on the SDK's read thread.
    static int audioCallback(void *handle, const short *pcm, int count, long long pts, void *user);
};
