/*
 * Ties the audio player replica's private object back to its owner.
 */
#pragma once

#include "hxaudioplayerreplica.h"

class HxAudioPlayerReplicaPrivate
{
public:
    explicit HxAudioPlayerReplicaPrivate(HxAudioPlayerReplica *q)
        : q_ptr(q)
    {
    }

    HxAudioPlayerReplica *const q_ptr;
};
