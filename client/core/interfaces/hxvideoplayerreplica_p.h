/*
 * Carries only the back pointer to the replica that owns it.
 */
#pragma once

#include "hxvideoplayerreplica.h"

class HxVideoPlayerReplicaPrivate
{
public:
    explicit HxVideoPlayerReplicaPrivate(HxVideoPlayerReplica *q)
        : q_ptr(q)
    {
    }

    HxVideoPlayerReplica *const q_ptr;
};
