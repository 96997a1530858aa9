/*
 * Adds a back pointer to the owning adaptor to the player state in HxPlayerState.
 */
#pragma once

#include "hxaudioplayeradaptor.h"
#include "hxplayerstate_p.h"

class HxAudioPlayerAdaptorPrivate : public HxPlayerState
{
public:
    explicit HxAudioPlayerAdaptorPrivate(HxAudioPlayerAdaptor *q)
        : q_ptr(q)
    {
    }

    virtual ~HxAudioPlayerAdaptorPrivate() = default;

    HxAudioPlayerAdaptor *const q_ptr;
};
