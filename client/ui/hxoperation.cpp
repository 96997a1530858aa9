/*
 * Holds a room's promotion texts and two QR images and moves them between the web API, object
 * storage and the properties. Reading runs from initialize() through read() to apply(), which sets
 * the texts at once and hands each QR link to applyQr(), where a download may follow. Saving runs
 * from updateOperationInfo() through uploadQr() for the changed images, one after the other, and
 * ends in put(), because the request body needs the object paths set by the uploads. A broker
 * message enters at onMessage() and goes to apply(). Reading and saving share one status and one
 * hold timer, so each stops the timer before it begins.
 */
#include "hxoperation.h"

#include "hxreadyinfo.h"
#include "hxteacherkernel.h"

#include <hxmqttservice.h>
#include <hxossreply.h>
#include <hxossservice.h>
#include <hxsharedbus.h>
#include <hxwebreply.h>
#include <hxwebservice.h>
#include <mvstandardpaths.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTimer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcOperation, "Hx.Operation")

namespace {

const QString FilePrefix = QStringLiteral("file:///");

// One of the two QR images: WeChat or QQ.
struct QrImage
{
    // Path in object storage, empty until uploadQr() has handled this image once. put() prefers it
    // to the property's text.
    QString objectPath;
    QString localFile;
    // Set by setQrProperty() when the value really changes. updateOperationInfo() uploads only
    // images with this mark, and a successful put() clears it.
    bool changed = false;
};

} // namespace

int HxOperation::statusHoldMs = 2000;

class HxOperationPrivate
{
public:
    // The values double as indexes into qr[2], so they have to stay 0 and 1.
    enum Which { WeChat, QQ };

    explicit HxOperationPrivate(HxOperation *owner);

    QString roomId() const;
    void read();
    // fromReply changes only what is logged; a web reply and a broker message fill the properties
    // in the same way.
    void apply(const QJsonObject &record, bool fromReply);
    void applyQr(Which which, const QString &link);
    void setQrProperty(Which which, const QString &value);
    void uploadQr(Which which);
    void put();
    void finishLater(HxOperation::Status status);
    // Returns a reference, so a caller that assigns through it writes the field without a change
    // signal. Use setQrProperty() when the views have to hear of it.
    QString &qrProperty(Which which) { return which == WeChat ? wxQRCode : qqQRCode; }

    HxOperation *owner;
    bool isLocked = true;
    QString qqTitle;
    QString qqQRCode;
    QString qqGroupNumber;
    QString configWeb;
    QString configIOS;
    QString configAndorid;
    QString wbTitle;
    QString wbLink;
    QString wbUID;
    QString wxTitle;
    QString wxQRCode;
    QString updateTime;
    QrImage qr[2];
    HxOperation::Status status = HxOperation::normal;
    // True once initialize() has connected to roomIdChanged, so that repeated calls do not add
    // further connections.
    bool waitsForRoom = false;
    // One timer, so an older result cannot cut a newer one short.
    QTimer *hold;
};

// The timer is a child of the owner and goes with it. Creating it here is possible because the
// owner's QObject base is already built when its d_ptr is initialised.
HxOperationPrivate::HxOperationPrivate(HxOperation *owner)
    : owner(owner)
    , hold(new QTimer(owner))
{
    hold->setSingleShot(true);
    QObject::connect(hold, &QTimer::timeout, owner, [owner] { owner->setStatus(HxOperation::normal); });
}

// Empty while there is no kernel or the room is not known yet. applyQr() refuses to download in
// that state, since the id names the target folder.
QString HxOperationPrivate::roomId() const
{
    HxTeacherKernel *kernel = HxTeacherKernel::instance();
    return kernel ? kernel->readyInfo()->roomId() : QString();
}

// Shows a result and starts the countdown to normal. Starting a running timer restarts it: with a
// hold of 2000 ms, a failure at 0 ms and a success at 1500 ms, normal comes back at 3500 ms and
// not at 2000 ms.
void HxOperationPrivate::finishLater(HxOperation::Status result)
{
    owner->setStatus(result);
    // Back to normal, told to the views as well: a stored value alone
    // would leave them showing the result for ever.
    hold->start(HxOperation::statusHoldMs);
}

