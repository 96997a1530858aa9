/*
 * Holds the three saved choices in memory and writes each one through to the settings file when it
 * changes. The getters answer from members that are loaded once, at construction, so a later edit
 * of the file by hand is not seen. Constructor and destructor are private, which leaves instance()
 * as the way in.
 */
#pragma once

#include "mivonaudio_export.h"

#include <QObject>

class QSettings;

// The saved selection of microphone, speaker and camera: the file
// "selectedDevices.ini" in the application's local data folder, group config.
class MIVONAUDIO_EXPORT HxAudioConfig : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString userSelectedCameraName READ userSelectedCameraName WRITE setUserSelectedCameraName
                   NOTIFY userSelectedCameraIdChanged)
    Q_PROPERTY(QString userSelectedInputDeviceName READ userSelectedInputDeviceName WRITE
                   setUserSelectedInputDeviceName NOTIFY userSelectedInputDeviceNameChanged)
    Q_PROPERTY(QString userSelectedOutputDeviceName READ userSelectedOutputDeviceName WRITE
                   setUserSelectedOutputDeviceName NOTIFY userSelectedOutputDeviceNameChanged)

public:
    static HxAudioConfig *instance();
    static QString fileName();

    // The camera is kept under the string given to the setter, an id, while the two audio devices
    // are kept by friendly name.
    QString userSelectedCameraName() const { return m_cameraId; }
    void setUserSelectedCameraName(const QString &id);
    QString userSelectedInputDeviceName() const { return m_microphoneName; }
    void setUserSelectedInputDeviceName(const QString &name);
    QString userSelectedOutputDeviceName() const { return m_speakerName; }
    void setUserSelectedOutputDeviceName(const QString &name);

Q_SIGNALS:
    void userSelectedCameraIdChanged();
    void userSelectedInputDeviceNameChanged();
    void userSelectedOutputDeviceNameChanged();

private:
    HxAudioConfig();
    ~HxAudioConfig() override;

    QString m_microphoneName;
    QString m_speakerName;
    QString m_cameraId;
    // Owned; deleted in the destructor.
    QSettings *m_settings;
};
