#pragma once

#include <hxmqttinterface.h>

#include <QAbstractListModel>
#include <QJsonValue>
#include <QObject>
#include <QScopedPointer>

class HxRegistrationObjPrivate;

// The classroom sign-in: the web requests that start and end a sign-in and
// read its figures and record, and the room's messages about it, for one
// window. actionType names the request under way (odd) or last answered
// (even), whatever the answer was, so a failure page can repeat it.
//
// Destroying the object while a sign-in runs ends that sign-in: closing the
// window must not leave the room signing in for ever.
class HxRegistrationObj : public QObject, public HxMqttInterface
{
    Q_OBJECT
    Q_INTERFACES(HxMqttInterface)
    Q_PROPERTY(
        int registeredCount READ registeredCount WRITE setRegisteredCount NOTIFY registeredCountChanged)
    Q_PROPERTY(int sendRegisteredCount READ sendRegisteredCount WRITE setSendRegisteredCount NOTIFY
                   sendRegisteredCountChanged)
    Q_PROPERTY(ActionType actionType READ actionType WRITE setActionType NOTIFY actionTypeChanged)
    Q_PROPERTY(bool isRegistering READ isRegistering WRITE setIsRegistering NOTIFY isRegisteringChanged)
    Q_PROPERTY(QAbstractListModel *registeredStuModel READ registeredStuModel CONSTANT)

public:
    enum ActionType {
        Action_idle = 0,
        Action_beginRegister = 1,
        Action_beginRegisterFinish = 2,
        Action_endRegister = 3,
        Action_endRegisterFinish = 4,
        Action_getSendCount = 5,
        Action_getSendCountFinish = 6,
        Action_getRegisterRecord = 7,
        Action_getRegisterRecordFinish = 8,
    };
    Q_ENUM(ActionType)

    explicit HxRegistrationObj(QObject *parent = nullptr);
    ~HxRegistrationObj() override;

    int registeredCount() const;
    void setRegisteredCount(int count);
    int sendRegisteredCount() const;
    void setSendRegisteredCount(int count);
    ActionType actionType() const;
    void setActionType(ActionType type);
    bool isRegistering() const;
    void setIsRegistering(bool registering);
    QAbstractListModel *registeredStuModel() const;

    // POST "api/v1/sign_start".
    Q_INVOKABLE void beginRegister();
    // POST "api/v1/sign_end".
    Q_INVOKABLE void endRegister();
    // GET "api/v1/sign_in": sign-ins held so far, and whether one runs.
    Q_INVOKABLE void getSendRegisteredCountFromServer();
    // GET "api/v1/sign_list": the students of the last sign-in.
    Q_INVOKABLE void getRegisteredStuListFromServer();

    QStringList paths() const override;
    void onMessage(const QString &path, const QJsonObject &data) override;

    // What the four requests do with their replies; public for the fuzz target.
    void handleBeginReply(int statusCode, const QJsonValue &data);
    void handleEndReply(int statusCode, const QJsonValue &data);
    void handleSendCountReply(int statusCode, const QJsonValue &data);
    void handleRecordReply(int statusCode, const QJsonValue &data);

Q_SIGNALS:
    void registeredCountChanged();
    void sendRegisteredCountChanged();
    void actionTypeChanged();
    void isRegisteringChanged();
    void sigBeginRegisterFinsihed(bool success, const QString &error = QString());
    void sigEndRegisterFinished(bool success, const QString &error = QString());
    void sigGetRegisteredStuFinished(bool success, const QString &error = QString());
    void sigGetSendRegisteredCountFinished(bool success, bool active, const QString &error = QString());

private:
    Q_DECLARE_PRIVATE(HxRegistrationObj)
    QScopedPointer<HxRegistrationObjPrivate> d_ptr;
};
