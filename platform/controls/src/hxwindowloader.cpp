/*
 * Builds a window from a QML source on demand and keeps a guarded pointer to it. activate() goes
 * through find(), which creates the window only when that pointer is null, whether after
 * destroyWindow() or because the window was deleted elsewhere. A failed creation leaves its reason
 * in errorString and yields null, and the next find() tries again.
 */
#include "hxwindowloader.h"

#include <QLoggingCategory>
#include <QMetaMethod>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>

Q_LOGGING_CATEGORY(lcWindowLoader, "Hx.WindowLoader")

class HxWindowLoaderPrivate
{
public:
    QQuickWindow *create(HxWindowLoader *q);
    void forwardClosing(HxWindowLoader *q, QQuickWindow *window);

    QUrl source;
    QPointer<QQuickWindow> window;
    QString errorString;
};

QQuickWindow *HxWindowLoaderPrivate::create(HxWindowLoader *q)
{
    QQmlContext *context = qmlContext(q);
    QQmlEngine *engine = context ? context->engine() : qmlEngine(q);
    if (!engine) {
        errorString = QStringLiteral("the window loader lives outside a QML engine");
        qCWarning(lcWindowLoader) << errorString;
        return nullptr;
    }
    QQmlComponent component(engine, source);
    // A component that is not ready and one that fails to instantiate both end in the error branch
    // below.
    QObject *object = component.isReady() ? component.create(context) : nullptr;
    if (!object) {
        errorString = component.errorString();
        qCWarning(lcWindowLoader) << "cannot create" << source << errorString;
        return nullptr;
    }
    auto *created = qobject_cast<QQuickWindow *>(object);
    if (!created) {
        errorString = QStringLiteral("the root of %1 is not a window").arg(source.toString());
        qCWarning(lcWindowLoader) << errorString;
        delete object;
        return nullptr;
    }
    // Keeps the JavaScript garbage collector from deleting the window once find() has handed it to
    // QML; destroyWindow() has to delete it instead.
    QQmlEngine::setObjectOwnership(created, QQmlEngine::CppOwnership);
    errorString.clear();
    forwardClosing(q, created);
    return created;
}

// QQuickCloseEvent is private to Qt Quick, so the signal is joined by index:
// both ends carry one object pointer.
void HxWindowLoaderPrivate::forwardClosing(HxWindowLoader *q, QQuickWindow *window)
{
    const QMetaObject *mo = window->metaObject();
    const int closing = mo->indexOfSignal("closing(QQuickCloseEvent*)");
    const int forward = q->metaObject()->indexOfSignal("windowClosing(QObject*)");
    // An index is -1 when the signal is not found; the window then works without forwarding its
    // closing signal.
    if (closing >= 0 && forward >= 0)
        QMetaObject::connect(window, closing, q, forward);
}

HxWindowLoader::HxWindowLoader(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxWindowLoaderPrivate)
{
}

HxWindowLoader::~HxWindowLoader()
{
    // The window does not outlive its loader for longer than the deferred deletion takes.
    destroyWindow();
}

QUrl HxWindowLoader::source() const
{
    return d_func()->source;
}

void HxWindowLoader::setSource(const QUrl &source)
{
    Q_D(HxWindowLoader);
    if (d->source == source)
        return;
    // A window that already exists keeps its old content; the new source is used when find() next
    // creates one.
    d->source = source;
    emit sourceChanged();
}

QQuickWindow *HxWindowLoader::window() const
{
    return d_func()->window;
}

QString HxWindowLoader::errorString() const
{
    return d_func()->errorString;
}

QQuickWindow *HxWindowLoader::find()
{
    Q_D(HxWindowLoader);
    if (d->window)
        return d->window;
    if (d->source.isEmpty()) {
        qCWarning(lcWindowLoader) << "find() without a source";
        return nullptr;
    }
    d->window = d->create(this);
    if (d->window) {
        // The pointer is stored before either signal, so handlers calling find() get this window
        // and do not create a second.
        emit windowCreated(d->window);
        emit windowChanged();
    }
    // Read again after the signals: if a handler called destroyWindow(), the result is null.
    return d->window;
}

bool HxWindowLoader::exists() const
{
    return !d_func()->window.isNull();
}

void HxWindowLoader::activate()
{
    QQuickWindow *w = find();
    if (!w)
        return;
    if (w->visibility() == QWindow::Hidden || w->visibility() == QWindow::Minimized)
        w->setVisible(true);
    w->raise();
    w->requestActivate();
}

void HxWindowLoader::destroyWindow()
{
    Q_D(HxWindowLoader);
    if (!d->window)
        return;
    QQuickWindow *w = d->window;
    // Cleared before hiding, so code that runs in response already sees no window, and a nested
    // destroyWindow() returns early.
    d->window.clear();
    w->hide();
    // Deferred deletion lets a handler of the window that led here finish before the window goes
    // away.
    w->deleteLater();
    emit windowChanged();
}
