#pragma once

#include "qxtglobalshortcut_p.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QList>

struct xcb_connection_t;

// The process's X side of all hot keys: one grab per combination however
// many objects hold it, and one native event filter that turns the key
// presses on the root window into activated() of every holder.
class QxtShortcutRegistry : public QAbstractNativeEventFilter
{
public:
    // Null on platforms without an X connection.
    static QxtShortcutRegistry *instance();

    bool add(QxtGlobalShortcut *shortcut, const QKeySequence &sequence);
    void remove(QxtGlobalShortcut *shortcut);

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

private:
    QxtShortcutRegistry(xcb_connection_t *connection, quint32 root);
    QList<QxtNativeKey> nativeKeys(int qtKeyCombination) const;
    bool grab(const QxtNativeKey &key);
    void ungrab(const QxtNativeKey &key);

    xcb_connection_t *m_connection;
    quint32 m_root;
    QList<QPair<QxtNativeKey, QxtGlobalShortcut *>> m_holders;
};
