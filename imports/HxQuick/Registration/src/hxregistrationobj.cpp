/*
 * Sends the four sign-in requests, turns their replies into properties and signals, and follows
 * the count that the room's messages carry. A request method first stores its odd action value,
 * then passes the web reply and a handler to send(). The handler goes through replied(), which
 * stores the even value, then updates the state and finally emits the finished signal. Messages
 * arrive through onMessage() and change the same registeredCount as the replies do. The
 * isRegistering flag also decides whether the destructor posts a last sign_end.
 */
#include "hxregistrationobj.h"

#include "hxstudentmember.h"

#include <hxlistmodel.h>
#include <hxmqttservice.h>
#include <hxwebreply.h>
#include <hxwebservice.h>

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMetaEnum>

Q_LOGGING_CATEGORY(lcRegistration, "Hx.RegistrationObj")

namespace {

// These are message paths of the room, not web paths: the requests below spell out their own
// "api/v1/..." paths. paths() and onMessage() must use the same three.
const QString signStart = QStringLiteral("live/sign_start");
const QString signEnd = QStringLiteral("live/sign_end");
const QString sign = QStringLiteral("live/sign");

// A missing key reads as empty text too, so a member can be built from an incomplete object.
QString textOf(const QJsonObject &object, const char *key)
{
    // A value that is not a string (a number, say) reads as empty text.
    return object.value(QLatin1String(key)).toString();
}

} // namespace

// Holds the state behind the properties. The setters of HxRegistrationObj are the usual way to
// change it, because they emit the change signals.
class HxRegistrationObjPrivate
{
public:
    using Handler = void (HxRegistrationObj::*)(int, const QJsonValue &);

    explicit HxRegistrationObjPrivate(HxRegistrationObj *q)
        : q_ptr(q)
        , members(new HxListModel<HxStudentMember>(q))
    {
    }

    // The handler is called later, from the event loop or the reply's signal, if the object still
    // exists then.
    void send(HxWebReply *reply, Handler handler);
    // The reply's common start: its action value and its debug line.
    void replied(HxRegistrationObj::ActionType answered, int statusCode, const QJsonValue &data,
                 const char *prefix = "");
    void fillMembers(const QJsonArray &array);

    Q_DECLARE_PUBLIC(HxRegistrationObj)
    HxRegistrationObj *const q_ptr;
    // The pointer never changes, which is why the registeredStuModel property can be CONSTANT: a
    // new record changes the rows, not the model.
    HxListModel<HxStudentMember> *const members;
    // Set from the begin and end replies and from "live/sign" messages; the latest one wins.
    int registeredCount = 0;
    int sendRegisteredCount = 0;
    HxRegistrationObj::ActionType actionType = HxRegistrationObj::Action_idle;
    // Set by a successful begin reply or an active send-count reply, and cleared by a successful
    // end reply. It is also writable from outside, and clearing it keeps the destructor from
    // posting.
    bool isRegistering = false;
};

void HxRegistrationObjPrivate::send(HxWebReply *reply, Handler handler)
{
    Q_Q(HxRegistrationObj);
    // Status 0 is not 200, so the handler takes its failure branch. The call is queued so that the
    // request method returns first, with actionType still odd, and the finished signal comes
    // afterwards as it does for a real reply.
    if (!reply) {
        // No reply will ever come: answer as a failed one, so that the
        // window's failure page offers the retry instead of waiting.
        QMetaObject::invokeMethod(
            q, [q, handler] { (q->*handler)(0, QJsonObject()); }, Qt::QueuedConnection);
        return;
    }
    // With q as the context object, Qt drops the connection when q is destroyed, so a late reply
    // cannot call a handler on a dead object.
    QObject::connect(reply, &HxWebReply::finished, q, [q, handler](int statusCode, const QJsonValue &data) {
        (q->*handler)(statusCode, data);
    });
}

// Must run before a handler emits its finished signal, so that listeners already see the even
// action value. The prefix may be empty but not null, since its first character is read.
void HxRegistrationObjPrivate::replied(HxRegistrationObj::ActionType answered, int statusCode,
                                       const QJsonValue &data, const char *prefix)
{
    Q_Q(HxRegistrationObj);
    q->setActionType(answered);
    const QString what = *prefix ? QLatin1String(prefix) + QLatin1String(" body data is:    ")
                                 : QStringLiteral("body data is:    ");
    // The debug stream adds a space after the text's own four, so status 200 is logged as "body
    // data is:" with five spaces before the number; the tests match that text.
    qCDebug(lcRegistration).noquote() << what << statusCode << data;
}

