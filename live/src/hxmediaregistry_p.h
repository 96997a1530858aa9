#pragma once

#include "mivonlive_export.h"

#include <mutex>
#include <utility>

class HxMediaObject;
class QEvent;

// The user pointers that media objects hand to the media SDK.
//
// The SDK calls back on its own threads, and its info events wait in a queue
// for up to a second; by then the object may be gone. So objects never give
// the SDK their own address: they give a token, a number that is never used
// twice in a process, and SDK threads turn it back into the object here. An
// object withdraws its token before it is destroyed (under the same lock), so
// a late callback finds nothing and drops what it carries.
//
// An object may hold more than one token: one for itself, and one for each
// SDK handle it makes, withdrawn when it lets the handle go. Then an event of
// a released handle cannot reach the handle that replaced it.
class MIVONLIVE_EXPORT HxMediaRegistry
{
public:
    static void *add(HxMediaObject *object);
    // Idempotent; waits for a visit of the object on another thread to end.
    static void remove(void *token);

    // Runs f(object) with the registry locked, so the object cannot be
    // destroyed meanwhile; false (and f not run) when the token is stale.
    // f must be short and must not call back into the registry.
    template<class F> static bool visit(void *token, F &&f)
    {
        std::lock_guard<std::mutex> locker(mutex());
        HxMediaObject *object = find(token);
        if (!object)
            return false;
        std::forward<F>(f)(object);
        return true;
    }

    // Whether the token still leads to `object`: false once withdrawn.
    static bool leadsTo(void *token, const HxMediaObject *object);

    // Posts the event to the object, or deletes it when the token is stale.
    static bool postEvent(void *token, QEvent *event);

    HxMediaRegistry() = delete;

private:
    // Not a QMutex: the thread sanitizer sees the order a std::mutex gives.
    static std::mutex &mutex();
    static HxMediaObject *find(void *token);
};
