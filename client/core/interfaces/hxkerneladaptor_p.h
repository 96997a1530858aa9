#pragma once

#include "hxkerneladaptor.h"

#include <QDateTime>
#include <QPointer>
#include <QVector>

struct HxPlayerSourceMakers;

class QRemoteObjectHost;

class HxKernelAdaptorPrivate
{
public:
    explicit HxKernelAdaptorPrivate(HxKernelAdaptor *q)
        : q_ptr(q)
    {
    }
    virtual ~HxKernelAdaptorPrivate() = default;

    // What the start-up arguments say; each field is set only when an
    // argument named it.
    struct Credentials
    {
        QString username;
        QString password;
        bool hasNewVersion = false;
        bool usernameGiven = false;
        bool passwordGiven = false;
    };
    // The start-up table: links "hxlive://nickname=...&password=...", and
    // "--username", "--password", "--hasNewVersion" each with its value.
    static void applyArguments(const QStringList &arguments, Credentials *credentials);
    // The core's command line as passed on to "/loginUi": without the
    // password option and its value and without links, which carry the
    // password too (the login process reads it from its replica).
    static QStringList forwardedArguments(const QStringList &arguments);

    // Today's history lines of `path`, newest first. Older lines are
    // removed from the file; today's stay.
    static QStringList loadPasswordHistory(const QString &path, const QDate &today);
    // Rewrites the history: drops the lines of `password`, appends the new
    // one. The file is private to the user (0600).
    static void recordPassword(const QString &path, const QString &roomid, const QString &password,
                               const QDateTime &now);
    static void writeUsername(const QString &path, const QString &username);

    void loadCredentials();
    bool hostSources();
    // Makes and remotes the players' sources whose makers are given, as
    // children of the adaptor.
    void enablePlayerSources(const HxPlayerSourceMakers &makers);
    // The same on the running adaptor, once it hosts: the program's core
    // route hands it the makers of the players module.
    static void enablePlayerSourcesOf(const HxPlayerSourceMakers &makers);

    HxKernelAdaptor *const q_ptr;
    Q_DECLARE_PUBLIC(HxKernelAdaptor)
    QRemoteObjectHost *host = nullptr;
    QVector<QPointer<QObject>> playerSources;
    QString username;
    QString password;
    QString roomid;
    QString userid;
    QString accessToken;
    QString mqttHost;
    QString mqttPort;
    QString ossEndPoint;
    QString ossAccessId;
    QString ossBucketName;
    QString ossAccessSecret;
    QString ossDomainName;
    QStringList passwordList;
    int desktopShareHwnd = -1;
    bool hasNewVersion = false;
    QUrl hostUrl;
};
