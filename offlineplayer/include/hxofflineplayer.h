#pragma once

#include <QObject>
#include <QScopedPointer>
#include <QStringList>
#include <QUrl>

class HxAccountManager;
class HxCoursesInfo;
class HxHistoryInfo;
class HxHomepageInfo;
class HxOfflinePlayerPrivate;
class HxSettingsInfo;

// The player's kernel, the QML singleton HxKernel: the page back-ends, the
// account store and the sign-in state. It reads the command line once, at
// construction.
//
// Sign-in goes to "newapi/login.html" under the web API base; when the
// server cannot be reached or refuses, an account that signed in on this
// machine before signs in offline (no ticket, isOnline() false).
class HxOfflinePlayer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorString READ errorString WRITE setErrorString NOTIFY errorStringChanged)
    Q_PROPERTY(QStringList playList READ playList WRITE setPlayList NOTIFY playListChanged)
    Q_PROPERTY(HxHomepageInfo *homepage READ homepage CONSTANT)
    Q_PROPERTY(HxCoursesInfo *courses READ courses CONSTANT)
    Q_PROPERTY(HxHistoryInfo *history READ history CONSTANT)
    Q_PROPERTY(HxSettingsInfo *settings READ settings CONSTANT)
    Q_PROPERTY(HxAccountManager *accounts READ accounts CONSTANT)
    Q_PROPERTY(QUrl webSiteUrl READ webSiteUrl CONSTANT)
    Q_PROPERTY(QUrl registerUrl READ registerUrl CONSTANT)
    Q_PROPERTY(QUrl forgetPasswordUrl READ forgetPasswordUrl CONSTANT)
    Q_PROPERTY(QStringList webSiteQrCode READ webSiteQrCode CONSTANT)

public:
    enum Status { Unsigned = 0, Signing = 1, SignedIn = 2 };
    Q_ENUM(Status)

    explicit HxOfflinePlayer(const QString &linkPassword, QObject *parent = nullptr);
    ~HxOfflinePlayer() override;

    // The live kernel; null before QML first touched HxKernel.
    static HxOfflinePlayer *instance();

    Status status() const;
    QString errorString() const;
    void setErrorString(const QString &errorString);
    QStringList playList() const;
    void setPlayList(const QStringList &playList);
    QString ticket() const;
    // How long a sign-in waits for the web API before it goes on without it
    // (the offline fallback or a message); 15 s unless set.
    void setSignInTimeout(int msec);

    // The time helpers' rules, for the back-ends that need them without a
    // kernel: seconds as "hh:mm:ss" (hours not capped), and back (0 for
    // anything but three ":"-separated parts).
    static QString timeText(int seconds);
    static int secondsOf(const QString &time);

    HxHomepageInfo *homepage() const;
    HxCoursesInfo *courses() const;
    HxHistoryInfo *history() const;
    HxSettingsInfo *settings() const;
    HxAccountManager *accounts() const;
    // The sites' addresses are settings; unset, they are invalid and
    // openUrl() refuses them.
    QUrl webSiteUrl() const;
    QUrl registerUrl() const;
    QUrl forgetPasswordUrl() const;
    // The web site's address as QR modules: a row per string, "1" dark;
    // empty while the address is unset.
    QStringList webSiteQrCode() const;

Q_SIGNALS:
    void statusChanged();
    void errorStringChanged();
    void playListChanged();
    void callVideoPlayerWindowRequested();
    void closeVideoPlayerWindowRequested();

public Q_SLOTS:
    void signIn(const QString &username, const QString &password);
    void callVideoPlayerWindow();
    void closeVideoPlayerWindow();
    void switchUser();
    QString getLocalTimeString(int val);
    QString getLocalDate(qlonglong val);
    int getUnixTime(const QString &time);
    // http and https addresses, and local files inside the download folder.
    bool openUrl(const QUrl &url);
    bool isOnline();
    // Folder dialogs hand out URLs and the media player takes them: the
    // conversions go through QUrl's local-file rules, never by cutting or
    // gluing "file:///" (which leaves a relative path on this system).
    QString localPath(const QUrl &url);
    QUrl localFileUrl(const QString &path);

private:
    QScopedPointer<HxOfflinePlayerPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxOfflinePlayer)
};
