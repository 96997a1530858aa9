#pragma once

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

// Keeps every log line of the process while it lives (the lines still reach
// the test's output), so a test can check what was logged and what was not.
class ChatLogCapture
{
public:
    ChatLogCapture()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&ChatLogCapture::handle);
    }
    ~ChatLogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList lines() const
    {
        QMutexLocker locker(&m_mutex);
        return m_lines;
    }
    int count(const QString &text) const
    {
        int n = 0;
        for (const QString &line : lines())
            n += line.contains(text) ? 1 : 0;
        return n;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (ChatLogCapture *self = s_current) {
            {
                QMutexLocker locker(&self->m_mutex);
                self->m_lines << message;
            }
            if (self->m_previous)
                self->m_previous(type, context, message);
        }
    }
    static inline ChatLogCapture *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};
