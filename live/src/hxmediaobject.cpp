#include "hxmediaobject.h"
#include "hxmediaobject_p.h"

#include "hxglobalobserver_p.h"
#include "hxmediaevent.h"
#include "hxmediaregistry_p.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThread>
#include <QThreadPool>

#include <cstring>

Q_LOGGING_CATEGORY(lcMediaObject, "Hx.MediaObject")

QAtomicInt HxMediaObjectPrivate::mediasdkRef = 0;

namespace {

// The real-time publish/subscribe library is brought up with the media SDK,
// by the first media object of the process. Its observer lives for the rest
// of the process, as the library requires.
void initializePublishSubscribe()
{
    static auto *const observer = new HxGlobalObserver;
    Initialize(observer);
}

} // namespace

HxMediaObjectPrivate::HxMediaObjectPrivate()
{
    if (mediasdkRef.fetchAndAddOrdered(1) != 0)
        return;
    qCInfo(lcMediaObject, "InitializeSDK. Step 1");
    HX_InitSDK();
    HX_SetCALLBACK_INFO(&HxMediaObjectPrivate::info, nullptr);
    HX_SetCALLBACK_LOG(&HxMediaObjectPrivate::log, nullptr);
    qCInfo(lcMediaObject, "InitializeSDK. Step 2");
    initializePublishSubscribe();
}

HxMediaObjectPrivate::~HxMediaObjectPrivate()
{
    detachCallbacks();
    if (mediasdkRef.fetchAndSubOrdered(1) != 1)
        return;
    // Creator and deleter runnables of the streams still hold SDK handles.
    QThreadPool::globalInstance()->waitForDone(-1);
    qCInfo(lcMediaObject, "UnInitializeSDK. Step 1");
    HX_UnInitSDK();
    qCInfo(lcMediaObject, "UnInitializeSDK. Step 2");
}

void HxMediaObjectPrivate::detachCallbacks()
{
    HxMediaRegistry::remove(token);
}

int HxMediaObjectPrivate::info(void *handle, OBJ_TYPE_SDK objType, INFO_TYPE_SDK infoType, int value,
                               void *user)
{
    Q_UNUSED(handle)
    Q_UNUSED(infoType)
    const int kind = objType == OBJ_TYPE_PULLEX ? 7 : 0;
    if (kind != 7)
        qCWarning(lcMediaObject, "info: %d %p", value, user);
    if (!user)
        return 0;

    HxMediaObject *here = nullptr;
    HxMediaRegistry::visit(user, [&](HxMediaObject *object) {
        if (object->thread() == QThread::currentThread())
            here = object;
        else if (QCoreApplication::instance())
            QCoreApplication::postEvent(object, new HxMediaEvent(value, kind, user));
    });
    // Only this thread could destroy an object that lives on it, so it is
    // still there after the registry let go.
    if (here) {
        if (kind == 7)
            here->mediaEvent(7, value);
        else
            here->mediaEvent(value);
    }
    return 0;
}

int HxMediaObjectPrivate::log(void *handle, LOGLEVEL level, char *text, void *user)
{
    Q_UNUSED(handle)
    Q_UNUSED(user)
    if (!text)
        return 0;
    const size_t length = std::strlen(text);
    if (length > 0 && text[length - 1] == '\n')
        text[length - 1] = '\0';
    switch (level) {
    case LOGLEVEL_INF:
        qCInfo(lcMediaObject, "MEDIASDK: %s", text);
        break;
    case LOGLEVEL_DEBUGG:
        qCDebug(lcMediaObject, "MEDIASDK: %s", text);
        break;
    case LOGLEVEL_ERRORR:
        qCCritical(lcMediaObject, "MEDIASDK: %s", text);
        break;
    default:
        break;
    }
    return 0;
}

HxMediaObject::HxMediaObject(HxMediaObjectPrivate &d, QObject *parent)
    : QObject(parent)
    , d_ptr(&d)
{
    d.q_ptr = this;
    d.token = HxMediaRegistry::add(this);
}

HxMediaObject::~HxMediaObject()
{
    Q_D(HxMediaObject);
    d->detachCallbacks();
}

bool HxMediaObject::event(QEvent *event)
{
    if (event->type() == HxMediaEvent::registeredType()) {
        const auto *media = static_cast<HxMediaEvent *>(event);
        // Posted for a handle that the object has let go since.
        if (media->user() && !HxMediaRegistry::leadsTo(media->user(), this))
            return true;
        if (media->kind() == 7)
            mediaEvent(7, media->value());
        else
            mediaEvent(media->value());
        return true;
    }
    return QObject::event(event);
}

void HxMediaObject::mediaEvent(int kind, int value)
{
    Q_UNUSED(kind)
    Q_UNUSED(value)
}

void HxMediaObject::mediaEvent(int code)
{
    Q_UNUSED(code)
}
