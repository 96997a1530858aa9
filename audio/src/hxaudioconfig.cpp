/*
 * Loads the three saved names once and afterwards writes a name back only when it differs from the
 * one held. Each setter updates the member, then the settings, then signals, so a listener that
 * calls the getter sees the new value.
 */
#include "hxaudioconfig.h"

#include <QSettings>
#include <QStandardPaths>

namespace {

// The part before the slash is the INI group. These are the keys on disk: with a changed spelling,
// choices saved earlier are no longer found.
const char cameraKey[] = "config/cmaraId";
const char microphoneKey[] = "config/microphoneName";
const char speakerKey[] = "config/speakerName";

} // namespace

HxAudioConfig *HxAudioConfig::instance()
{
    // A local static is initialised once even with concurrent callers. The object is not deleted,
    // so it stays usable during shutdown.
    static HxAudioConfig *config = new HxAudioConfig;
    return config;
}

QString HxAudioConfig::fileName()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("selectedDevices.ini");
}

HxAudioConfig::HxAudioConfig()
    : m_settings(new QSettings(fileName(), QSettings::IniFormat))
{
    m_microphoneName = m_settings->value(microphoneKey, QString()).toString();
    m_speakerName = m_settings->value(speakerKey, QString()).toString();
    m_cameraId = m_settings->value(cameraKey, QString()).toString();
}

HxAudioConfig::~HxAudioConfig()
{
    delete m_settings;
}

void HxAudioConfig::setUserSelectedCameraName(const QString &id)
{
    // Stopping on an equal value also ends the loop when a two-way binding writes the value back.
    if (m_cameraId == id)
        return;
    m_cameraId = id;
    m_settings->setValue(cameraKey, id);
    Q_EMIT userSelectedCameraIdChanged();
}

void HxAudioConfig::setUserSelectedInputDeviceName(const QString &name)
{
    if (m_microphoneName == name)
        return;
    m_microphoneName = name;
    m_settings->setValue(microphoneKey, name);
    Q_EMIT userSelectedInputDeviceNameChanged();
}

void HxAudioConfig::setUserSelectedOutputDeviceName(const QString &name)
{
    if (m_speakerName == name)
        return;
    m_speakerName = name;
    m_settings->setValue(speakerKey, name);
    Q_EMIT userSelectedOutputDeviceNameChanged();
}
