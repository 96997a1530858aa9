#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QMetaObject>
#include <QStringList>
#include <QtGlobal>

#include <mutex>
#include <thread>

// Keeps every log line of the process while it lives, as
// "<level> <category> <message>" (level: D, I, W, C, F); the lines still reach
// the test's own output.
//
// A line of another thread is kept at once, but reaches the handler below
// (Qt Test's) on the thread that made the capture, through its event loop:
// Qt Test's loggers are not made for lines from other threads (its ignore
// list and the current test's name change under them). QTest::ignoreMessage
// of such a line holds once the test's thread has run its events (QTRY_*,
// QSignalSpy::wait). A fatal line goes on at once: the process ends with it.
class HxTestLogCapture
{
public:
    HxTestLogCapture()
        : m_thread(std::this_thread::get_id())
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

    static bool &replaying()
    {
        static thread_local bool flag = false;
        return flag;
    }

    // A line of another thread, logged again on the capture's thread. It
    // goes through whatever handler is in place by then: ours hands it on
    // without keeping it twice; once Qt Test's run has ended, Qt's own.
    static void replay(QtMsgType type, const QByteArray &file, int line, const QByteArray &function,
                       const QByteArray &category, const QString &message)
    {
        const QMessageLogContext context(file.isNull() ? nullptr : file.constData(), line,
                                         function.isNull() ? nullptr : function.constData(),
                                         category.isNull() ? nullptr : category.constData());
        replaying() = true;
        qt_message_output(type, context, message);
        replaying() = false;
    }

    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        QtMessageHandler previous = nullptr;
        {
            std::lock_guard<std::mutex> locker(lock());
            HxTestLogCapture *self = s_current;
            if (!self)
                return;
            previous = self->m_previous;
            if (!replaying()) {
                static const char levels[] = {'D', 'W', 'C', 'F', 'I'};
                const char level = type >= 0 && type <= 4 ? levels[type] : '?';
                self->m_lines << QString::fromLatin1("%1 %2 %3")
                                     .arg(QLatin1Char(level))
                                     .arg(QString::fromLatin1(context.category ? context.category : "default"))
                                     .arg(message);
                QCoreApplication *app = QCoreApplication::instance();
                if (std::this_thread::get_id() != self->m_thread && type != QtFatalMsg && app) {
                    // Under the lock: the capture, and so the application
                    // object it lives within, stays while the line is posted.
                    // (A line Qt logs meanwhile goes to stderr: Qt keeps a
                    // handler from being entered twice on one thread.)
                    QMetaObject::invokeMethod(
                        app,
                        [type, file = QByteArray(context.file), line = context.line,
                         function = QByteArray(context.function), category = QByteArray(context.category),
                         message] { replay(type, file, line, function, category, message); },
                        Qt::QueuedConnection);
                    return;
                }
            }
        }
        if (previous)
            previous(type, context, message);
    }

    static inline HxTestLogCapture *s_current = nullptr;
    const std::thread::id m_thread;
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};
