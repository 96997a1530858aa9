/*
 * Keeps one shared set of live push, pull, device and mixer settings and offers it to other
 * processes through Qt Remote Objects. A write arrives at a setter, the value is kept in the
 * private object behind d_ptr, and the property's NOTIFY signal announces the change. Requests
 * that are not state, such as opening a window or reporting lost data, come in as slots and go out
 * as signals, while the detect window calls go through HxLiveConfigRouteRequests. Replicas match
 * the source by the class-info type and signature, so a change to the properties, signals or slots
 * needs the same change on the replica side.
 */
#pragma once

#include <QObject>
#include <QScopedPointer>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariantMap>

// Declared but not defined, so users of this header do not depend on the stored fields. The full
// type has a virtual destructor, which lets a derived private object be deleted through a pointer
// to this one.
class HxLiveConfigAdaptorPrivate;

// The route starts and ends that the live configuration asks for. The
// kernel source, which runs the routes, connects them. They are not members
// of the remote interface, so they live beside the source, not in it.
class HxLiveConfigRouteRequests : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    // A signal is not stored: a request emitted before the receiver has connected is lost, so the
    // connection has to exist before the first detect window call.
    void callRouteRequested(const QString &route);
    // Names the route again, so the receiver can end the right one without remembering which was
    // started.
    void quitRouteRequested(const QString &route);
};

// The core's source of the live configuration: it stores and announces
// what the processes write, keeps push and pull apart, cancels a push that
// does not go live, owns the frame blocks and relays the window requests.
class HxLiveConfigAdaptor : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("RemoteObject Type", "HxLiveConfig")
    Q_CLASSINFO("RemoteObject Signature", "0fcc468a2256c89599d355d4c710d1757eafc5c9")
    Q_PROPERTY(bool audioDeviceEnabled READ isAudioDeviceEnabled WRITE setAudioDeviceEnabled NOTIFY
                   audioDeviceEnabledChanged)
    Q_PROPERTY(bool videoDeviceEnabled READ isVideoDeviceEnabled WRITE setVideoDeviceEnabled NOTIFY
                   videoDeviceEnabledChanged)
    Q_PROPERTY(
        QString audioDeviceName READ audioDeviceName WRITE setAudioDeviceName NOTIFY audioDeviceNameChanged)
    Q_PROPERTY(
        QString videoDeviceName READ videoDeviceName WRITE setVideoDeviceName NOTIFY videoDeviceNameChanged)
    Q_PROPERTY(double videoMinimumRate READ videoMinimumRate WRITE setVideoMinimumRate NOTIFY
                   videoMinimumRateChanged)
    Q_PROPERTY(
        QSize videoResolution READ videoResolution WRITE setVideoResolution NOTIFY videoResolutionChanged)
    Q_PROPERTY(double videoMaximumRate READ videoMaximumRate WRITE setVideoMaximumRate NOTIFY
                   videoMaximumRateChanged)
    Q_PROPERTY(QUrl livePushUrl READ livePushUrl WRITE setLivePushUrl NOTIFY livePushUrlChanged)
    Q_PROPERTY(QUrl livePullUrl READ livePullUrl WRITE setLivePullUrl NOTIFY livePullUrlChanged)
    Q_PROPERTY(bool sitterMode READ sitterMode WRITE setSitterMode NOTIFY sitterModeChanged)
    Q_PROPERTY(bool activePush READ activePush WRITE setActivePush NOTIFY activePushChanged)
    Q_PROPERTY(bool activePull READ activePull WRITE setActivePull NOTIFY activePullChanged)
    Q_PROPERTY(QString activePusher READ activePusher WRITE setActivePusher NOTIFY activePusherChanged)
    Q_PROPERTY(QSize pushResolution READ pushResolution WRITE setPushResolution NOTIFY pushResolutionChanged)
    Q_PROPERTY(QSize pullResolution READ pullResolution WRITE setPullResolution NOTIFY pullResolutionChanged)
    Q_PROPERTY(QString activePushMemoryName READ activePushMemoryName NOTIFY activePushMemoryNameChanged)
    Q_PROPERTY(QString activePullMemoryName READ activePullMemoryName NOTIFY activePullMemoryNameChanged)
    Q_PROPERTY(bool pushing READ pushing WRITE setPushing NOTIFY pushingChanged)
    Q_PROPERTY(bool pulling READ pulling WRITE setPulling NOTIFY pullingChanged)
    Q_PROPERTY(int pushFps READ pushFps WRITE setPushFps NOTIFY pushFpsChanged)
    Q_PROPERTY(int pullFps READ pullFps WRITE setPullFps NOTIFY pullFpsChanged)
    Q_PROPERTY(int sampleVolume READ sampleVolume WRITE setSampleVolume NOTIFY sampleVolumeChanged)
    Q_PROPERTY(bool mixerChannel1Mute READ mixerChannel1Mute WRITE setMixerChannel1Mute NOTIFY
                   mixerChannel1MuteChanged)
    Q_PROPERTY(bool mixerChannel2Mute READ mixerChannel2Mute WRITE setMixerChannel2Mute NOTIFY
                   mixerChannel2MuteChanged)
    Q_PROPERTY(bool mixerChannel3Mute READ mixerChannel3Mute WRITE setMixerChannel3Mute NOTIFY
                   mixerChannel3MuteChanged)
    Q_PROPERTY(int mixerChannel1Volume READ mixerChannel1Volume WRITE setMixerChannel1Volume NOTIFY
                   mixerChannel1VolumeChanged)
    Q_PROPERTY(int mixerChannel2Volume READ mixerChannel2Volume WRITE setMixerChannel2Volume NOTIFY
                   mixerChannel2VolumeChanged)
    Q_PROPERTY(int mixerChannel3Volume READ mixerChannel3Volume WRITE setMixerChannel3Volume NOTIFY
                   mixerChannel3VolumeChanged)
    Q_PROPERTY(
        bool autoEnterWindow READ autoEnterWindow WRITE setAutoEnterWindow NOTIFY autoEnterWindowChanged)
    Q_PROPERTY(QVariantMap callRequest READ callRequest WRITE setCallRequest NOTIFY callRequestChanged)
    Q_PROPERTY(QVariantMap callResponse READ callResponse WRITE setCallResponse NOTIFY callResponseChanged)
    Q_PROPERTY(QString speakerDeviceName READ speakerDeviceName WRITE setSpeakerDeviceName NOTIFY
                   speakerDeviceNameChanged)
    Q_PROPERTY(int downFlow READ downFlow WRITE setDownFlow NOTIFY downFlowChanged)
    Q_PROPERTY(int upFlow READ upFlow WRITE setUpFlow NOTIFY upFlowChanged)

