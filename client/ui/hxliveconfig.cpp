#include "hxliveconfig.h"
#include "hxliveconfig_p.h"

#include "hxactiveuser.h"
#include "hxliveconfigreplica.h"
#include "hxminiappitem.h"
#include "hxreadyinfo.h"
#include "hxteacherkernel.h"
#include "hxwhitingconfig.h"
#include "hxservertopic.h"

#include <hxmqttservice.h>
#include <hxossreply.h>
#include <hxossservice.h>
#include <hxsafeurl.h>
#include <hxsharedbus.h>
#include <hxwebreply.h>
#include <hxwebservice.h>
#include <mvscheduler.h>
#include <mvstandardpaths.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QTimer>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcLiveConfig, "Hx.LiveConfig")

namespace {

const char TimeFormat[] = "yyyy-MM-dd hh:mm:ss";
const int RecordingLeadSeconds = 300;

QString span(const char *style, int placeholder)
{
    return QStringLiteral("<span style=\"%1\">%%2</span>").arg(QLatin1String(style)).arg(placeholder);
}

const char NoteStyle[] = " font-size:12px; color:#ffffff;";
const char NumberStyle[] = " font-family:'Microsoft YaHei'; font-size:20px; color:#ff895f;";
const char UnitStyle[] = " font-family:'Microsoft YaHei'; font-size:12px; color:#ffffff;";

QString richLine(int numbers)
{
    QString first = span(NoteStyle, 1);
    int placeholder = 2;
    for (int i = 0; i < numbers; ++i) {
        first += span(NumberStyle, placeholder++);
        first += span(UnitStyle, placeholder++);
    }
    return QStringLiteral("<html><head/><body><p>") + first + QStringLiteral("</p><p>")
        + span(UnitStyle, placeholder) + QStringLiteral("</p></body></html>");
}

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

HxLiveConfigPrivate::HxLiveConfigPrivate(HxLiveConfig *owner)
    : owner(owner)
    , screenshotFile(MvStandardPaths::tempPath(QString::number(QCoreApplication::applicationPid())
                                               + QStringLiteral(".jpg")))
    , classStartTime(QDateTime::currentDateTime().toString(QLatin1String(TimeFormat)))
{
}

QString HxLiveConfigPrivate::countdownText(qint64 seconds, const QDateTime &start)
{
    if (seconds <= 0)
        return QStringLiteral("00:00:00");
    const QString note = HxLiveConfig::tr("class start is") + start.toString(QStringLiteral("hh:mm"))
        + HxLiveConfig::tr("please begin on time");
    const qint64 h = seconds / 3600, m = (seconds - 3600 * h) / 60, s = seconds % 60;
    if (h == 0)
        return richLine(2).arg(HxLiveConfig::tr("to reacording"), twoDigits(m), HxLiveConfig::tr("minute"),
                               twoDigits(s), HxLiveConfig::tr("second"), note);
    return richLine(3).arg(HxLiveConfig::tr("to reacording"), twoDigits(h), HxLiveConfig::tr("hour"),
                           twoDigits(m), HxLiveConfig::tr("minute"), twoDigits(s), HxLiveConfig::tr("second"),
                           note);
}

QString HxLiveConfigPrivate::restText(qint64 seconds)
{
    if (seconds <= 0)
        return QStringLiteral("00:00");
    return QStringLiteral("%1:%2").arg(twoDigits(seconds / 60), twoDigits(seconds % 60));
}

QString HxLiveConfigPrivate::pushUrlFromTemplate(const QString &format, const QString &address)
{
    QString url = format;
    return url.replace(QLatin1String("/%s/"), QLatin1Char('/') + address + QLatin1Char('/'));
}

bool HxLiveConfigPrivate::isIpv4Literal(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

void HxLiveConfigPrivate::requestPushUrl()
{
    HxLiveConfigReplica *live = HxLiveConfigReplica::instance();
    if (!live || pendingPush)
        return;
    if (live->livePushUrl().isValid()) {
        qCInfo(lcLiveConfig, "Skip requestPushUrl();");
        return;
    }
    pendingPush = HxWebService::instance()->httpGet(QStringLiteral("api/v1/push"));
    if (pendingPush)
        QObject::connect(pendingPush, &HxWebReply::finished, owner,
                         [this](int statusCode, const QJsonValue &data) { onPushReply(statusCode, data); });
}

void HxLiveConfigPrivate::requestPullUrl()
{
    HxLiveConfigReplica *live = HxLiveConfigReplica::instance();
    if (!live || pendingPull)
        return;
    if (live->livePullUrl().isValid()) {
        qCInfo(lcLiveConfig, "Skip requestPullUrl();");
        return;
    }
    pendingPull = HxWebService::instance()->httpGet(QStringLiteral("api/v1/pull"));
    if (pendingPull)
        QObject::connect(pendingPull, &HxWebReply::finished, owner,
                         [this](int statusCode, const QJsonValue &data) { onPullReply(statusCode, data); });
}

void HxLiveConfigPrivate::onPushReply(int statusCode, const QJsonValue &data)
{
    pendingPush = nullptr;
    if (statusCode != 200)
        return;
    const QJsonObject object = data.toObject();
    const QString rtmp = object.value(QLatin1String("rtmp")).toString();
    const QString vhost = object.value(QLatin1String("vhost")).toString();
    const QString format = object.value(QLatin1String("format")).toString();
    if (!vhost.isEmpty() && !format.isEmpty())
        lookUpHost(vhost, format);
    else
        qCInfo(lcLiveConfig, "httpdns disabled(unsupport).");
    qCInfo(lcLiveConfig, "live push url: %s", qPrintable(hxSafeUrl(rtmp)));
    if (HxLiveConfigReplica *live = HxLiveConfigReplica::instance())
        live->setLivePushUrl(QUrl(rtmp, QUrl::TolerantMode));
}

void HxLiveConfigPrivate::onPullReply(int statusCode, const QJsonValue &data)
{
    pendingPull = nullptr;
    if (statusCode != 200)
        return;
    const QString rtmp = data.toObject().value(QLatin1String("rtmp")).toString();
    qCInfo(lcLiveConfig, "live pull url: %s", qPrintable(hxSafeUrl(rtmp)));
    if (HxLiveConfigReplica *live = HxLiveConfigReplica::instance())
        live->setLivePullUrl(QUrl(rtmp, QUrl::TolerantMode));
}

void HxLiveConfigPrivate::lookUpHost(const QString &vhost, const QString &format)
{
    QSettings *settings = MvScheduler::settings();
    const bool enabled = settings ? settings->value(QStringLiteral("live/httpdns"), false).toBool() : true;
    qCInfo(lcLiveConfig, "httpdns vhost: %s, format: %s", qPrintable(vhost), qPrintable(format.section(QLatin1Char('?'), 0, 0)));
    if (!enabled) {
        qCInfo(lcLiveConfig, "httpdns disabled");
        return;
    }
    const QString server = qEnvironmentVariable("HX_HTTPDNS_SERVER", QStringLiteral("127.0.0.1"));
    const QString account = qEnvironmentVariable("HX_HTTPDNS_ACCOUNT", QStringLiteral("100000"));
    QUrl url(QStringLiteral("http://%1/%2/d").arg(server, account));
    url.setQuery(QUrlQuery {{QStringLiteral("host"), vhost}});
    QNetworkReply *reply = HxWebService::instance()->manager()->get(QNetworkRequest(url));
    QObject::connect(reply, &QNetworkReply::finished, owner,
                     [this, reply, format] { onResolverReply(reply, format); });
}

void HxLiveConfigPrivate::onResolverReply(QNetworkReply *reply, const QString &format)
{
    reply->deleteLater();
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    if (!document.isObject())
        return;
    const QJsonObject answer = document.object();
    resolvedHost = answer.value(QLatin1String("host")).toString();
    for (const QJsonValue &ip : answer.value(QLatin1String("ips")).toArray()) {
        const QString address = ip.toString();
        if (isIpv4Literal(address))
            resolvedAddresses.append(address);
        else
            qCWarning(lcLiveConfig) << "httpdns: not an IPv4 address, skipped:" << address;
    }
    qCInfo(lcLiveConfig, "httpdns: %s %s", qPrintable(resolvedHost),
           qPrintable(resolvedAddresses.join(QLatin1Char(';'))));
    if (resolvedAddresses.isEmpty())
        return;
    const QString url = pushUrlFromTemplate(format, resolvedAddresses.first());
    qCInfo(lcLiveConfig, "live push url: %s", qPrintable(hxSafeUrl(url)));
    if (HxLiveConfigReplica *live = HxLiveConfigReplica::instance())
        live->setLivePushUrl(QUrl(url, QUrl::TolerantMode));
}

void HxLiveConfigPrivate::updateRecordingText()
{
    const QDateTime start = QDateTime::fromString(classStartTime, QLatin1String(TimeFormat));
    const qint64 seconds = QDateTime::currentDateTime().secsTo(start) - RecordingLeadSeconds;
    const QString text = countdownText(start.isValid() ? seconds : 0, start);
    if (recordingText == text)
        return;
    recordingText = text;
    Q_EMIT owner->recordingTextChanged();
}

void HxLiveConfigPrivate::updateRestTime()
{
    const qint64 seconds = QDateTime::currentDateTime().secsTo(restEnd);
    if (seconds <= 0)
        restTimer->stop();
    const QString text = restText(seconds);
    if (restTime == text)
        return;
    restTime = text;
    Q_EMIT owner->restTimeChanged();
}

bool HxLiveConfigPrivate::signedInUserPushes() const
{
    HxLiveConfigReplica *live = HxLiveConfigReplica::instance();
    auto *kernel = qobject_cast<HxTeacherKernel *>(owner->parent());
    return live && kernel && kernel->activeUser() && !live->activePusher().isEmpty()
        && live->activePusher() == kernel->activeUser()->userId();
}

void HxLiveConfigPrivate::onRestStatus(bool value)
{
    if (!HxLiveConfigReplica::instance() || value == resting)
        return;
    resting = value;
    Q_EMIT owner->restingChanged();
    restEnd = QDateTime::currentDateTime().addSecs(qint64(restMinutes) * 60);
    if (qobject_cast<HxTeacherKernel *>(owner->parent())) {
        if (resting && signedInUserPushes()) {
            restTimer->start();
            updateRestTime();
        } else {
            restTimer->stop();
        }
    }
    evaluateLocalRest();
}

void HxLiveConfigPrivate::setVideoShow(bool value)
{
    if (videoShow == value)
        return;
    videoShow = value;
    Q_EMIT owner->videoShowChanged();
}

void HxLiveConfigPrivate::evaluateLocalRest()
{
    HxLiveConfigReplica *live = HxLiveConfigReplica::instance();
    if (!live)
        return;
    const bool value = resting && signedInUserPushes();
    qDebug("localResting1 %d %d %d", localResting, resting, value);
    if (value == localResting)
        return;
    localResting = value;
    Q_EMIT owner->localRestingChanged();
    qDebug("localResting2 %d %d %d", localResting, resting, value);
    if (value) {
        savedMicrophoneMute = live->mixerChannel1Mute();
        savedVideoShow = videoShow;
        live->setMixerChannel1Mute(true);
        setVideoShow(false);
    } else {
        if (!savedMicrophoneMute)
            live->setMixerChannel1Mute(false);
        if (savedVideoShow)
            setVideoShow(true);
    }
}

void HxLiveConfigPrivate::onPusherChanged()
{
    HxLiveConfigReplica *live = HxLiveConfigReplica::instance();
    if (!live)
        return;
    if (qobject_cast<HxTeacherKernel *>(owner->parent())) {
        if (signedInUserPushes()) {
            countdownTimer->start();
            updateRecordingText();
        } else {
            countdownTimer->stop();
            live->setActivePush(false);
        }
    }
    live->setSitterMode(false);
    evaluateLocalRest();
}

void HxLiveConfigPrivate::onActivePushChanged()
{
    HxLiveConfigReplica *live = HxLiveConfigReplica::instance();
    if (!live)
        return;
    if (live->activePush()) {
        if (!screenshotTimer) {
            screenshotTimer = new QTimer(owner);
            screenshotTimer->setInterval(5000);
            QObject::connect(screenshotTimer, &QTimer::timeout, owner, [this] { uploadScreenshot(); });
        }
        screenshotTimer->start();
    } else if (screenshotTimer) {
        screenshotTimer->stop();
    }
}

void HxLiveConfigPrivate::uploadScreenshot()
{
    if (!QFile::exists(screenshotFile)) {
        qWarning("screenshot not exist!!!");
        return;
    }
    HxTeacherKernel *kernel = HxTeacherKernel::instance();
    const QString roomId = kernel ? kernel->readyInfo()->roomId() : QString();
    HxOssReply *reply = HxOssService::instance()->uploadFile(
        screenshotFile, QStringLiteral("monitor/") + roomId + QStringLiteral(".jpg"));
    const QString file = screenshotFile;
    QObject::connect(reply, &HxOssReply::uploadFinished, owner, [file](int statusCode) {
        qDebug("screenshot upload %s", qPrintable(QString::number(statusCode)));
        if (statusCode == 200 && !QFile::remove(file))
            qDebug(".....remove local jpg file error");
    });
}

void HxLiveConfigPrivate::createMiniApps()
{
    struct Item
    {
        const char *label;
        const char *icon;
    };
    static const Item table[10] = {
        {QT_TRANSLATE_NOOP("HxLiveConfig", "Appraise"), "footer_appraise.svg"},
        {QT_TRANSLATE_NOOP("HxLiveConfig", "Clicker"), "footer_appitem_clicker.svg"},
        {QT_TRANSLATE_NOOP("HxLiveConfig", "Timer"), "footer_appitem_timer.svg"},
        {QT_TRANSLATE_NOOP("HxLiveConfig", "Signs"), "footer_appitem_signs.svg"},
        {QT_TRANSLATE_NOOP("HxLiveConfig", "Effects"), "footer_appitem_effects.svg"},
        {QT_TRANSLATE_NOOP("HxLiveConfig", "Lottery"), "footer_appitem_lottery.svg"},
        {QT_TRANSLATE_NOOP("HxLiveConfig", "ScreenShare"), "footer_screen_share.svg"},
        {QT_TRANSLATE_NOOP("HxLiveConfig", "Whiting"), "footer_appitem_whiting.svg"},
        {QT_TRANSLATE_NOOP("HxLiveConfig", "Audio"), "footer_appitem_audio.svg"},
        {QT_TRANSLATE_NOOP("HxLiveConfig", "Video"), "footer_appitem_video.svg"},
    };
    appModel = new HxListModel<HxMiniAppItem>(owner);
    for (int i = 0; i < 10; ++i)
        items[i] = new HxMiniAppItem(
            HxLiveConfig::tr(table[i].label),
            QStringLiteral("qrc:/StreamWindow/LiveStreamView/res/") + QLatin1String(table[i].icon), owner);
    // The beauty filter comes last in the grid.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 8, 9, 7})
        appModel->append(items[i]);
    whitening = new HxWhitingConfig(owner);
}

HxLiveConfig::HxLiveConfig(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxLiveConfigPrivate(this))
{
    Q_D(HxLiveConfig);
    HxLiveConfigReplica *live = HxLiveConfigReplica::instance();
    if (live) {
        connect(live, &HxLiveConfigReplica::audioDataLost, this, &HxLiveConfig::audioDataLost);
        connect(live, &HxLiveConfigReplica::videoDataLost, this, &HxLiveConfig::videoDataLost);
    }
    HxSharedBus::attach("2userInfoUpdated()", this, "1initialize()");
    d->countdownTimer = new QTimer(this);
    d->countdownTimer->setInterval(300);
    connect(d->countdownTimer, &QTimer::timeout, this, [d] { d->updateRecordingText(); });
    d->restTimer = new QTimer(this);
    d->restTimer->setInterval(300);
    connect(d->restTimer, &QTimer::timeout, this, [d] { d->updateRestTime(); });
    HxMqttService::instance()->attach(this);
    d->createMiniApps();
    if (live) {
        connect(live, &HxLiveConfigReplica::activePushChanged, this, [d] { d->onActivePushChanged(); });
        connect(live, &HxLiveConfigReplica::activePusherChanged, this, [d] { d->onPusherChanged(); });
        d->onActivePushChanged();
        d->onPusherChanged();
    }
}

HxLiveConfig::~HxLiveConfig() = default;

#define HX_LIVE_FIELD(Type, getter, setter, signal)                                                          \
    Type HxLiveConfig::getter() const                                                                        \
    {                                                                                                        \
        return d_func()->getter;                                                                             \
    }                                                                                                        \
    void HxLiveConfig::setter(Type value)                                                                    \
    {                                                                                                        \
        Q_D(HxLiveConfig);                                                                                   \
        if (d->getter == value)                                                                              \
            return;                                                                                          \
        d->getter = value;                                                                                   \
        Q_EMIT signal();                                                                                     \
    }

HX_LIVE_FIELD(bool, layerShow, setLayerShow, layerShowChanged)
HX_LIVE_FIELD(bool, activePip, setActivePip, activePipChanged)
HX_LIVE_FIELD(bool, pipLiveMode, setPipLiveMode, pipLiveModeChanged)
HX_LIVE_FIELD(bool, videoLiveMode, setVideoLiveMode, videoLiveModeChanged)
HX_LIVE_FIELD(bool, allowRecording, setAllowRecording, allowRecordingChanged)
HX_LIVE_FIELD(int, speakerVolume, setSpeakerVolume, speakerVolumeChanged)

bool HxLiveConfig::videoShow() const
{
    return d_func()->videoShow;
}

void HxLiveConfig::setVideoShow(bool value)
{
    d_func()->setVideoShow(value);
}

QString HxLiveConfig::transitionUsername() const
{
    return d_func()->transitionUsername;
}

void HxLiveConfig::setTransitionUsername(const QString &name)
{
    Q_D(HxLiveConfig);
    if (d->transitionUsername == name)
        return;
    d->transitionUsername = name;
    Q_EMIT transitionUsernameChanged();
}

QString HxLiveConfig::durationTime() const
{
    return d_func()->durationTime;
}

QAbstractListModel *HxLiveConfig::appModel() const
{
    return d_func()->appModel;
}

bool HxLiveConfig::resting() const
{
    return d_func()->resting;
}

QString HxLiveConfig::restTime() const
{
    return d_func()->restTime;
}

bool HxLiveConfig::localResting() const
{
    return d_func()->localResting;
}

QString HxLiveConfig::recordingText() const
{
    return d_func()->recordingText;
}

HxMiniAppItem *HxLiveConfig::appraiseAppItem() const
{
    return d_func()->items[0];
}
HxMiniAppItem *HxLiveConfig::clickerAppItem() const
{
    return d_func()->items[1];
}
HxMiniAppItem *HxLiveConfig::timerAppItem() const
{
    return d_func()->items[2];
}
HxMiniAppItem *HxLiveConfig::signsAppItem() const
{
    return d_func()->items[3];
}
HxMiniAppItem *HxLiveConfig::effectsAppItem() const
{
    return d_func()->items[4];
}
HxMiniAppItem *HxLiveConfig::lotteryAppItem() const
{
    return d_func()->items[5];
}
HxMiniAppItem *HxLiveConfig::screenShareAppItem() const
{
    return d_func()->items[6];
}
HxMiniAppItem *HxLiveConfig::whitingAppItem() const
{
    return d_func()->items[7];
}
HxMiniAppItem *HxLiveConfig::audioAppItem() const
{
    return d_func()->items[8];
}
HxMiniAppItem *HxLiveConfig::videoAppItem() const
{
    return d_func()->items[9];
}

HxWhitingConfig *HxLiveConfig::whitening() const
{
    return d_func()->whitening;
}

void HxLiveConfig::setClassStartTime(const QString &time)
{
    d_func()->classStartTime = time;
}

QStringList HxLiveConfig::paths() const
{
    return {QStringLiteral("live/pusher_update"), QStringLiteral("live/room_rest_status_update")};
}

void HxLiveConfig::onMessage(const QString &path, const QJsonObject &data)
{
    Q_D(HxLiveConfig);
    if (!hxFromServerTopic())
        return;
    if (path == QLatin1String("live/room_rest_status_update")) {
        d->onRestStatus(data.value(QLatin1String("rest_status")).toInt() == 1);
    } else if (path == QLatin1String("live/pusher_update")) {
        if (HxLiveConfigReplica *live = HxLiveConfigReplica::instance())
            live->setActivePusher(data.value(QLatin1String("pusher")).toString());
    }
}

bool HxLiveConfig::isDebugEnabled() const
{
    return false;
}

void HxLiveConfig::initialize()
{
    Q_D(HxLiveConfig);
    d->requestPushUrl();
    d->requestPullUrl();
}

void HxLiveConfig::takeRest(int minutes)
{
    Q_D(HxLiveConfig);
    qCInfo(lcLiveConfig) << "takeRest:" << minutes;
    if (d->resting)
        return;
    d->restMinutes = minutes;
    HxWebService::instance()->httpPut(QStringLiteral("api/v1/room_rest_status"),
                                      QJsonObject {{QStringLiteral("rest_status"), 1}});
}

void HxLiveConfig::cancelRest()
{
    qCInfo(lcLiveConfig, "cancelRest()");
    if (!d_func()->resting)
        return;
    HxWebService::instance()->httpPut(QStringLiteral("api/v1/room_rest_status"),
                                      QJsonObject {{QStringLiteral("rest_status"), 0}});
}

void HxLiveConfig::invokeBrokenStatus() { }
