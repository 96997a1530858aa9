#pragma once

// Runs the event loop until `done` holds or `timeoutMs` has passed, asking
// every `pollMs`; whether `done` holds in the end.
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>

namespace benchwait {

inline bool waitFor(const std::function<bool()> &done, int timeoutMs, int pollMs)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start(pollMs);
    if (!done())
        loop.exec();
    return done();
}

} // namespace benchwait
