/*
 * Keeps one process-wide table that leads from number tokens to live media objects, so that a
 * pointer handed to the SDK can be turned back into its object or found to be stale. Adding,
 * removing and looking up all happen under one mutex. find() does not lock by itself: its caller
 * must hold the mutex already, as visit() and leadsTo() do.
 */
#include "hxmediaregistry_p.h"

#include "hxmediaobject.h"

#include <QCoreApplication>
#include <QHash>

#include <atomic>

namespace {

QHash<quintptr, HxMediaObject *> &objects()
{
    // Built on first use, whatever the order in which static objects are initialised.
    static QHash<quintptr, HxMediaObject *> table;
    return table;
}

// Starts at 1: a null user pointer means "no object" to the SDK and to us.
std::atomic<quintptr> nextToken {1};

} // namespace

std::mutex &HxMediaRegistry::mutex()
{
    static std::mutex lock;
    return lock;
}

HxMediaObject *HxMediaRegistry::find(void *token)
{
    return objects().value(reinterpret_cast<quintptr>(token), nullptr);
}

void *HxMediaRegistry::add(HxMediaObject *object)
{
    const quintptr token = nextToken.fetch_add(1);
    std::lock_guard<std::mutex> locker(mutex());
    objects().insert(token, object);
    return reinterpret_cast<void *>(token);
}

void HxMediaRegistry::remove(void *token)
{
    if (!token)
        return;
    std::lock_guard<std::mutex> locker(mutex());
    objects().remove(reinterpret_cast<quintptr>(token));
}

bool HxMediaRegistry::leadsTo(void *token, const HxMediaObject *object)
{
    std::lock_guard<std::mutex> locker(mutex());
    return object && find(token) == object;
}

bool HxMediaRegistry::postEvent(void *token, QEvent *event)
{
    // Without an application there is no event queue, so the event counts as not posted and is
    // deleted below. Posting under the lock keeps the object alive until the event is queued.
    const bool posted = QCoreApplication::instance() && visit(token, [event](HxMediaObject *object) {
                            // Qt drops events still queued for an object when it is destroyed.
                            QCoreApplication::postEvent(object, event);
                        });
    if (!posted)
        delete event;
    return posted;
}
