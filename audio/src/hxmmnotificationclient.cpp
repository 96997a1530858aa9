/*
 * Listens to an HxPulse::Watcher and passes each of its four events on as a signal of this class,
 * with states turned into text and modes into HxAudio::Mode. The handlers keep no state, and
 * isRegistered() simply asks the watcher.
 */
#include "hxmmnotificationclient_p.h"

#include "hxpulseaudio.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNotification, "Hx.mmnotificationclient")

HxMMNotificationClient::HxMMNotificationClient(QObject *parent)
    : QObject(parent)
    , m_watcher(new HxPulse::Watcher(this))
{
    // A failed registration is only logged; the object still exists, and callers learn of it
    // through isRegistered().
    qCDebug(lcNotification) << (m_watcher->isRegistered() ? "register ok" : "register fail");
    // Direct: the client only converts and emits, on the server's thread.
    connect(
        m_watcher, &HxPulse::Watcher::deviceStateChanged, this,
        [this](const QString &id, int state) {
            qCDebug(lcNotification) << "OnDeviceStateChanged" << QString(20, '-');
            Q_EMIT sig_deviceStateChanged(id, HxPulse::stateName(state));
        },
        Qt::DirectConnection);
    connect(
        m_watcher, &HxPulse::Watcher::deviceAdded, this,
        [this](const QString &id) {
            qCDebug(lcNotification) << "OnDeviceAdded" << QString(20, '-');
            Q_EMIT sig_deviceAdded(id);
        },
        Qt::DirectConnection);
    connect(
        m_watcher, &HxPulse::Watcher::deviceRemoved, this,
        [this](const QString &id) {
            qCDebug(lcNotification) << "OnDeviceRemoved" << QString(20, '-');
            Q_EMIT sig_deviceRemoved(id);
        },
        Qt::DirectConnection);
    connect(
        m_watcher, &HxPulse::Watcher::defaultDeviceChanged, this,
        [this](const QString &id, int mode) {
            qCDebug(lcNotification) << "OnDefaultDeviceChanged" << QString(20, '-');
            // The mode arrives as a plain int and is cast unchecked, so the watcher's numbers have
            // to agree with HxAudio::Mode.
            Q_EMIT sig_defaultDeviceChanged(id, HxAudio::Mode(mode));
        },
        Qt::DirectConnection);
}

HxMMNotificationClient::~HxMMNotificationClient() = default;

bool HxMMNotificationClient::isRegistered() const
{
    return m_watcher->isRegistered();
}
