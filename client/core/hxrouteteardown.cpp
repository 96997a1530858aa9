#include "hxrouteteardown.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlIncubationController>
#include <QQuickWindow>

namespace {

// What a Loader still creates asynchronously is made whole first: Qt keeps
// the deferred parts of an object torn down half made (a combo box's popup)
// until the process ends. Bounded, for a view that never finishes.
void finishIncubation(QQmlEngine *engine)
{
    QQmlIncubationController *controller = engine->incubationController();
    QElapsedTimer waited;
    waited.start();
    while (controller && controller->incubatingObjectCount() > 0 && waited.elapsed() < 5000)
        controller->incubateFor(50);
}

// What was handed to deleteLater on the way: no event loop runs it any more.
// Deleting can hand over more (a Loader gives its object to deleteLater).
void runDeferredDeletes()
{
    for (int round = 0; round < 4; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Qt Quick's windows that no object owns any more (a window loader's, a
// Window declared inside another); a widget's window belongs to its widget,
// and a window with a parent goes with that parent.
void deleteOwnerlessWindows()
{
    QList<QPointer<QQuickWindow>> windows;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        if (quick && !static_cast<QObject *>(quick)->parent())
            windows << quick;
    }
    // A window that goes may take another with it.
    for (const QPointer<QQuickWindow> &window : qAsConst(windows))
        delete window.data();
}

} // namespace

// No window goes ahead of the engine: Qt Quick keeps plain pointers to the
// windows it made, which it does not clear when such a window is deleted by
// someone else (a Loader's loaded window, read again by the Loader when its
// own window goes). So the engine goes first, with its root windows and
// everything they own (each window's render thread stops as the window
// goes); then what their owners gave to deleteLater on the way (a window
// loader's window, a Loader's object); then the windows nobody owns.
void HxRouteTeardown::release(QSharedPointer<QObject> &owner)
{
    if (auto *engine = qobject_cast<QQmlEngine *>(owner.data()))
        finishIncubation(engine);
    owner.reset();
    runDeferredDeletes();
    deleteOwnerlessWindows();
    runDeferredDeletes();
}
