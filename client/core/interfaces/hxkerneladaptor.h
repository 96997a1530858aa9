#pragma once

#include <QObject>
#include <QScopedPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

class HxKernelAdaptorPrivate;

// The core's controller and the source of the kernel interface: it hosts
// the node with all six sources, reads the teacher's credentials at start,
// keeps the per-user credential files and starts the route processes.
class HxKernelAdaptor : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("RemoteObject Type", "HxKernel")
    Q_CLASSINFO("RemoteObject Signature", "d8d65bd0467d5da3a7a1057ab21b8fc9b21d48ab")
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString roomid READ roomid WRITE setRoomid NOTIFY roomidChanged)
    Q_PROPERTY(QString userid READ userid WRITE setUserid NOTIFY useridChanged)
    Q_PROPERTY(QString accessToken READ accessToken WRITE setAccessToken NOTIFY accessTokenChanged)
    Q_PROPERTY(QString mqttHost READ mqttHost WRITE setMqttHost NOTIFY mqttHostChanged)
    Q_PROPERTY(QString mqttPort READ mqttPort WRITE setMqttPort NOTIFY mqttPortChanged)
    Q_PROPERTY(QString ossEndPoint READ ossEndPoint WRITE setOssEndPoint NOTIFY ossEndPointChanged)
    Q_PROPERTY(QString ossAccessId READ ossAccessId WRITE setOssAccessId NOTIFY ossAccessIdChanged)
    Q_PROPERTY(QString ossBucketName READ ossBucketName WRITE setOssBucketName NOTIFY ossBucketNameChanged)
    Q_PROPERTY(
        QString ossAccessSecret READ ossAccessSecret WRITE setOssAccessSecret NOTIFY ossAccessSecretChanged)
    Q_PROPERTY(QString ossDomainName READ ossDomainName WRITE setOssDomainName NOTIFY ossDomainNameChanged)
    Q_PROPERTY(QStringList passwordList READ passwordList CONSTANT)
    Q_PROPERTY(
        int desktopShareHwnd READ desktopShareHwnd WRITE setDesktopShareHwnd NOTIFY desktopShareHwndChanged)
    Q_PROPERTY(bool hasNewVersion READ hasNewVersion WRITE setHasNewVersion NOTIFY hasNewVersionChanged)

public:
    explicit HxKernelAdaptor(QObject *parent = nullptr);
    ~HxKernelAdaptor() override;

    // Creates the adaptor (parent: the application), reads the start-up
    // credentials and hosts the node with the six sources. True on success;
    // later calls return true at once.
    static bool initializeAdaptor();
    // The adaptor, or null.
    static HxKernelAdaptor *instance();

    // Starts `route` with `arguments` followed by "--host-url" and the node
    // URL; false when no node is hosted or the route's process cannot start.
    bool call(const QString &route, const QStringList &arguments = QStringList());
    void quitRoute(const QString &route);
    // "local:live.<8 hex>", empty before hosting.
    QUrl hostUrl() const;

    QString username() const;
    QString password() const;
    QString roomid() const;
    QString userid() const;
    QString accessToken() const;
    QString mqttHost() const;
    QString mqttPort() const;
    QString ossEndPoint() const;
    QString ossAccessId() const;
    QString ossBucketName() const;
    QString ossAccessSecret() const;
    QString ossDomainName() const;
    QStringList passwordList() const;
    int desktopShareHwnd() const;
    bool hasNewVersion() const;

    void setUsername(const QString &username);
    void setPassword(const QString &password);
    void setRoomid(const QString &roomid);
    void setUserid(const QString &userid);
    void setAccessToken(const QString &accessToken);
    void setMqttHost(const QString &mqttHost);
    void setMqttPort(const QString &mqttPort);
    void setOssEndPoint(const QString &ossEndPoint);
    void setOssAccessId(const QString &ossAccessId);
    void setOssBucketName(const QString &ossBucketName);
    void setOssAccessSecret(const QString &ossAccessSecret);
    void setOssDomainName(const QString &ossDomainName);
    void setDesktopShareHwnd(int desktopShareHwnd);
    void setHasNewVersion(bool hasNewVersion);

Q_SIGNALS:
    void usernameChanged();
    void passwordChanged();
    void roomidChanged();
    void useridChanged();
    void accessTokenChanged();
    void mqttHostChanged();
    void mqttPortChanged();
    void ossEndPointChanged();
    void ossAccessIdChanged();
    void ossBucketNameChanged();
    void ossAccessSecretChanged();
    void ossDomainNameChanged();
    void desktopShareHwndChanged(int value);
    void hasNewVersionChanged();

public Q_SLOTS:
    void quit();

protected:
    HxKernelAdaptor(HxKernelAdaptorPrivate &dd, QObject *parent);

private:
    QScopedPointer<HxKernelAdaptorPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxKernelAdaptor)
};
