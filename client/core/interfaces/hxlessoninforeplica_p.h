/*
 * Holds only the back pointer to its replica, set at construction.
 */
#pragma once

#include "hxlessoninforeplica.h"

class HxLessonInfoReplicaPrivate
{
public:
    explicit HxLessonInfoReplicaPrivate(HxLessonInfoReplica *q)
        : q_ptr(q)
    {
    }

    HxLessonInfoReplica *const q_ptr;
};