void HxOperationPrivate::read()
{
    // A countdown left from an earlier result would otherwise fire in the middle of the request
    // and replace downloading with normal.
    hold->stop();
    owner->setStatus(HxOperation::downloading);
    HxWebReply *reply = HxWebService::instance()->httpGet(QStringLiteral("api/v1/operation_info"));
    if (!reply)
        return finishLater(HxOperation::failed);
    // The owner is the context object, so the lambda, which uses this private part, is
    // disconnected when the owner is destroyed before the reply comes.
    QObject::connect(reply, &HxWebReply::finished, owner, [this](int code, const QJsonValue &data) {
        qCDebug(lcOperation) << "body data is:    " << code
                             << QJsonDocument(data.toObject()).toJson(QJsonDocument::Compact);
        if (code != 200) {
            qCDebug(lcOperation) << "getOperationInfo statusCode:    " << code;
            return finishLater(HxOperation::failed);
        }
        apply(data.toObject(), true);
        // A stock QR link is stored inside apply() at once and gets marked as changed there.
        // Without clearing the mark, the next save would pass that web address to uploadQr() as if
        // it were a local file.
        qr[WeChat].changed = false;
        qr[QQ].changed = false;
    });
}

void HxOperationPrivate::apply(const QJsonObject &record, bool fromReply)
{
    // A missing key and a value that is not a string both give an empty text. The record is
    // therefore taken as complete: a key left out clears its property and does not keep the old
    // value.
    auto text = [&record](const char *key) { return record.value(QLatin1String(key)).toString(); };
    if (record.contains(QStringLiteral("updateTime"))) {
        if (fromReply)
            qCDebug(lcOperation) << "HxOperationPrivate::updateTime " << text("updateTime");
        owner->setUpdateTime(text("updateTime"));
    } else {
        // A record without its own time is stamped with the local clock, so the property then
        // tells when it arrived here.
        owner->setUpdateTime(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    }
    owner->setQqTitle(text("qqgrouptitle"));
    owner->setQqGroupNumber(text("qqgroupnum"));
    owner->setConfigAndorid(text("confand"));
    owner->setConfigWeb(text("confweb"));
    owner->setConfigIOS(text("confios"));
    owner->setWbTitle(text("weibotitle"));
    owner->setWbLink(text("weibolink"));
    owner->setWbUID(text("weibouid"));
    owner->setWxTitle(text("weixintitle"));
    // simplified() strips blanks and line ends around the link; they would otherwise end up in the
    // local file name or the download request.
    const QString weixin = text("weixinlink").simplified();
    if (fromReply)
        qCDebug(lcOperation) << "...oos path:  " << weixin
                             << weixin.contains(HxOperation::defaultQRCodeAddress());
    applyQr(WeChat, weixin);
    applyQr(QQ, text("qqgrouplink").simplified());
}

// The one place where a QR value changes with its signal. An equal value returns early, so setting
// the same image again neither marks it for upload nor wakes the views. The mark is set before the
// signal, so a slot that saves at once already finds it.
void HxOperationPrivate::setQrProperty(Which which, const QString &value)
{
    QString &field = qrProperty(which);
    if (field == value)
        return;
    field = value;
    qr[which].changed = true;
    Q_EMIT(which == WeChat ? owner->wxQRCodeChanged() : owner->qqQRCodeChanged());
}

// Turns a link from the record into a value the views can show. A stock link is used directly,
// while any other link is downloaded first and the property changes only when the file has
// arrived, so the old image stays visible until then and also after a failure.
void HxOperationPrivate::applyQr(Which which, const QString &link)
{
    if (link.isEmpty())
        return finishLater(HxOperation::failed);
    if (link.contains(HxOperation::defaultQRCodeAddress())) {
        setQrProperty(which, link);
        return finishLater(HxOperation::succeed);
    }
    // The last segment becomes a local file name: nothing but a name.
    const QString name = link.section(QLatin1Char('/'), -1);
    // Each room has its own folder, so images with the same name from two rooms do not overwrite
    // each other.
    const QString folder = MvStandardPaths::tempPath(QStringLiteral("operation"), roomId());
    QString local;
    // For "operation/12/images/a.png" the name is "a.png". A link ending in a slash gives an empty
    // name, and "..", "." or a backslash could point outside the folder. In these cases local
    // stays empty and the image ends as failed below.
    if (name.isEmpty() || name == QLatin1String("..") || name == QLatin1String(".") || name.contains('\\')
        || roomId().isEmpty()) {
        qCDebug(lcOperation) << "QR link refused:" << link;
    } else if (!QDir().mkpath(folder)) {
        qCDebug(lcOperation) << "mkdir room id dir failed.";
    } else {
        local = folder + QLatin1Char('/') + name;
    }
    qr[which].localFile = local;
    if (local.isEmpty())
        return finishLater(HxOperation::failed);
    HxOssReply *reply = HxOssService::instance()->downloadFile(link, local);
    QObject::connect(reply, &HxOssReply::downloadFinished, owner, [this, which, local](int code) {
        qCDebug(lcOperation) << (which == WeChat ? "download QR code image from oss statusCode:    "
                                                 : "download qq image from oss statusCode:    ")
                             << code;
        if (code != 200)
            return finishLater(HxOperation::failed);
        qCDebug(lcOperation) << "-----:    " << local;
        // The views get a file URL, not a bare path; uploadQr() turns it back into a path when the
        // image is saved.
        setQrProperty(which, QUrl::fromLocalFile(local).toString());
        finishLater(HxOperation::succeed);
    });
}

// Uploads one image and decides in the reply what comes next. WeChat goes first and calls this
// again for QQ if that image changed too; after QQ, or when QQ is unchanged, put() sends the
// record. A failed upload ends the chain, so the record is not saved with a path whose image is
// not there.
void HxOperationPrivate::uploadQr(Which which)
{
    QString &property = qrProperty(which);
    if (property.isEmpty())
        qCDebug(lcOperation) << "invalid path......";
    if (property.startsWith(FilePrefix))
        property = QUrl(property).toLocalFile();
    const QString local = property;
    // In room 12 the file C:/pics/a.png goes to operation/12/images/a.png. The name comes from the
    // local file alone, so two images with the same name in one room share one object.
    const QString object
        = QStringLiteral("operation/") + roomId() + QStringLiteral("/images/") + QFileInfo(local).fileName();
    qr[which].objectPath = object;
    qCDebug(lcOperation) << QFileInfo(local).absoluteFilePath() << object;
    HxOssReply *reply = HxOssService::instance()->uploadFile(local, object);
    QObject::connect(reply, &HxOssReply::uploadFinished, owner, [this, which](int code) {
        if (code != 200) {
            qCDebug(lcOperation) << (which == WeChat ? "updateWeixinQRCode statusCode:    "
                                                     : "updateQQQRCode statusCode:    ")
                                 << code;
            Q_EMIT owner->uploadOperationInfoFinished(false, QStringLiteral("fail"));
            return finishLater(HxOperation::failed);
        }
        if (which == WeChat && qr[QQ].changed)
            return uploadQr(QQ);
        put();
    });
}

// Sends the complete record, not just the changed fields, and is the last step of a save. The
// changed marks are cleared only on 200, so after a failure the next save uploads the images
// again.
void HxOperationPrivate::put()
{
    auto link = [this](Which which) {
        return qr[which].objectPath.isEmpty() ? qrProperty(which) : qr[which].objectPath;
    };
    const QJsonObject body {
        {QStringLiteral("weixintitle"), wxTitle},   {QStringLiteral("weixinlink"), link(WeChat)},
        {QStringLiteral("weibotitle"), wbTitle},    {QStringLiteral("weibolink"), wbLink},
        {QStringLiteral("weibouid"), wbUID},        {QStringLiteral("qqgrouptitle"), qqTitle},
        {QStringLiteral("qqgrouplink"), link(QQ)},  {QStringLiteral("qqgroupnum"), qqGroupNumber},
        {QStringLiteral("confand"), configAndorid}, {QStringLiteral("confweb"), configWeb},
        {QStringLiteral("confios"), configIOS}};
    HxWebReply *reply = HxWebService::instance()->httpPut(QStringLiteral("api/v1/operation_info"), body);
    if (!reply)
        return finishLater(HxOperation::failed);
    QObject::connect(reply, &HxWebReply::finished, owner, [this](int code) {
        qCDebug(lcOperation) << "upload operation info status code is:    " << code;
        if (code == 200) {
            qr[WeChat].changed = false;
            qr[QQ].changed = false;
            // The status is set before the signal goes out, so a slot on
            // uploadOperationInfoFinished already reads the final status.
            finishLater(HxOperation::succeed);
            Q_EMIT owner->uploadOperationInfoFinished(true, QString());
        } else {
            finishLater(HxOperation::failed);
            Q_EMIT owner->uploadOperationInfoFinished(false, QStringLiteral("fail"));
        }
    });
}

HxOperation::HxOperation(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxOperationPrivate(this))
{
    qRegisterMetaType<HxOperation *>("HxOperation*");
    // The leading 2 is the code that Qt's SIGNAL() macro puts before a signature; SLOT() adds its
    // own code in the same way.
    HxSharedBus::attach("2userInfoUpdated()", this, SLOT(initialize()));
    HxMqttService::instance()->attach(this);
}

HxOperation::~HxOperation() = default;

QString HxOperation::defaultQRCodeAddress()
{
    return qEnvironmentVariable("HX_OPERATION_DEFAULT_QR",
                                QStringLiteral("https://www.mivon.example/static/images/default_qrcode.png"));
}

bool HxOperation::isLocked() const
{
    return d_func()->isLocked;
}

void HxOperation::setIsLocked(bool locked)
{
    Q_D(HxOperation);
    if (d->isLocked == locked)
        return;
    d->isLocked = locked;
    Q_EMIT isLockedChanged();
}

HxOperation::Status HxOperation::status() const
{
    return d_func()->status;
}

void HxOperation::setStatus(Status status)
{
    Q_D(HxOperation);
    if (d->status == status)
        return;
    d->status = status;
    Q_EMIT statusChanged();
}

// Writes a getter and a setter over the private field of the same name. The setter is silent on an
// equal value, so applying an unchanged record does not refresh the views.
#define HX_OPERATION_TEXT(name, setter, signal)                                                              \
    QString HxOperation::name() const                                                                        \
    {                                                                                                        \
        return d_func()->name;                                                                               \
    }                                                                                                        \
    void HxOperation::setter(const QString &value)                                                           \
    {                                                                                                        \
        Q_D(HxOperation);                                                                                    \
        if (d->name == value)                                                                                \
            return;                                                                                          \
        d->name = value;                                                                                     \
        Q_EMIT signal();                                                                                     \
    }
// The two QR properties are not in this list, because their setters also have to mark the image
// for upload.
HX_OPERATION_TEXT(qqTitle, setQqTitle, qqTitleChanged)
HX_OPERATION_TEXT(qqGroupNumber, setQqGroupNumber, qqGroupNumberChanged)
HX_OPERATION_TEXT(configWeb, setConfigWeb, configWebChanged)
HX_OPERATION_TEXT(configIOS, setConfigIOS, configIOSChanged)
HX_OPERATION_TEXT(configAndorid, setConfigAndorid, configAndoridChanged)
HX_OPERATION_TEXT(wbTitle, setWbTitle, wbTitleChanged)
HX_OPERATION_TEXT(wbLink, setWbLink, wbLinkChanged)
HX_OPERATION_TEXT(wbUID, setWbUID, wbUIDChanged)
HX_OPERATION_TEXT(wxTitle, setWxTitle, wxTitleChanged)
HX_OPERATION_TEXT(updateTime, setUpdateTime, updateTimeChanged)
#undef HX_OPERATION_TEXT

QString HxOperation::qqQRCode() const
{
    return d_func()->qqQRCode;
}

void HxOperation::setQqQRCode(const QString &value)
{
    d_func()->setQrProperty(HxOperationPrivate::QQ, value);
}

QString HxOperation::wxQRCode() const
{
    return d_func()->wxQRCode;
}

void HxOperation::setWxQRCode(const QString &value)
{
    d_func()->setQrProperty(HxOperationPrivate::WeChat, value);
}

// Runs whenever the user's data is updated. With a room id it reads at once; without one it waits
// for the id. The connection stays, so each later change to another non-empty room reads that
// room's record too.
void HxOperation::initialize()
{
    Q_D(HxOperation);
    HxTeacherKernel *kernel = HxTeacherKernel::instance();
    if (!kernel)
        return;
    HxReadyInfo *ready = kernel->readyInfo();
    if (!ready->roomId().isEmpty())
        return d->read();
    if (d->waitsForRoom)
        return;
    d->waitsForRoom = true;
    connect(ready, &HxReadyInfo::roomIdChanged, this, [d, ready] {
        if (!ready->roomId().isEmpty())
            d->read();
    });
}

void HxOperation::updateOperationInfo()
{
    Q_D(HxOperation);
    // Stops the countdown of an earlier result, which would otherwise put normal over uploading.
    d->hold->stop();
    setStatus(uploading);
    if (d->qr[HxOperationPrivate::WeChat].changed)
        d->uploadQr(HxOperationPrivate::WeChat);
    else if (d->qr[HxOperationPrivate::QQ].changed)
        d->uploadQr(HxOperationPrivate::QQ);
    else
        d->put();
}

QStringList HxOperation::paths() const
{
    return {QStringLiteral("live/operation_info_update")};
}

void HxOperation::onMessage(const QString &, const QJsonObject &data)
{
    Q_D(HxOperation);
    // An empty object would count as a full record and clear every text.
    if (data.isEmpty())
        return;
    // Only a change made by another user is announced; the echo of one's own save is applied
    // without the signal. The signal comes before apply(), so a directly connected slot still
    // reads the old values.
    if (data.contains(QStringLiteral("uuid"))
        && data.value(QStringLiteral("uuid")).toString() != HxWebService::instance()->userid())
        Q_EMIT operationInfoUpdated();
    d->apply(data, false);
}
