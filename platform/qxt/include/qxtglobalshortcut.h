#pragma once

#include "qxt_export.h"

#include <QKeySequence>
#include <QObject>
#include <QScopedPointer>
#include <memory>

class QxtGlobalShortcutPrivate;

// A hot key for the whole desktop: activated() is emitted whenever the key
// combination is pressed, whichever application has the focus.
//
// On X the first combination of the sequence is grabbed on the root window
// (with every Caps Lock / Num Lock state, so the lock keys do not disable
// it). Several objects of one process may hold the same combination; each of
// them is activated. A combination that another X client holds cannot be
// grabbed: setShortcut() returns false and the object stays silent. On
// platforms without X (offscreen) nothing is registered.
//
// GUI thread only; activated() arrives on that thread from its event loop.
class QXT_EXPORT QxtGlobalShortcut : public QObject
{
    Q_OBJECT
public:
    explicit QxtGlobalShortcut(QObject *parent = nullptr);
    explicit QxtGlobalShortcut(const QKeySequence &shortcut, QObject *parent = nullptr);
    ~QxtGlobalShortcut() override;

    QKeySequence shortcut() const;
    // Releases the combination held so far and grabs the new one (an empty
    // sequence only releases). True when the new combination is registered.
    bool setShortcut(const QKeySequence &shortcut);
    bool isRegistered() const;

Q_SIGNALS:
    void activated();

private:
    friend class QxtShortcutRegistry;
    Q_DECLARE_PRIVATE(QxtGlobalShortcut)
    QScopedPointer<QxtGlobalShortcutPrivate> d_ptr;
};
