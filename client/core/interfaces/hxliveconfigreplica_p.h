/*
 * Gives the private part a fixed pointer to its replica, not owned.
 */
#pragma once

#include "hxliveconfigreplica.h"

class HxLiveConfigReplicaPrivate
{
public:
    explicit HxLiveConfigReplicaPrivate(HxLiveConfigReplica *q)
        : q_ptr(q)
    {
    }

    HxLiveConfigReplica *const q_ptr;
};
