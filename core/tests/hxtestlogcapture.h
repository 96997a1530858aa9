#pragma once

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

// Keeps a copy of every log line of the process while it lives (the lines
// still reach the test's own output), so a test can check what was logged,
// and what never was.
class HxTestLogCapture
{
public:
    HxTestLogCapture()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&HxTestLogCapture::handle);
    }
    ~HxTestLogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }

    QString text() const
    {
        QMutexLocker locker(&m_mutex);
        return m_lines.join(QLatin1Char('\n'));
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        HxTestLogCapture *self = s_current;
        if (!self)
            return;
        {
            QMutexLocker locker(&self->m_mutex);
            self->m_lines << QString::fromLatin1(context.category ? context.category : "") + QLatin1Char(' ')
                    + message;
        }
        if (self->m_previous)
            self->m_previous(type, context, message);
    }

    static inline HxTestLogCapture *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};
