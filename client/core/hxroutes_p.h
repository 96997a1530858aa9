#pragma once

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlEngine>

Q_DECLARE_LOGGING_CATEGORY(lcMain)

// What the route bodies share; the bodies live in more than one binary (the
// program and the route modules), each pulling in only what it uses.
namespace HxRoutesPrivate {

extern const char TeacherModule[];

// Milliseconds since the last step; the timer starts again.
inline qint64 step(QElapsedTimer &timer)
{
    return timer.restart();
}

// A replica lives as long as its process's node, not as long as the engine
// that first asks for it: an engine takes over the singletons it is handed
// and deletes them when it closes, unless they are marked as C++'s own.
template<typename Replica> void registerReplica(const char *name)
{
    qmlRegisterSingletonType<Replica>(TeacherModule, 1, 0, name, [](QQmlEngine *, QJSEngine *) -> QObject * {
        Replica *replica = Replica::instance();
        if (replica)
            QQmlEngine::setObjectOwnership(replica, QQmlEngine::CppOwnership);
        return replica;
    });
}

void setApplicationFont();
void passIdentityToWebService();
// The teacher started the program again while it runs: the windows of this
// process come to the front.
void bringWindowsForward();
// `entry` of "lib<module>.so" beside the program, loaded on first use; null,
// with a log line, when either is missing.
QFunctionPointer resolveInModule(const char *module, const char *entry);
QQmlApplicationEngine *loadEngine(const char *url, QQmlApplicationEngine *engine = new QQmlApplicationEngine);

} // namespace HxRoutesPrivate
