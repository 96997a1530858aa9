#pragma once

#include "qxtglobalshortcut.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcGlobalShortcut)

// One grabbed combination in X terms: the key code and the modifier mask
// without the lock bits.
struct QxtNativeKey
{
    quint32 keycode = 0;
    quint16 modifiers = 0;
    bool operator==(const QxtNativeKey &o) const { return keycode == o.keycode && modifiers == o.modifiers; }
};

class QxtGlobalShortcutPrivate
{
public:
    QKeySequence shortcut;
    QList<QxtNativeKey> keys; // empty while nothing is registered
};
