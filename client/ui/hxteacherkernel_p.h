#pragma once

#include "hxteacherkernel.h"

#include <QJsonObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QTimer;

class HxTeacherKernelPrivate
{
public:
    explicit HxTeacherKernelPrivate(HxTeacherKernel *owner);

    // "<decimal qHash of the SHA-1 of the UTF-8 name>.userid".
    static QString clientIdFileName(const QString &username);
    // The client id kept for `username` in the temporary folder, made and
    // stored on first use.
    static QString readOrCreateClientId(const QString &username);
    // The server's 0..4 as they are, anything else Unknown.
    static HxTeacherKernel::RoomStatus toRoomStatus(int value);
    // The text shown for a failed sign-in.
    static QString signInErrorText(int statusCode, const QString &text);
    // The launcher and a restarted client read the password from here, not
    // from their command line (see HxStartPassword).
    static QProcessEnvironment environmentWithPassword(const QString &password);
    static bool startDetached(const QString &program, const QStringList &arguments, const QString &password);

    void setStatus(HxTeacherKernel::Status value);
    void setRoomStatus(HxTeacherKernel::RoomStatus value);
    void setWebDatasDone();
    void onSignInFinished(int statusCode, const QString &text);
    void failSignIn(int statusCode, const QString &text);
    void requestConfig();
    void applyConfig(const QJsonObject &data);
    void applyReplicaConfig();
    void requestUser();
    void readRoomStatus();
    void readBannedStatus();
    void updateRoomStatus(int status);
    void endLesson();
    void restartClient(const QStringList &arguments, const QString &password);

    HxTeacherKernel *owner;
    HxTeacherKernel::Status status = HxTeacherKernel::Unsigned;
    QString errorString;
    QString username;
    QString password;
    HxTeacherKernel::RoomStatus roomStatus = HxTeacherKernel::Unknown;
    HxTeacherKernel::BannedStatus bannedStatus = HxTeacherKernel::Banned;
    HxReadyInfo *readyInfo = nullptr;
    HxCloudDisk *cloudDisk = nullptr;
    HxOperation *operation = nullptr;
    HxHistoryPassword *historyPassword = nullptr;
    HxDesktopShare *desktopShare = nullptr;
    HxLiveConfig *liveConfig = nullptr;
    HxActiveUser *activeUser = nullptr;
    HxTeacherKernel::QuitStatus quitStatus = HxTeacherKernel::Unquited;
    bool streamWindowVisible = false;
    bool cloudDiskWindowVisible = false;
    bool deviceDetectWindowVisible = false;
    bool webDatasDone = false;
    QTimer *networkWatchdog = nullptr;
    // A sign-in the web service drops (one of another caller in flight)
    // never reports; this gives the login window its button back.
    QTimer *signInGuard = nullptr;

    // Tests shorten these, and start a recording program in place of the
    // client (empty: the client's own executable).
    static QString clientProgram;
    static int signInGuardMs;
    static int networkWatchdogMs;
};
