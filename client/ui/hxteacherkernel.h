/*
 * Declares the object through which QML reads the client's state and gives it orders. The
 * enumerations, properties and slots are the face QML sees, while the values lie in
 * HxTeacherKernelPrivate behind d_ptr. Orders come in through the slots and the writable
 * properties, server messages through onMessage(), and changes go out through the property
 * signals. The slots return nothing, so a caller learns the outcome from properties and signals.
 */
#pragma once

#include "hxdesktopshare.h"

#include <hxmqttinterface.h>

#include <QObject>
#include <QScopedPointer>

class HxActiveUser;
class HxCloudDisk;
class HxHistoryPassword;
class HxLiveConfig;
class HxOperation;
class HxReadyInfo;
class HxTeacherKernelPrivate;
class QWindow;

// The root back-end object of a UI process ("HxKernel" in QML): the sign-in,
// the service configuration, the room and banned status, the lesson start
// and end, the 60 s network watchdog, the user switch and the end of the
// client. It owns the process's other back-end objects. GUI thread only.
//
// Credentials reach other programs (the launcher, a restarted client) in the
// environment variable HX_START_PASSWORD, never on their command line.
class HxTeacherKernel : public QObject, public HxMqttInterface
{
    Q_OBJECT
    Q_INTERFACES(HxMqttInterface)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorString READ errorString WRITE setErrorString NOTIFY errorStringChanged)
    Q_PROPERTY(RoomStatus roomStatus READ roomStatus NOTIFY roomStatusChanged)
    Q_PROPERTY(BannedStatus bannedStatus READ bannedStatus WRITE setBannedStatus NOTIFY bannedStatusChanged)
    Q_PROPERTY(QuitStatus quitStatus READ quitStatus WRITE setQuitStatus NOTIFY quitStatusChanged)
    Q_PROPERTY(HxReadyInfo *readyInfo READ readyInfo CONSTANT)
    Q_PROPERTY(HxCloudDisk *cloudDisk READ cloudDisk CONSTANT)
    Q_PROPERTY(HxOperation *operation READ operation CONSTANT)
    Q_PROPERTY(HxHistoryPassword *historyPassword READ historyPassword CONSTANT)
    Q_PROPERTY(HxDesktopShare *desktopShare READ desktopShare CONSTANT)
    Q_PROPERTY(HxLiveConfig *liveConfig READ liveConfig CONSTANT)
    Q_PROPERTY(HxActiveUser *activeUser READ activeUser CONSTANT)
    Q_PROPERTY(bool streamWindowVisible READ streamWindowVisible WRITE setStreamWindowVisible NOTIFY
                   streamWindowVisibleChanged)
    Q_PROPERTY(bool cloudDiskWindowVisible READ cloudDiskWindowVisible WRITE setCloudDiskWindowVisible NOTIFY
                   cloudDiskWindowVisibleChanged)
    Q_PROPERTY(bool deviceDetectWindowVisible READ deviceDetectWindowVisible WRITE
                   setDeviceDetectWindowVisible NOTIFY deviceDetectWindowVisibleChanged)
    Q_PROPERTY(bool webDatasDone READ webDatasDone NOTIFY webDatasDoneChanged)

public:
    enum Status { Unsigned = 0, Signing = 1, SignedIn = 2 };
    Q_ENUM(Status)
    enum RoomStatus {
        // Both the starting value and the result of toRoomStatus() for a number outside 0..4. A
        // server value of 2 becomes InClass, while 5 becomes Unknown and not StartClass, so
        // StartClass cannot come from that conversion.
        Unknown = -1,
        Closed = 0,
        Opened = 1,
        InClass = 2,
        Dismissed = 3,
        Disabled = 4,
        StartClass = 5
    };
    Q_ENUM(RoomStatus)
    enum BannedStatus { Banned = 0, Unbanned = 1 };
    // The private object starts with Banned, so readers see that value until something sets
    // Unbanned.
    Q_ENUM(BannedStatus)
    enum QuitStatus { Unquited = 0, Quiting = 1, Quited = 2 };
    Q_ENUM(QuitStatus)

    explicit HxTeacherKernel(QObject *parent = nullptr);
    // Defined out of line because QScopedPointer can delete the private object only where its
    // class is complete, and here it is just declared.
    ~HxTeacherKernel() override;

    // The kernel of this process, null before one exists.
    static HxTeacherKernel *instance();

    // QML can only read status and roomStatus, whereas errorString, bannedStatus and quitStatus
    // are also writable from there.
    Status status() const;
    QString errorString() const;
    void setErrorString(const QString &text);
    RoomStatus roomStatus() const;
    BannedStatus bannedStatus() const;
    void setBannedStatus(BannedStatus status);
    QuitStatus quitStatus() const;
    void setQuitStatus(QuitStatus status);
    // This and the six object getters after it back CONSTANT properties. QML does not watch those
    // for changes, so each pointer has to keep its value once QML has read it.
    HxReadyInfo *readyInfo() const;
    HxCloudDisk *cloudDisk() const;
    HxOperation *operation() const;
    HxHistoryPassword *historyPassword() const;
    HxDesktopShare *desktopShare() const;
    HxLiveConfig *liveConfig() const;
    HxActiveUser *activeUser() const;
    bool streamWindowVisible() const;
    void setStreamWindowVisible(bool visible);
    bool cloudDiskWindowVisible() const;
    void setCloudDiskWindowVisible(bool visible);
    bool deviceDetectWindowVisible() const;
    void setDeviceDetectWindowVisible(bool visible);
    // Starts false. Code that begins to listen late must read the value first, because the signal
    // may already have passed.
    bool webDatasDone() const;

    // Q_INTERFACES lets qobject_cast find these overrides from a plain QObject pointer.
    QStringList paths() const override;
    void onMessage(const QString &path, const QJsonObject &data) override;
    bool isDebugEnabled() const override;

Q_SIGNALS:
    void statusChanged();
    void errorStringChanged();
    void roomStatusChanged();
    void bannedStatusChanged();
    // This signal and networkDisconnected belong to no property, so a listener that connects after
    // the emission has no value to catch up from.
    void liveWindowRequested();
    void networkDisconnected();
    void quitStatusChanged();
    void streamWindowVisibleChanged();
    void cloudDiskWindowVisibleChanged();
    void deviceDetectWindowVisibleChanged();
    void webDatasDoneChanged();

public Q_SLOTS:
    void signIn(const QString &username, const QString &password);
    void dismiss();
    void startClass();
    void startLauncher();
    void showLiveWindow();
    void quitViaNetworkError();
    void activateWindow(QWindow *window);
    void centerWindow(QWindow *window);
    void switchUser();
    void switchUserWithLogin();
    void takeRest(int minutes);
    void cancelRest();
    void quit();
    void openLocalDir();
    void startup();

private:
    QScopedPointer<HxTeacherKernelPrivate> d_ptr;
    // Generates d_func(), which Q_D uses; in const methods it gives a const private object.
    Q_DECLARE_PRIVATE(HxTeacherKernel)
    friend class HxTeacherKernelPrivate;
};