// Replaces the old rows by one row for each element. An element that is not an object gives an
// empty object and so a member with five empty texts: three elements make three rows, whatever
// they hold.
void HxRegistrationObjPrivate::fillMembers(const QJsonArray &array)
{
    members->clear();
    for (const QJsonValue &element : array) {
        const QJsonObject object = element.toObject();
        // The member gets no parent, so it is the clear() calls here and in the destructor that
        // let it go.
        members->append(new HxStudentMember(textOf(object, "room_num"), textOf(object, "nickname"),
                                            textOf(object, "uuid"), textOf(object, "role"),
                                            textOf(object, "system_type")));
    }
}

HxRegistrationObj::HxRegistrationObj(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxRegistrationObjPrivate(this))
{
    // The private object already exists here, so a message that arrives after this can change the
    // count.
    HxMqttService::instance()->attach(this);
}

HxRegistrationObj::~HxRegistrationObj()
{
    Q_D(HxRegistrationObj);
    qDebug() << "HxRegistrationObj::~HxRegistrationObj";
    // The model does not own its members.
    d->members->clear();
    if (!d->isRegistering)
        return;
    // Nothing may handle this reply: the object is gone by then. The action
    // is stored without its signal, which only views of a dying window hear.
    d->actionType = Action_endRegister;
    HxWebService::instance()->httpPost(QStringLiteral("api/v1/sign_end"), QJsonObject {{"is_end", "1"}});
}

// The setter's parameter must be called value. An equal value returns before the store, so a
// second 4 after a 4 emits nothing; a new value is stored first, so listeners read it. Since the
// macro declares d and may return, it should be the setter's whole body.
#define HX_SETTER(member, signal)                                                                            \
    Q_D(HxRegistrationObj);                                                                                  \
    if (d->member == value)                                                                                  \
        return;                                                                                              \
    d->member = value;                                                                                       \
    Q_EMIT signal();

int HxRegistrationObj::registeredCount() const
{
    return d_func()->registeredCount;
}
void HxRegistrationObj::setRegisteredCount(int value)
{
    HX_SETTER(registeredCount, registeredCountChanged)
}
int HxRegistrationObj::sendRegisteredCount() const
{
    return d_func()->sendRegisteredCount;
}
// This setter ends on the same line on which the getter actionType() begins.
void HxRegistrationObj::setSendRegisteredCount(int value) {
    HX_SETTER(sendRegisteredCount,
              sendRegisteredCountChanged)} HxRegistrationObj::ActionType HxRegistrationObj::actionType() const
{
    return d_func()->actionType;
}
void HxRegistrationObj::setActionType(ActionType value)
{
    HX_SETTER(actionType, actionTypeChanged)
}
bool HxRegistrationObj::isRegistering() const
{
    return d_func()->isRegistering;
}
void HxRegistrationObj::setIsRegistering(bool value) {HX_SETTER(isRegistering, isRegisteringChanged)}

QAbstractListModel *HxRegistrationObj::registeredStuModel() const
{
    return d_func()->members;
}

// isRegistering stays as it is until a reply with status 200 arrives; until then only actionType
// shows that something is under way.
void HxRegistrationObj::beginRegister()
{
    Q_D(HxRegistrationObj);
    setActionType(Action_beginRegister);
    d->send(HxWebService::instance()->httpPost(QStringLiteral("api/v1/sign_start"),
                                               QJsonObject {{"is_start", "1"}}),
            &HxRegistrationObj::handleBeginReply);
}

// A failed end leaves isRegistering true, so the user can try again, and destroying the object
// still posts sign_end.
void HxRegistrationObj::endRegister()
{
    Q_D(HxRegistrationObj);
    setActionType(Action_endRegister);
    d->send(
        HxWebService::instance()->httpPost(QStringLiteral("api/v1/sign_end"), QJsonObject {{"is_end", "1"}}),
        &HxRegistrationObj::handleEndReply);
}

void HxRegistrationObj::getSendRegisteredCountFromServer()
{
    Q_D(HxRegistrationObj);
    setActionType(Action_getSendCount);
    d->send(HxWebService::instance()->httpGet(QStringLiteral("api/v1/sign_in"), {}),
            &HxRegistrationObj::handleSendCountReply);
}

void HxRegistrationObj::getRegisteredStuListFromServer()
{
    Q_D(HxRegistrationObj);
    setActionType(Action_getRegisterRecord);
    // Logged after setActionType, so the key printed is Action_getRegisterRecord. valueToKey finds
    // the name because the enum is declared with Q_ENUM.
    qDebug().noquote() << "getRegisteredStuListFromServer"
                       << QMetaEnum::fromType<ActionType>().valueToKey(d->actionType);
    d->send(HxWebService::instance()->httpGet(QStringLiteral("api/v1/sign_list"), {}),
            &HxRegistrationObj::handleRecordReply);
}

