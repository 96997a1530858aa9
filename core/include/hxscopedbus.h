#pragma once

#include "mivonlivecore_export.h"

#include <QVariant>

class QObject;

// A channel of named notifications for each thread: the same functions as
// HxSharedBus, but a notification reaches only the receivers attached from
// the thread that makes it, at once, and its arguments are not copied.
//
// Problems are reported through qWarning(), as on the shared bus.
namespace HxScopedBus {

// Calls receiver's member (SLOT(), SIGNAL() or a "0"-prefixed invokable) on
// every notification of `signal` made in this thread. True when a new
// connection was made.
MIVONLIVECORE_EXPORT bool attach(const char *signal, const QObject *receiver, const char *member);
// Forwards sender's real signal into the channel as channelSignal.
MIVONLIVECORE_EXPORT bool attach(const QObject *sender, const char *signal, const char *channelSignal);
// Undo the two forms of attach made from the calling thread.
MIVONLIVECORE_EXPORT bool detach(const char *signal, const QObject *receiver, const char *member);
MIVONLIVECORE_EXPORT bool detach(const QObject *sender, const char *signal, const char *channelSignal);

MIVONLIVECORE_EXPORT void notify(const char *signal);
MIVONLIVECORE_EXPORT void notify(const char *signal, const QVariant &a1);
MIVONLIVECORE_EXPORT void notify(const char *signal, const QVariant &a1, const QVariant &a2);
MIVONLIVECORE_EXPORT void notify(const char *signal, const QVariant &a1, const QVariant &a2,
                                 const QVariant &a3);
MIVONLIVECORE_EXPORT void notify(const char *signal, const QVariant &a1, const QVariant &a2,
                                 const QVariant &a3, const QVariant &a4);
MIVONLIVECORE_EXPORT void notify(const char *signal, const QVariant &a1, const QVariant &a2,
                                 const QVariant &a3, const QVariant &a4, const QVariant &a5);
MIVONLIVECORE_EXPORT void notify(const char *signal, const QVariant &a1, const QVariant &a2,
                                 const QVariant &a3, const QVariant &a4, const QVariant &a5,
                                 const QVariant &a6);
MIVONLIVECORE_EXPORT void notify(const char *signal, const QVariant &a1, const QVariant &a2,
                                 const QVariant &a3, const QVariant &a4, const QVariant &a5,
                                 const QVariant &a6, const QVariant &a7);
MIVONLIVECORE_EXPORT void notify(const char *signal, const QVariant &a1, const QVariant &a2,
                                 const QVariant &a3, const QVariant &a4, const QVariant &a5,
                                 const QVariant &a6, const QVariant &a7, const QVariant &a8);
MIVONLIVECORE_EXPORT void notify(const char *signal, const QVariant &a1, const QVariant &a2,
                                 const QVariant &a3, const QVariant &a4, const QVariant &a5,
                                 const QVariant &a6, const QVariant &a7, const QVariant &a8,
                                 const QVariant &a9);
MIVONLIVECORE_EXPORT void notify(const char *signal, const QVariant &a1, const QVariant &a2,
                                 const QVariant &a3, const QVariant &a4, const QVariant &a5,
                                 const QVariant &a6, const QVariant &a7, const QVariant &a8,
                                 const QVariant &a9, const QVariant &a10);

} // namespace HxScopedBus
