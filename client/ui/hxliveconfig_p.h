#pragma once

#include "hxliveconfig.h"

#include <hxlistmodel.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>

class HxMiniAppItem;
class HxWebReply;
class HxWhitingConfig;
class QNetworkReply;
class QTimer;

class HxLiveConfigPrivate
{
public:
    explicit HxLiveConfigPrivate(HxLiveConfig *owner);

    // The countdown's rich text for `seconds` left until five minutes
    // before the class start, "00:00:00" when none are left.
    static QString countdownText(qint64 seconds, const QDateTime &start);
    // Minutes and seconds left of a rest; a rest of more than an hour keeps
    // counting its minutes ("75:00").
    static QString restText(qint64 seconds);
    // The template with "/%s/" replaced by the address between slashes.
    static QString pushUrlFromTemplate(const QString &format, const QString &address);
    // Only dotted-quad IPv4 literals may enter a push address.
    static bool isIpv4Literal(const QString &text);

    void requestPushUrl();
    void requestPullUrl();
    void onPushReply(int statusCode, const QJsonValue &data);
    void onPullReply(int statusCode, const QJsonValue &data);
    void lookUpHost(const QString &vhost, const QString &format);
    void onResolverReply(QNetworkReply *reply, const QString &format);
    void updateRecordingText();
    void updateRestTime();
    void onRestStatus(bool resting);
    void evaluateLocalRest();
    void onPusherChanged();
    void onActivePushChanged();
    void uploadScreenshot();
    bool signedInUserPushes() const;
    void createMiniApps();
    void setVideoShow(bool value);

    HxLiveConfig *owner;
    QPointer<HxWebReply> pendingPush;
    QPointer<HxWebReply> pendingPull;
    QString resolvedHost;
    QStringList resolvedAddresses;
    bool layerShow = false;
    bool videoShow = true;
    QString transitionUsername;
    bool activePip = false;
    bool pipLiveMode = false;
    bool videoLiveMode = false;
    QTimer *countdownTimer = nullptr;
    QString durationTime = QStringLiteral("00:00:00");
    QTimer *screenshotTimer = nullptr;
    QString screenshotFile;
    QElapsedTimer screenshotWait; // since the last snapshot found, or the push began
    bool screenshotOverdueReported = false;
    QTimer *restTimer = nullptr;
    QDateTime restEnd;
    QString restTime;
    bool resting = false;
    int restMinutes = 0;
    bool localResting = false;
    bool allowRecording = false;
    QString classStartTime;
    QString recordingText = QStringLiteral("00:00:00");
    bool savedMicrophoneMute = true;
    bool savedVideoShow = false;
    HxListModel<HxMiniAppItem> *appModel = nullptr;
    HxMiniAppItem *items[10] = {};
    HxWhitingConfig *whitening = nullptr;
    int speakerVolume = 100;
};
