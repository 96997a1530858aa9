#pragma once

#include "hxkernelreplica.h"

#include <QPointer>
#include <QRemoteObjectNode>

class HxKernelReplicaPrivate
{
public:
    explicit HxKernelReplicaPrivate(HxKernelReplica *q)
        : q_ptr(q)
    {
    }

    static bool bootstrap(int flags, const QStringList &arguments);

    HxKernelReplica *const q_ptr;
    // The process's node, once the bootstrap has succeeded.
    QPointer<QRemoteObjectNode> node;
};
