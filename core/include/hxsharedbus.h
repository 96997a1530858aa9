#pragma once

#include "mivonlivecore_export.h"

#include <QVariant>

class QObject;

// One process-wide channel of named notifications. A notification is named by
// a signature written as Qt's SIGNAL() and SLOT() macros write it
// (SIGNAL(userInfoUpdated()) is "2userInfoUpdated()"), and carries up to ten
// arguments. A receiver runs in the thread it was attached from: at once when
// the notification is made in that thread, otherwise from that thread's event
// loop, with its own copies of the arguments.
//
// Problems (unknown members, arguments that do not fit) are reported through
// qWarning(); attach and detach then return false and notify delivers nothing.
namespace HxSharedBus {

// Calls receiver's member (SLOT(), SIGNAL() or a "0"-prefixed invokable) on
// every notification of `signal`. True when a new connection was made.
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

} // namespace HxSharedBus
