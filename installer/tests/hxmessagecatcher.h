/*
 * Takes Qt's message handler over while the object lives and keeps the text of what is logged. The
 * handler is a plain function and finds the object through s_current, so use one catcher at a
 * time. The mutex is there because messages may come from several threads.
 */
#pragma once

#include <QMutex>
#include <QStringList>

// Collects the messages logged while it lives, for tests that check what
// the code under test said.
class HxMessageCatcher
{
public:
    HxMessageCatcher()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(handler);
    }
    ~HxMessageCatcher()
    {
        // The old handler returns first, so new messages go there before the pointer is cleared.
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    bool contains(const QString &text) const
    {
        QMutexLocker locker(&m_mutex);
        for (const QString &m : m_messages) {
            if (m.contains(text))
                return true;
        }
        return false;
    }
    QStringList messages() const
    {
        QMutexLocker locker(&m_mutex);
        return m_messages;
    }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (HxMessageCatcher *self = s_current) {
            QMutexLocker locker(&self->m_mutex);
            // Not handed on to the previous handler, so a caught message does not appear in the
            // usual output.
            self->m_messages.append(message);
        }
    }

    static inline HxMessageCatcher *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_messages;
};
