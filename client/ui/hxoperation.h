#pragma once

#include <hxmqttinterface.h>

#include <QObject>
#include <QScopedPointer>

class HxOperationPrivate;

// The room's promotion information shown to students: a WeChat account
// (title, QR image), a Weibo account and a QQ group (title, number, QR image,
// join keys). Read from the web API, saved back, QR images moved through
// object storage, kept current by the room's update message. The kernel owns
// one; QML reaches it as HxKernel.operation. GUI thread only.
//
// Setting (environment): HX_OPERATION_DEFAULT_QR, the address of the stock
// QR image on the web service's host; a link containing it is used as it
// stands and never downloaded.
class HxOperation : public QObject, public HxMqttInterface
{
    Q_OBJECT
    Q_INTERFACES(HxMqttInterface)
    Q_PROPERTY(bool isLocked READ isLocked WRITE setIsLocked NOTIFY isLockedChanged)
    Q_PROPERTY(Status status READ status WRITE setStatus NOTIFY statusChanged)
    Q_PROPERTY(QString qqTitle READ qqTitle WRITE setQqTitle NOTIFY qqTitleChanged)
    Q_PROPERTY(QString qqQRCode READ qqQRCode WRITE setQqQRCode NOTIFY qqQRCodeChanged)
    Q_PROPERTY(QString qqGroupNumber READ qqGroupNumber WRITE setQqGroupNumber NOTIFY qqGroupNumberChanged)
    Q_PROPERTY(QString configWeb READ configWeb WRITE setConfigWeb NOTIFY configWebChanged)
    Q_PROPERTY(QString configIOS READ configIOS WRITE setConfigIOS NOTIFY configIOSChanged)
    Q_PROPERTY(QString configAndorid READ configAndorid WRITE setConfigAndorid NOTIFY configAndoridChanged)
    Q_PROPERTY(QString wbTitle READ wbTitle WRITE setWbTitle NOTIFY wbTitleChanged)
    Q_PROPERTY(QString wbLink READ wbLink WRITE setWbLink NOTIFY wbLinkChanged)
    Q_PROPERTY(QString wbUID READ wbUID WRITE setWbUID NOTIFY wbUIDChanged)
    Q_PROPERTY(QString wxTitle READ wxTitle WRITE setWxTitle NOTIFY wxTitleChanged)
    Q_PROPERTY(QString wxQRCode READ wxQRCode WRITE setWxQRCode NOTIFY wxQRCodeChanged)
    Q_PROPERTY(QString updateTime READ updateTime WRITE setUpdateTime NOTIFY updateTimeChanged)

public:
    enum Status { normal = 0, uploading = 1, downloading = 2, failed = 3, succeed = 4 };
    Q_ENUM(Status)

    explicit HxOperation(QObject *parent = nullptr);
    ~HxOperation() override;

    // How long succeed and failed show before normal comes back (2000 ms).
    static int statusHoldMs;
    static QString defaultQRCodeAddress();

    bool isLocked() const;
    void setIsLocked(bool locked);
    Status status() const;
    void setStatus(Status status);
#define HX_OPERATION_TEXT(name, setter)                                                                      \
    QString name() const;                                                                                    \
    void setter(const QString &value);
    HX_OPERATION_TEXT(qqTitle, setQqTitle)
    HX_OPERATION_TEXT(qqQRCode, setQqQRCode)
    HX_OPERATION_TEXT(qqGroupNumber, setQqGroupNumber)
    HX_OPERATION_TEXT(configWeb, setConfigWeb)
    HX_OPERATION_TEXT(configIOS, setConfigIOS)
    HX_OPERATION_TEXT(configAndorid, setConfigAndorid)
    HX_OPERATION_TEXT(wbTitle, setWbTitle)
    HX_OPERATION_TEXT(wbLink, setWbLink)
    HX_OPERATION_TEXT(wbUID, setWbUID)
    HX_OPERATION_TEXT(wxTitle, setWxTitle)
    HX_OPERATION_TEXT(wxQRCode, setWxQRCode)
    HX_OPERATION_TEXT(updateTime, setUpdateTime)
#undef HX_OPERATION_TEXT

    Q_INVOKABLE void updateOperationInfo();

    QStringList paths() const override;
    void onMessage(const QString &path, const QJsonObject &data) override;

Q_SIGNALS:
    void isLockedChanged();
    void statusChanged();
    void qqTitleChanged();
    void qqQRCodeChanged();
    void qqGroupNumberChanged();
    void configWebChanged();
    void configIOSChanged();
    void configAndoridChanged();
    void wbTitleChanged();
    void wbLinkChanged();
    void wbUIDChanged();
    void wxTitleChanged();
    void wxQRCodeChanged();
    void updateTimeChanged();
    void uploadOperationInfoFinished(bool success, const QString &message = QString());
    void uploadQRCodeImageFinished(bool success, const QString &message = QString());
    void operationInfoUpdated();

public Q_SLOTS:
    void initialize();

private:
    QScopedPointer<HxOperationPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxOperation)
};
