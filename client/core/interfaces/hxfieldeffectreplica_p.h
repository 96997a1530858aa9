/*
 * Ties the effect replica's private object back to its owner.
 */
#pragma once

#include "hxfieldeffectreplica.h"

class HxFieldEffectReplicaPrivate
{
public:
    explicit HxFieldEffectReplicaPrivate(HxFieldEffectReplica *q)
        : q_ptr(q)
    {
    }

    HxFieldEffectReplica *const q_ptr;
};