public:
    // The private class initialises the fields: push and pull resolution are 960x540, the three
    // mixer volumes are 100, and the boolean switches are off.
    explicit HxLiveConfigAdaptor(QObject *parent = nullptr);
    // Must be defined where HxLiveConfigAdaptorPrivate is complete, because the QScopedPointer
    // deletes the private object there. A default body in this header would not compile for files
    // that see the forward declaration alone.
    ~HxLiveConfigAdaptor() override;

    // The process-wide source, or null.
    static HxLiveConfigAdaptor *instance();
    // Where callDetectWindow() and quitDetectWindow() go.
    HxLiveConfigRouteRequests *routeRequests() const;

    // The live core's process ended unexpectedly and a new one took its
    // place, which takes up a push that is on by itself. What the old one
    // reported is void: the push is not live until the new one says so
    // (within the usual time, or it is cancelled), and the teacher is told
    // that pictures were lost.
    void liveCoreRestarted();

    // The getters are bound to their properties by the READ names above, so renaming one means
    // changing its Q_PROPERTY entry as well.
    bool isAudioDeviceEnabled() const;
    bool isVideoDeviceEnabled() const;
    QString audioDeviceName() const;
    QString videoDeviceName() const;
    // Starts at 0.0, as does the maximum, so a reader must expect zero before a rate has been
    // written and not divide by it.
    double videoMinimumRate() const;
    // Starts as QSize(), which is -1 by -1 and for which isValid() is false. Check that before
    // calculating with it, unlike the push and pull resolutions, which start with a usable size.
    QSize videoResolution() const;
    double videoMaximumRate() const;
    QUrl livePushUrl() const;
    QUrl livePullUrl() const;
    bool sitterMode() const;
    // Says that a push is switched on, not that it is live; pushing() tells that. A push can still
    // be cancelled in the time between the two.
    bool activePush() const;
    bool activePull() const;
    QString activePusher() const;
    QSize pushResolution() const;
    QSize pullResolution() const;
    // Has no setter, because the source owns the block and makes up the name. A block for 960x540
    // is called "push_960x540_" followed by eight hex digits; the name is empty when there is no
    // block.
    QString activePushMemoryName() const;
    QString activePullMemoryName() const;
    bool pushing() const;
    bool pulling() const;
    int pushFps() const;
    int pullFps() const;
    int sampleVolume() const;
    bool mixerChannel1Mute() const;
    bool mixerChannel2Mute() const;
    bool mixerChannel3Mute() const;
    // Starts at 100, whereas sampleVolume() starts at 0.
    int mixerChannel1Volume() const;
    int mixerChannel2Volume() const;
    int mixerChannel3Volume() const;
    bool autoEnterWindow() const;
    // Returned by value, so editing the result changes nothing here; pass the edited map to
    // setCallRequest().
    QVariantMap callRequest() const;
    QVariantMap callResponse() const;
    QString speakerDeviceName() const;
    int downFlow() const;
    int upFlow() const;

    void setAudioDeviceEnabled(bool audioDeviceEnabled);
    void setVideoDeviceEnabled(bool videoDeviceEnabled);
    void setAudioDeviceName(const QString &audioDeviceName);
    void setVideoDeviceName(const QString &videoDeviceName);
    void setVideoMinimumRate(double videoMinimumRate);
    void setVideoResolution(const QSize &videoResolution);
    void setVideoMaximumRate(double videoMaximumRate);
    void setLivePushUrl(const QUrl &livePushUrl);
    void setLivePullUrl(const QUrl &livePullUrl);
    void setSitterMode(bool sitterMode);
    // Switching this on asks for a push and does not guarantee one. Callers should watch
    // pushingChanged and pushCanceled to learn how it ended.
    void setActivePush(bool activePush);
    // Push and pull are kept apart, so a caller that switches on both cannot count on both staying
    // on.
    void setActivePull(bool activePull);
    void setActivePusher(const QString &activePusher);
    // The size is part of the block's name, so a block made for 1280x720 has a name that starts
    // with "push_1280x720_", and processes using the old block have to move to the new one.
    void setPushResolution(const QSize &pushResolution);
    void setPullResolution(const QSize &pullResolution);
    void setPushing(bool pushing);
    void setPulling(bool pulling);
    void setPushFps(int pushFps);
    void setPullFps(int pullFps);
    void setSampleVolume(int sampleVolume);
    void setMixerChannel1Mute(bool mixerChannel1Mute);
    void setMixerChannel2Mute(bool mixerChannel2Mute);
    void setMixerChannel3Mute(bool mixerChannel3Mute);
    void setMixerChannel1Volume(int mixerChannel1Volume);
    void setMixerChannel2Volume(int mixerChannel2Volume);
    void setMixerChannel3Volume(int mixerChannel3Volume);
    void setAutoEnterWindow(bool autoEnterWindow);
    void setCallRequest(const QVariantMap &callRequest);
    void setCallResponse(const QVariantMap &callResponse);
    void setSpeakerDeviceName(const QString &speakerDeviceName);
    void setDownFlow(int downFlow);
    void setUpFlow(int upFlow);

