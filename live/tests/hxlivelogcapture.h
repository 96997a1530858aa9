/*
 * Installs itself as Qt's message handler on construction and puts the earlier handler back on
 * destruction. Qt calls a plain static function, which finds the living object through a static
 * pointer and appends to its list. Messages can come from any thread, so one process-wide mutex
 * guards both the pointer and the list.
 */
#pragma once

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

// Keeps every log line of the process while it lives, as
// "<level> <category> <message>" (level: D, I, W, C, F); the lines still reach
// the test's own output.
class HxLiveLogCapture
{
public:
    HxLiveLogCapture()
    {
        QMutexLocker locker(&lock());
        s_current = this;
        m_previous = qInstallMessageHandler(&HxLiveLogCapture::handle);
    }
    ~HxLiveLogCapture()
    {
        QMutexLocker locker(&lock());
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }

    QStringList lines() const
    {
        QMutexLocker locker(&lock());
        return m_lines;
    }
    QString text() const { return lines().join(QLatin1Char('\n')); }
    // Lines that contain `part`.
    QStringList matching(const QString &part) const { return lines().filter(part); }
    // Counts lines, not occurrences: a line holding `part` twice adds one.
    int count(const QString &part) const { return matching(part).size(); }
    void clear()
    {
        QMutexLocker locker(&lock());
        m_lines.clear();
    }

private:
    static QMutex &lock()
    {
        static QMutex mutex;
        return mutex;
    }

    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        QtMessageHandler previous = nullptr;
        {
            QMutexLocker locker(&lock());
            HxLiveLogCapture *self = s_current;
            if (!self)
                return;
            // Indexed by QtMsgType's numeric values, where QtInfoMsg is 4 and so comes last: type
            // 1 gives 'W', type 4 gives 'I'.
            static const char levels[] = {'D', 'W', 'C', 'F', 'I'};
            const char level = type >= 0 && type <= 4 ? levels[type] : '?';
            self->m_lines << QString::fromLatin1("%1 %2 %3")
                                 .arg(QLatin1Char(level))
                                 .arg(QString::fromLatin1(context.category ? context.category : "default"))
                                 .arg(message);
            previous = self->m_previous;
        }
        // Called after the mutex is released, because it isn't recursive: an earlier handler that
        // logged again would otherwise deadlock.
        if (previous)
            previous(type, context, message);
    }

    static inline HxLiveLogCapture *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};
