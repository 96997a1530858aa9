#pragma once

#include <QAtomicInt>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QVariant>

#include <functional>

// Records every call it gets, with the thread it ran in.
class Receiver : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    QStringList calls() const
    {
        QMutexLocker locker(&m_mutex);
        return m_calls;
    }
    QThread *lastThread() const
    {
        QMutexLocker locker(&m_mutex);
        return m_lastThread;
    }
    const void *lastVariantAddress = nullptr;
    // Counts calls where the test can still read it after the receiver is gone.
    QAtomicInt *sharedCounter = nullptr;

    Q_INVOKABLE void invokable(int value) { record(QStringLiteral("invokable %1").arg(value)); }

public Q_SLOTS:
    void initialize() { record(QStringLiteral("initialize")); }
    void onInt(int value) { record(QStringLiteral("int %1").arg(value)); }
    void onIntString(int value, const QString &text)
    {
        record(QStringLiteral("int %1 %2").arg(value).arg(text));
    }
    void onString(const QString &text) { record(QStringLiteral("string %1").arg(text)); }
    void onVariant(const QVariant &value)
    {
        lastVariantAddress = &value;
        record(QStringLiteral("variant %1").arg(value.toString()));
    }
    void onTen(int a, int b, int c, int d, int e, int f, int g, int h, int i, const QString &j)
    {
        record(QStringLiteral("ten %1").arg(a + b + c + d + e + f + g + h + i) + j);
    }

Q_SIGNALS:
    void relayed();

private:
    void record(const QString &call)
    {
        QMutexLocker locker(&m_mutex);
        m_calls << call;
        m_lastThread = QThread::currentThread();
        if (sharedCounter)
            sharedCounter->ref();
    }

    mutable QMutex m_mutex;
    QStringList m_calls;
    QThread *m_lastThread = nullptr;
};

class Sender : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void changed(int value, const QString &text);
    void plain();
};

// A QThread running its own event loop, and a way to run code in it.
class Worker
{
public:
    Worker()
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
    }
    ~Worker() { stop(); }

    void stop()
    {
        m_thread.quit();
        m_thread.wait();
    }

    // Runs fn in the worker thread and waits for it.
    void run(const std::function<void()> &fn)
    {
        QMetaObject::invokeMethod(&m_context, fn, Qt::BlockingQueuedConnection);
    }
    // Queues fn for the worker thread's event loop and returns at once.
    void post(const std::function<void()> &fn)
    {
        QMetaObject::invokeMethod(&m_context, fn, Qt::QueuedConnection);
    }

    QThread *thread() { return &m_thread; }

private:
    QThread m_thread;
    QObject m_context;
};