Q_SIGNALS:
    // Carries no value, like the signals for the video switch, the two rates, the video resolution
    // and autoEnterWindow; the receiver reads the property itself.
    void audioDeviceEnabledChanged();
    void videoDeviceEnabledChanged();
    void audioDeviceNameChanged(QString name);
    void videoDeviceNameChanged(QString name);
    void videoMinimumRateChanged();
    void videoResolutionChanged();
    void videoMaximumRateChanged();
    void livePushUrlChanged(QUrl url);
    void livePullUrlChanged(QUrl url);
    void sitterModeChanged(bool yes);
    void activePushChanged(bool yes);
    void activePullChanged(bool yes);
    void activePusherChanged(QString pusher);
    void pushResolutionChanged(QSize size);
    void pullResolutionChanged(QSize size);
    // A process attached to the former block must let go of it and attach to the one named here.
    // An empty name means there is no block to attach to.
    void activePushMemoryNameChanged(QString name);
    void activePullMemoryNameChanged(QString name);
    void pushingChanged(bool yes);
    void pullingChanged(bool yes);
    void pushFpsChanged(int fps);
    void pullFpsChanged(int fps);
    void sampleVolumeChanged(int volume);
    void mixerChannel1MuteChanged(bool mute);
    void mixerChannel2MuteChanged(bool mute);
    void mixerChannel3MuteChanged(bool mute);
    void mixerChannel1VolumeChanged(int volume);
    void mixerChannel2VolumeChanged(int volume);
    void mixerChannel3VolumeChanged(int volume);
    void autoEnterWindowChanged();
    void callRequestChanged(QVariantMap request);
    void callResponseChanged(QVariantMap response);
    void speakerDeviceNameChanged(QString name);
    void downFlowChanged(int value);
    void upFlowChanged(int value);
    // This signal and those after it belong to no property. A listener that connects later is not
    // told of earlier ones and has no getter to catch up with.
    void callStreamWindowRequested();
    void quitStreamWindowRequested();
    void callCloudDiskWindowRequested();
    void quitCloudDiskWindowRequested();
    void callDetectWindowRequested();
    void quitDetectWindowRequested();
    // The default argument makes moc register a second form without parameters, so the meta-object
    // lists two signals for this one line.
    void callDeviceSettingRequested(int index = 0);
    void audioDataLost();
    void videoDataLost();
    void pushCanceled();

public Q_SLOTS:
    void callStreamWindow();
    void quitStreamWindow();
    void callCloudDiskWindow();
    void quitCloudDiskWindow();
    void callDetectWindow();
    void quitDetectWindow();
    void callAudioDataLost();
    void callVideoDataLost();

protected:
    // For a derived class that brings its own, larger private object. By the usual Qt idiom it is
    // created with new, since d_ptr deletes what it holds.
    HxLiveConfigAdaptor(HxLiveConfigAdaptorPrivate &dd, QObject *parent);

private:
    // The name d_ptr is fixed: the d_func() that Q_DECLARE_PRIVATE generates looks for it.
    QScopedPointer<HxLiveConfigAdaptorPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxLiveConfigAdaptor)
};
