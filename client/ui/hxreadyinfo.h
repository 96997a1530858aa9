/*
 * Puts a room's details, its contacts and the edit calls on them behind one QObject that QML can
 * bind to. Properties read the current values and announce changes through signals without
 * arguments, while the longer operations return nothing and have Finished signals with a success
 * flag and a message for the outcome. The values and both contact objects sit in
 * HxReadyInfoPrivate, so including this header does not pull in the model types. HxTeacherKernel
 * creates the object and passes each room id change on to the crash dump manager.
 */
#pragma once

#include <hxmqttconnectioninterface.h>
#include <hxmqttinterface.h>

#include <QAbstractItemModel>
#include <QAbstractListModel>
#include <QObject>
#include <QScopedPointer>

class HxReadyInfoPrivate;
class HxTeacherKernel;

// The signed-in teacher's room and its contact list. Reads them from the web
// API, shares them with the other UI processes through the lesson-info
// interface, follows their changes by MQTT, and writes edits back. It also
// opens the process's MQTT connection, once the room and the service
// configuration are known.
class HxReadyInfo : public QObject, public HxMqttInterface, public HxMqttConnectionInterface
{
    Q_OBJECT
    Q_INTERFACES(HxMqttInterface HxMqttConnectionInterface)
    Q_PROPERTY(bool isLocked READ isLocked WRITE setIsLocked NOTIFY isLockedChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString roomId READ roomId NOTIFY roomIdChanged)
    Q_PROPERTY(QString roomName READ roomName WRITE setRoomName NOTIFY roomNameChanged)
    Q_PROPERTY(QString address READ address NOTIFY addressChanged)
    Q_PROPERTY(QString area READ area NOTIFY areaChanged)
    Q_PROPERTY(QString city READ city NOTIFY cityChanged)
    Q_PROPERTY(QString province READ province NOTIFY provinceChanged)
    Q_PROPERTY(QString officeType READ officeType NOTIFY officeTypeChanged)
    Q_PROPERTY(QString remark READ remark WRITE setRemark NOTIFY remarkChanged)
    Q_PROPERTY(int advance READ advance NOTIFY advanceChanged)
    Q_PROPERTY(int isAsk READ isAsk NOTIFY isAskChanged)
    Q_PROPERTY(QString bannedTime READ bannedTime NOTIFY bannedTimeChanged)
    Q_PROPERTY(QString startTime READ startTime WRITE setStartTime NOTIFY startTimeChanged)
    Q_PROPERTY(QString endTime READ endTime WRITE setEndTime NOTIFY endTimeChanged)
    Q_PROPERTY(QString updateTime READ updateTime WRITE setUpdateTime NOTIFY updateTimeChanged)
    Q_PROPERTY(QAbstractListModel *masterUsers READ masterUsers CONSTANT)
    Q_PROPERTY(QAbstractItemModel *contactModel READ contactModel CONSTANT)
    Q_PROPERTY(bool contactsModified READ contactsModified NOTIFY contactsModifiedChanged)
    Q_PROPERTY(int onlineNum READ onlineNum WRITE setOnlineNum NOTIFY onlineNumChanged)

public:
    // The kernel creates this object first among its members. HxTeacherKernel::instance() already
    // answers while this constructor runs, but cloudDisk(), operation() and the others, and
    // readyInfo() itself, are not set yet.
    explicit HxReadyInfo(HxTeacherKernel *parent);
    // Must be defined where hxreadyinfo_p.h is included: QScopedPointer deletes HxReadyInfoPrivate
    // and needs the complete type, which is only forward declared here.
    ~HxReadyInfo() override;

    // Starts out true; the private class sets it before any room data arrives.
    bool isLocked() const;
    void setIsLocked(bool locked);
    QString status() const;
    QString roomId() const;
    QString roomName() const;
    void setRoomName(const QString &name);
    QString address() const;
    QString area() const;
    QString city() const;
    QString province() const;
    QString officeType() const;
    QString remark() const;
    void setRemark(const QString &remark);
    int advance() const;
    int isAsk() const;
    QString bannedTime() const;
    QString startTime() const;
    void setStartTime(const QString &time);
    QString endTime() const;
    void setEndTime(const QString &time);
    QString updateTime() const;
    void setUpdateTime(const QString &time);
    // The model properties are CONSTANT, so a binding reads each pointer once. Later changes have
    // to show up through the model's own row and data signals, not by replacing the model.
    QAbstractListModel *masterUsers() const;
    QAbstractItemModel *contactModel() const;
    bool contactsModified() const;
    // Starts at 1, not 0.
    int onlineNum() const;
    void setOnlineNum(int number);

    Q_INVOKABLE void addContact(int role, const QString &name, const QString &phone);
    Q_INVOKABLE void deleteContact(const QString &userId);
    Q_INVOKABLE void updateContacts();
    Q_INVOKABLE void cancelEditContact();
    Q_INVOKABLE void uploadRoomInfo();
    Q_INVOKABLE void modifyUserName(const QString &name);

    QStringList paths() const override;
    // The path does not tell who published the message; hxFromServerTopic() does, by the topic
    // being delivered, and is valid to ask only while the message is handled.
    void onMessage(const QString &path, const QJsonObject &data) override;
    bool isDebugEnabled() const override;
    void onConnected() override;
    void onDisconnected() override;

Q_SIGNALS:
    void isLockedChanged();
    void statusChanged();
    void roomIdChanged();
    void roomNameChanged();
    void addressChanged();
    void areaChanged();
    void cityChanged();
    void provinceChanged();
    void officeTypeChanged();
    void remarkChanged();
    void advanceChanged();
    void startTimeChanged();
    void endTimeChanged();
    void createTimeChanged();
    void isAskChanged();
    void bannedTimeChanged();
    void startClassDateChanged();
    void startClassTimeChanged();
    void endClassTimeChanged();
    void updateTimeChanged();
    void contactsModifiedChanged();
    void onlineNumChanged();
    // The message defaults to an empty string, so a success can be emitted with the flag alone.
    void loadRoomInfoFinished(bool success, const QString &message = QString());
    void uploadRoomInfoFinished(bool success, const QString &message = QString());
    void loadContactFinished(bool success, const QString &message = QString());
    void addContactFinished(bool success, const QString &message = QString());
    void deleteContactFinished(bool success, const QString &message = QString());
    void updateContactFinished(bool success, const QString &message = QString());
    void updateUserNameFinished(bool success, const QString &message = QString());
    void roomInfoUpdated();

public Q_SLOTS:
    void initialize();
    void requestRoomInfo();
    void requestAddressBookInfo();

private:
    QScopedPointer<HxReadyInfoPrivate> d_ptr;
    // Generates d_func(), which goes through a member that has to be called d_ptr.
    Q_DECLARE_PRIVATE(HxReadyInfo)
    friend class HxReadyInfoPrivate;
};
