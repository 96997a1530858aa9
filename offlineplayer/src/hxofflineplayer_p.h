#pragma once

#include "hxofflineplayer.h"

#include <QPointer>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

class HxOfflinePlayerPrivate
{
public:
    explicit HxOfflinePlayerPrivate(HxOfflinePlayer *q)
        : q_ptr(q)
    {
    }

    void setStatus(HxOfflinePlayer::Status status);
    void applyCommandLine(const QString &linkPassword);
    void sendLogin(const QString &username, const QString &password);
    void onLoginFinished(QNetworkReply *reply);
    void onLoginDeadline();
    // The one end of a sign-in request: the answer's body, empty for none.
    void endLogin(const QByteArray &answer);
    void completeSignIn();
    void failSignIn(const QString &message);

    HxOfflinePlayer *const q_ptr;
    HxOfflinePlayer::Status status = HxOfflinePlayer::Unsigned;
    QString errorString;
    QString ticket;
    QStringList playList;
    HxHomepageInfo *homepage = nullptr;
    HxCoursesInfo *courses = nullptr;
    HxHistoryInfo *history = nullptr;
    HxSettingsInfo *settings = nullptr;
    HxAccountManager *accounts = nullptr;
    QNetworkAccessManager *network = nullptr;
    QPointer<QNetworkReply> loginReply;
    // The request whose end is still owed; compared only, never used.
    const QNetworkReply *pendingLogin = nullptr;
    QTimer *loginDeadline = nullptr;
    int signInTimeoutMs = 15000;
};

// The per-user id file, "<per-user temp>/<hash of the name>.userid": read
// when it is there, made (exclusively, never through a link) when not.
namespace HxUserIdFile {
QString pathFor(const QString &username);
// The id, or empty when the file could neither be read nor made.
QString readOrCreate(const QString &username);
} // namespace HxUserIdFile
