#pragma once

#include <hxmqttinterface.h>

#include <QAbstractListModel>
#include <QObject>
#include <QScopedPointer>

class HxLiveConfigPrivate;
class HxMiniAppItem;
class HxWhitingConfig;

// The live-room settings of a UI process ("HxKernel.liveConfig"): the push
// and pull addresses from the web API (optionally through HTTP-DNS), the
// countdown to the automatic recording, the rest and its countdown, the
// local rest's mute, the monitor screenshot upload while pushing, and the
// mini apps with the beauty filter. Works on the live-config replica where
// the process has one; without it only the local state lives.
//
// HTTP-DNS: the setting "live/httpdns" switches it on; the resolver is the
// IPv4 address (optionally ":port") in HX_HTTPDNS_SERVER and its account
// number in HX_HTTPDNS_ACCOUNT. Only IPv4 literals of its answer are used.
class HxLiveConfig : public QObject, public HxMqttInterface
{
    Q_OBJECT
    Q_INTERFACES(HxMqttInterface)
    Q_PROPERTY(bool layerShow READ layerShow WRITE setLayerShow NOTIFY layerShowChanged)
    Q_PROPERTY(bool videoShow READ videoShow WRITE setVideoShow NOTIFY videoShowChanged)
    Q_PROPERTY(QString transitionUsername READ transitionUsername WRITE setTransitionUsername NOTIFY
                   transitionUsernameChanged)
    Q_PROPERTY(bool activePip READ activePip WRITE setActivePip NOTIFY activePipChanged)
    Q_PROPERTY(bool pipLiveMode READ pipLiveMode WRITE setPipLiveMode NOTIFY pipLiveModeChanged)
    Q_PROPERTY(bool videoLiveMode READ videoLiveMode WRITE setVideoLiveMode NOTIFY videoLiveModeChanged)
    Q_PROPERTY(QString durationTime READ durationTime NOTIFY durationTimeChanged)
    Q_PROPERTY(QAbstractListModel *appModel READ appModel CONSTANT)
    Q_PROPERTY(bool resting READ resting NOTIFY restingChanged)
    Q_PROPERTY(QString restTime READ restTime NOTIFY restTimeChanged)
    Q_PROPERTY(bool localResting READ localResting NOTIFY localRestingChanged)
    Q_PROPERTY(bool videoCheck READ videoCheck CONSTANT)
    Q_PROPERTY(bool allowRecording READ allowRecording NOTIFY allowRecordingChanged)
    Q_PROPERTY(QString recordingText READ recordingText NOTIFY recordingTextChanged)
    Q_PROPERTY(HxMiniAppItem *appraiseAppItem READ appraiseAppItem CONSTANT)
    Q_PROPERTY(HxMiniAppItem *clickerAppItem READ clickerAppItem CONSTANT)
    Q_PROPERTY(HxMiniAppItem *timerAppItem READ timerAppItem CONSTANT)
    Q_PROPERTY(HxMiniAppItem *signsAppItem READ signsAppItem CONSTANT)
    Q_PROPERTY(HxMiniAppItem *effectsAppItem READ effectsAppItem CONSTANT)
    Q_PROPERTY(HxMiniAppItem *lotteryAppItem READ lotteryAppItem CONSTANT)
    Q_PROPERTY(HxMiniAppItem *screenShareAppItem READ screenShareAppItem CONSTANT)
    Q_PROPERTY(HxMiniAppItem *whitingAppItem READ whitingAppItem CONSTANT)
    Q_PROPERTY(HxMiniAppItem *audioAppItem READ audioAppItem CONSTANT)
    Q_PROPERTY(HxMiniAppItem *videoAppItem READ videoAppItem CONSTANT)
    Q_PROPERTY(HxWhitingConfig *whitening READ whitening CONSTANT)
    Q_PROPERTY(int speakerVolume READ speakerVolume WRITE setSpeakerVolume NOTIFY speakerVolumeChanged)

public:
    explicit HxLiveConfig(QObject *parent);
    ~HxLiveConfig() override;

    bool layerShow() const;
    void setLayerShow(bool value);
    bool videoShow() const;
    void setVideoShow(bool value);
    QString transitionUsername() const;
    void setTransitionUsername(const QString &name);
    bool activePip() const;
    void setActivePip(bool value);
    bool pipLiveMode() const;
    void setPipLiveMode(bool value);
    bool videoLiveMode() const;
    void setVideoLiveMode(bool value);
    QString durationTime() const;
    QAbstractListModel *appModel() const;
    bool resting() const;
    QString restTime() const;
    bool localResting() const;
    bool videoCheck() const { return true; }
    bool allowRecording() const;
    void setAllowRecording(bool allow);
    QString recordingText() const;
    HxMiniAppItem *appraiseAppItem() const;
    HxMiniAppItem *clickerAppItem() const;
    HxMiniAppItem *timerAppItem() const;
    HxMiniAppItem *signsAppItem() const;
    HxMiniAppItem *effectsAppItem() const;
    HxMiniAppItem *lotteryAppItem() const;
    HxMiniAppItem *screenShareAppItem() const;
    HxMiniAppItem *whitingAppItem() const;
    HxMiniAppItem *audioAppItem() const;
    HxMiniAppItem *videoAppItem() const;
    HxWhitingConfig *whitening() const;
    int speakerVolume() const;
    void setSpeakerVolume(int volume);
    // "yyyy-MM-dd hh:mm:ss" of the room's class start; no signal.
    void setClassStartTime(const QString &time);

    QStringList paths() const override;
    void onMessage(const QString &path, const QJsonObject &data) override;
    bool isDebugEnabled() const override;

Q_SIGNALS:
    void layerShowChanged();
    void videoShowChanged();
    void transitionAccepted();
    void transitionRejected();
    void transitionUsernameChanged();
    void activePipChanged();
    void pipLiveModeChanged();
    void videoLiveModeChanged();
    void durationTimeChanged();
    void allowRecordingChanged();
    void recordingTextChanged();
    void restingChanged();
    void localRestingChanged();
    void restTimeChanged();
    void speakerVolumeChanged();
    void retryRequested();
    void audioDataLost();
    void videoDataLost();

public Q_SLOTS:
    void initialize();
    void takeRest(int minutes);
    void cancelRest();
    void invokeBrokenStatus();

private:
    QScopedPointer<HxLiveConfigPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxLiveConfig)
    friend class HxLiveConfigPrivate;
};
