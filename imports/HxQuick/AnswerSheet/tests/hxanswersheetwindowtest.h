#pragma once

// Finding the window's parts by object name, for the tests that drive it.
#include "hxanswersheettest.h"

#include <QQuickItem>
#include <QSet>

namespace hxtest {

// Delegates of repeaters and views are items of the scene, not QObject
// children of the page, so the search walks both trees.
inline QList<QObject *> descendants(QObject *root)
{
    QList<QObject *> result;
    QList<QObject *> pending {root};
    QSet<QObject *> seen;
    while (!pending.isEmpty()) {
        QObject *object = pending.takeFirst();
        if (!object || seen.contains(object))
            continue;
        seen.insert(object);
        result << object;
        pending << object->children();
        if (auto *item = qobject_cast<QQuickItem *>(object)) {
            for (QQuickItem *child : item->childItems())
                pending << child;
        }
    }
    return result;
}

inline QObject *findIn(QObject *root, const QString &name)
{
    for (QObject *object : descendants(root)) {
        if (object->objectName() == name)
            return object;
    }
    return nullptr;
}

} // namespace hxtest