void HxRegistrationObj::handleBeginReply(int statusCode, const QJsonValue &data)
{
    Q_D(HxRegistrationObj);
    d->replied(Action_beginRegisterFinish, statusCode, data);
    // Takes in the 0 that send() passes when there was no reply. Count and flag keep their earlier
    // values.
    if (statusCode != 200) {
        qCDebug(lcRegistration) << "beginRegister statusCode:    " << statusCode;
        Q_EMIT sigBeginRegisterFinsihed(false);
        return;
    }
    // The count is set before the flag, so whoever reacts to isRegisteringChanged already reads
    // the new count. A missing count reads as 0.
    setRegisteredCount(data.toObject().value(QLatin1String("count")).toInt());
    setIsRegistering(true);
    Q_EMIT sigBeginRegisterFinsihed(true);
}

void HxRegistrationObj::handleEndReply(int statusCode, const QJsonValue &data)
{
    Q_D(HxRegistrationObj);
    d->replied(Action_endRegisterFinish, statusCode, data);
    if (statusCode != 200) {
        qCDebug(lcRegistration) << "endRegister statusCode:    " << statusCode;
        Q_EMIT sigEndRegisterFinished(false);
        return;
    }
    setRegisteredCount(data.toObject().value(QLatin1String("count")).toInt());
    setIsRegistering(false);
    Q_EMIT sigEndRegisterFinished(true);
}

void HxRegistrationObj::handleSendCountReply(int statusCode, const QJsonValue &data)
{
    Q_D(HxRegistrationObj);
    d->replied(Action_getSendCountFinish, statusCode, data);
    if (statusCode != 200) {
        qCDebug(lcRegistration) << "getSendRegisteredCountFromServer statusCode:    " << statusCode;
        Q_EMIT sigGetSendRegisteredCountFinished(false, false);
        return;
    }
    const QJsonObject object = data.toObject();
    const bool active = object.value(QLatin1String("active")).toBool(false);
    const QJsonValue held = object.value(QLatin1String("sign"));
    int count = 0;
    // The type of "sign" depends on "active". While a sign-in runs it is an object, and {"round":
    // 3} gives 3; otherwise it is an array of past sign-ins, and two elements give 2. Any other
    // combination gives 0.
    if (active) {
        count = held.toObject().value(QLatin1String("round")).toInt();
        // This lets a newly made object learn of a sign-in that it did not start, and end it when
        // destroyed. An inactive answer leaves the flag alone.
        setIsRegistering(true);
    } else if (held.isArray()) {
        count = held.toArray().size();
    }
    setSendRegisteredCount(count);
    qCDebug(lcRegistration) << " send count is " << count;
    Q_EMIT sigGetSendRegisteredCountFinished(true, active);
}

void HxRegistrationObj::handleRecordReply(int statusCode, const QJsonValue &data)
{
    Q_D(HxRegistrationObj);
    d->replied(Action_getRegisterRecordFinish, statusCode, data, "getRegisteredStuListFromServer");
    if (statusCode != 200) {
        qCDebug(lcRegistration) << "getRegisteredStuListFromServer statusCode:    " << statusCode;
        Q_EMIT sigGetRegisteredStuFinished(false);
        return;
    }
    // Status 200 with something other than an array counts as a failure and keeps the old rows. An
    // empty array is a success and clears them.
    if (!data.isArray()) {
        Q_EMIT sigGetRegisteredStuFinished(false);
        return;
    }
    d->fillMembers(data.toArray());
    Q_EMIT sigGetRegisteredStuFinished(true);
}

QStringList HxRegistrationObj::paths() const
{
    return {signStart, signEnd, sign};
}

void HxRegistrationObj::onMessage(const QString &path, const QJsonObject &data)
{
    if (path != signStart && path != signEnd && path != sign)
        return;
    qCDebug(lcRegistration).noquote()
        << "mqttreceived: " << QJsonDocument(data).toJson(QJsonDocument::Compact);
    // Comes after the log line, so an empty message is logged but leaves the count alone.
    if (data.isEmpty())
        return;
    // Start and end messages are logged and change nothing. A "live/sign" message that has data
    // but no count, such as {"round": 2}, sets the count to 0.
    if (path == sign)
        setRegisteredCount(data.value(QLatin1String("count")).toInt());
}
