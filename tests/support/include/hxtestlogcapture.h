#pragma once

#include <QStringList>
#include <QtGlobal>

#include <mutex>

// Keeps every log line of the process while it lives, as
// "<level> <category> <message>" (level: D, I, W, C, F); the lines still reach
// the test's own output.
class HxTestLogCapture
{
public:
    HxTestLogCapture()
    {
        std::lock_guard<std::mutex> locker(lock());
        s_current = this;
        m_previous = qInstallMessageHandler(&HxTestLogCapture::handle);
    }
    ~HxTestLogCapture()
    {
        std::lock_guard<std::mutex> locker(lock());
        // What came before goes back only while ours is still the one in
        // place. Qt Test puts back its own predecessor when its run ends and
        // frees its loggers then; a capture that outlives the run would bring
        // Qt Test's handler back with nothing behind it, and the next line (a
        // library thread's, while the process exits) would crash in there.
        const QtMessageHandler installed = qInstallMessageHandler(m_previous);
        if (installed != &HxTestLogCapture::handle)
            qInstallMessageHandler(installed);
        s_current = nullptr;
    }

    QStringList lines() const
    {
        std::lock_guard<std::mutex> locker(lock());
        return m_lines;
    }
    QString text() const { return lines().join(QLatin1Char('\n')); }
    // Lines that contain `part`.
    QStringList matching(const QString &part) const { return lines().filter(part); }
    int count(const QString &part) const { return matching(part).size(); }
    void clear()
    {
        std::lock_guard<std::mutex> locker(lock());
        m_lines.clear();
    }

private:
    // Not a QMutex, so that the thread sanitizer sees the order it gives.
    static std::mutex &lock()
    {
        static std::mutex mutex;
        return mutex;
    }

    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        QtMessageHandler previous = nullptr;
        {
            std::lock_guard<std::mutex> locker(lock());
            HxTestLogCapture *self = s_current;
            if (!self)
                return;
            static const char levels[] = {'D', 'W', 'C', 'F', 'I'};
            const char level = type >= 0 && type <= 4 ? levels[type] : '?';
            self->m_lines << QString::fromLatin1("%1 %2 %3")
                                 .arg(QLatin1Char(level))
                                 .arg(QString::fromLatin1(context.category ? context.category : "default"))
                                 .arg(message);
            previous = self->m_previous;
        }
        if (previous)
            previous(type, context, message);
    }

    static inline HxTestLogCapture *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};
