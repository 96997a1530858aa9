/*
 * Keeps the room's record and contact list in step with the server and connects to the broker once
 * room and user are known. Web replies for both are written into the lesson replica, whose change
 * signals lead to onRoomCopy() and onContactCopy(). Broker messages skip the replica and go from
 * onMessage() to the same parseRoom() and mergeContact(). Local contact edits only mark rows by
 * data type until updateContacts() sends them in one request. The first room copy has to be parsed
 * before connectToBroker() can work, because the topics and the client id contain the room id.
 */
#include "hxreadyinfo.h"
#include "hxreadyinfo_p.h"

#include "hxactiveuser.h"
#include "hxkernelreplica.h"
#include "hxlessoninforeplica.h"
#include "hxliveconfig.h"
#include "hxliveconfigreplica.h"
#include "hxteacherkernel.h"
#include "hxservertopic.h"

#include <hxmqttservice.h>
#include <hxsharedbus.h>
#include <hxwebreply.h>
#include <hxwebservice.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QUuid>

Q_LOGGING_CATEGORY(lcReadyInfo, "Hx.ReadyInfo")

HxReadyInfoPrivate::HxReadyInfoPrivate(HxReadyInfo *owner)
    : owner(owner)
{
}

// Cuts the last part off a time that has exactly two colons: "Mon 10:30:00" gives "Mon 10:30".
// Text with another number of colons, such as "10:30" or an empty one, comes back unchanged, so a
// second call does no harm. uploadRoomInfo() adds the seconds again.
QString HxReadyInfoPrivate::withoutSeconds(const QString &text)
{
    // Only the part after the last space is counted. Without a space lastIndexOf() gives -1, so
    // mid(0) takes the whole text.
    const QString timeOfDay = text.mid(text.lastIndexOf(QLatin1Char(' ')) + 1);
    if (timeOfDay.count(QLatin1Char(':')) != 2)
        return text;
    return text.left(text.lastIndexOf(QLatin1Char(':')));
}

// The room id becomes part of folder and object paths in other classes, so a slash or two dots in
// a row are refused: "12" passes, "../12" and "1..2" do not. An empty text passes as well.
bool HxReadyInfoPrivate::isSafeRoomId(const QString &roomId)
{
    return !roomId.contains(QLatin1Char('/')) && !roomId.contains(QLatin1String(".."));
}

namespace {

// Assigns only a different value and tells whether it did. Callers emit their change signal on
// true, which keeps repeated records from waking the views.
template<typename T> bool store(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

// Takes over the keys that are present and leaves the other fields alone, so a broker message may
// carry only part of the record. Each signal goes out as soon as its own field is stored; a slot
// may therefore see later fields of the same record with their old values.
void HxReadyInfoPrivate::parseRoom(const QJsonObject &record, bool fromMqtt)
{
    roomRecord = record;
    const QString myId = HxWebService::instance()->userid();
    if (fromMqtt && record.contains(QLatin1String("uuid"))) {
        const QString uuid = record.value(QLatin1String("uuid")).toString();
        qCDebug(lcReadyInfo) << uuid << " myuuid " << myId;
        // Tells the views about a change made by someone else. It is sent before the fields are
        // updated, and a copy from the replica does not cause it.
        if (uuid != myId)
            Q_EMIT owner->roomInfoUpdated();
    }
    // A present key whose value is not a string stores an empty text. The signal is passed as a
    // member pointer, so one lambda serves all the text fields.
    auto text = [&record](const char *key, QString &field, void (HxReadyInfo::*signal)(), HxReadyInfo *q) {
        if (record.contains(QLatin1String(key)) && store(field, record.value(QLatin1String(key)).toString()))
            Q_EMIT(q->*signal)();
    };
    // toInt() gives 0 for a value that is not a JSON number, so the text "5" is stored as 0.
    auto number = [&record](const char *key, int &field, void (HxReadyInfo::*signal)(), HxReadyInfo *q) {
        if (record.contains(QLatin1String(key)) && store(field, record.value(QLatin1String(key)).toInt()))
            Q_EMIT(q->*signal)();
    };
    text("update_time", updateTime, &HxReadyInfo::updateTimeChanged, owner);
    if (record.contains(QLatin1String("room_num"))) {
        const QString room = record.value(QLatin1String("room_num")).toString();
        // A refused number leaves the previous room id in place, while the remaining keys of the
        // record are still read.
        if (!isSafeRoomId(room)) {
            qCWarning(lcReadyInfo) << "room number refused:" << room;
        } else {
            if (store(roomId, room)) {
                qCInfo(lcReadyInfo, "pick@roomId=%s", room.toLocal8Bit().constData());
                Q_EMIT owner->roomIdChanged();
            }
            // Outside the change test on purpose of reach: a kernel replica that did not exist at
            // an earlier record still gets the id from this one, even though the id is the same.
            if (HxKernelReplica *kernel = HxKernelReplica::instance())
                kernel->setRoomid(room);
        }
    }
    text("room_name", roomName, &HxReadyInfo::roomNameChanged, owner);
    text("address", address, &HxReadyInfo::addressChanged, owner);
    text("area", area, &HxReadyInfo::areaChanged, owner);
    text("city", city, &HxReadyInfo::cityChanged, owner);
    text("province", province, &HxReadyInfo::provinceChanged, owner);
    text("office_type", officeType, &HxReadyInfo::officeTypeChanged, owner);
    text("remark", remark, &HxReadyInfo::remarkChanged, owner);
    number("advance", advance, &HxReadyInfo::advanceChanged, owner);
    number("is_ask", isAsk, &HxReadyInfo::isAskChanged, owner);
    // Null while there is no kernel; the record is then stored here without passing anything on to
    // the live configuration.
    HxLiveConfig *live = HxTeacherKernel::instance() ? HxTeacherKernel::instance()->liveConfig() : nullptr;
    if (record.contains(QLatin1String("start_time"))) {
        const QString start = record.value(QLatin1String("start_time")).toString();
        // The live configuration gets the full text with seconds; only the field for display below
        // is shortened.
        if (live)
            live->setClassStartTime(start);
        if (store(startTime, withoutSeconds(start)))
            Q_EMIT owner->startTimeChanged();
    }
    if (record.contains(QLatin1String("end_time"))
        && store(endTime, withoutSeconds(record.value(QLatin1String("end_time")).toString())))
        Q_EMIT owner->endTimeChanged();
    text("banned_time", bannedTime, &HxReadyInfo::bannedTimeChanged, owner);
    number("online_num", onlineNum, &HxReadyInfo::onlineNumChanged, owner);
    if (record.contains(QLatin1String("allow_recording")) && live)
        live->setAllowRecording(record.value(QLatin1String("allow_recording")).toInt() != 0);
}

// Takes the room record from the replica. It does nothing until both replicas are there, and
// unreadable or empty text leaves the present state untouched.
void HxReadyInfoPrivate::onRoomCopy()
{
    HxLessonInfoReplica *lesson = HxLessonInfoReplica::instance();
    HxLiveConfigReplica *live = HxLiveConfigReplica::instance();
    if (!lesson || !live)
        return;
    const QByteArray copy = lesson->roomInfo();
    if (copy.isEmpty()) {
        qCInfo(lcReadyInfo, "empty room info.");
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(copy);
    if (document.isNull()) {
        qCInfo(lcReadyInfo, "invalid room info.");
        return;
    }
    if (!document.isObject())
        return;
    const QJsonObject record = document.object();
    parseRoom(record, false);
    // The flag means that a first room copy has been parsed, not that the connection stands. It
    // has to be set before the call, because connectToBroker() tests it, and it keeps later copies
    // from connecting again.
    if (!connectedOnce) {
        connectedOnce = true;
        connectToBroker();
    }
    // Set on each copy; a record without a pusher passes an empty text.
    live->setActivePusher(record.value(QLatin1String("pusher")).toString());
}

// Merges the address book record by record. Contacts are matched by id, so receiving the same book
// again updates the rows and does not double them.
void HxReadyInfoPrivate::onContactCopy()
{
    HxLessonInfoReplica *lesson = HxLessonInfoReplica::instance();
    const QByteArray copy = lesson->addressBook();
    if (copy.isEmpty()) {
        qCInfo(lcReadyInfo, "empty address book.");
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(copy);
    if (document.isNull()) {
        qCInfo(lcReadyInfo, "invalid address book.");
        return;
    }
    const QJsonArray records = document.array();
    for (const QJsonValue &record : records) {
        qCDebug(lcReadyInfo) << "address book " << record;
        mergeContact(record.toObject());
    }
}

// Returns the first row with this id, or -1. Callers have to test for -1 before they use it as an
// index.
int HxReadyInfoPrivate::rowOf(const QString &userId) const
{
    for (int row = 0; row < contacts->size(); ++row)
        if (contacts->at(row)->userId() == userId)
            return row;
    return -1;
}

void HxReadyInfoPrivate::mergeContact(const QJsonObject &record)
{
    if (record.isEmpty() || !record.contains(QLatin1String("id")))
        return;
    // The server's id is a JSON number and is kept as text, 7 as "7". Contacts added locally carry
    // a UUID, so a server record does not match them by accident.
    const int row = rowOf(QString::number(record.value(QLatin1String("id")).toInt()));
    if (row >= 0) {
        contacts->at(row)->loadFromJson(record);
        // The object was changed in place, so the same pointer is put back into its row to bring
        // the change to the model.
        contacts->replace(row, contacts->at(row));
        return;
    }
    // The owner is the parent, so a contact that is never removed is deleted together with it.
    auto *user = new HxMasterUser(owner);
    user->loadFromJson(record);
    contacts->append(user);
}

void HxReadyInfoPrivate::removeContact(const QString &userId)
{
    const int row = rowOf(userId);
    // take() gets the row out of the list first, and deleteLater() frees the object only when
    // control is back in the event loop, so code still running with the pointer can finish.
    if (row >= 0)
        contacts->take(row)->deleteLater();
    // Counted again even for an unknown id. When the server confirms the deletion of the last
    // marked row, this is what turns the flag off.
    updateContactsModified();
}

void HxReadyInfoPrivate::setContactsModified(bool modified)
{
    if (store(contactsModified, modified))
        Q_EMIT owner->contactsModifiedChanged();
}

// Modified means that at least one row is not DataType_Base. The whole list is scanned, since
// removing one edited row says nothing about the others.
void HxReadyInfoPrivate::updateContactsModified()
{
    bool modified = false;
    for (int row = 0; row < contacts->size(); ++row)
        modified = modified || contacts->at(row)->dataType() != HxMasterUser::DataType_Base;
    setContactsModified(modified);
}

// Is called after the first room copy and whenever webDatasDone changes. Either may come first:
// the call that finds something missing returns, and the later one connects.
void HxReadyInfoPrivate::connectToBroker()
{
    HxTeacherKernel *kernel = HxTeacherKernel::instance();
    if (!connectedOnce || !kernel || !kernel->webDatasDone() || !HxLessonInfoReplica::instance())
        return;
    const QString userId = kernel->activeUser()->userId();
    HxMqttService *mqtt = HxMqttService::instance();
    mqtt->setUsername(userId);
    // User 7 in room 12 becomes "7@12", so the same user in two rooms has two client ids.
    mqtt->setClientId(userId + QLatin1Char('@') + roomId);
    mqtt->setPassword(QByteArrayLiteral("bearer ") + HxWebService::instance()->accessToken().toUtf8());
    mqtt->subscribe(QStringLiteral("chat_%1").arg(roomId), 2);
    mqtt->subscribe(QStringLiteral("manage_%1").arg(roomId), 2);
    mqtt->subscribe(QStringLiteral("sys_%1").arg(roomId), 2);
    // Passing both texts in one arg() call replaces both marks in a single pass, so a percent sign
    // inside the user id is not taken for a mark. User 7 in room 12 gives "7_12".
    mqtt->subscribe(QStringLiteral("%1_%2").arg(userId, roomId), 2);
    // Comes last, after the login data and the topics are set. Once connected, onConnected() asks
    // for the room again.
    mqtt->connectToHost();
}

HxReadyInfo::HxReadyInfo(HxTeacherKernel *parent)
    : QObject(parent)
    , d_ptr(new HxReadyInfoPrivate(this))
{
    Q_D(HxReadyInfo);
    d->contacts = new HxListModel<HxMasterUser>(this);
    d->contactFilter = new HxContactFilterMode(this);
    d->contactFilter->setSourceModel(d->contacts);
    // The texts are what SIGNAL() and SLOT() produce: Qt marks a signal with 2 and a slot with 1
    // before the signature.
    HxSharedBus::attach("2userInfoUpdated()", this, "1initialize()");
    HxMqttService::instance()->attach(this);
    connect(parent, &HxTeacherKernel::webDatasDoneChanged, this, [d] { d->connectToBroker(); });
    // The replica has to exist before this object is created, because its change signals are
    // connected only here.
    if (HxLessonInfoReplica *lesson = HxLessonInfoReplica::instance()) {
        connect(lesson, &HxLessonInfoReplica::roomInfoChanged, this, [d] { d->onRoomCopy(); });
        connect(lesson, &HxLessonInfoReplica::addressBookChanged, this, [d] { d->onContactCopy(); });
    }
}

HxReadyInfo::~HxReadyInfo() = default;

// The private field must have the same name as the getter, since the macro uses one word for both.
#define HX_READY_GETTER(Type, getter)                                                                        \
    Type HxReadyInfo::getter() const                                                                         \
    {                                                                                                        \
        return d_func()->getter;                                                                             \
    }
// Type may be a const reference; store() still works on the plain field type. The value is stored
// as given, without the shortening that parseRoom() does for times.
#define HX_READY_SETTER(Type, getter, setter, signal)                                                        \
    void HxReadyInfo::setter(Type value)                                                                     \
    {                                                                                                        \
        if (store(d_func()->getter, value))                                                                  \
            Q_EMIT signal();                                                                                 \
    }

HX_READY_GETTER(bool, isLocked)
HX_READY_SETTER(bool, isLocked, setIsLocked, isLockedChanged)
HX_READY_GETTER(QString, status)
HX_READY_GETTER(QString, roomId)
HX_READY_GETTER(QString, roomName)
HX_READY_SETTER(const QString &, roomName, setRoomName, roomNameChanged)
HX_READY_GETTER(QString, address)
HX_READY_GETTER(QString, area)
HX_READY_GETTER(QString, city)
HX_READY_GETTER(QString, province)
HX_READY_GETTER(QString, officeType)
HX_READY_GETTER(QString, remark)
HX_READY_SETTER(const QString &, remark, setRemark, remarkChanged)
HX_READY_GETTER(int, advance)
HX_READY_GETTER(int, isAsk)
HX_READY_GETTER(QString, bannedTime)
HX_READY_GETTER(QString, startTime)
HX_READY_SETTER(const QString &, startTime, setStartTime, startTimeChanged)
HX_READY_GETTER(QString, endTime)
HX_READY_SETTER(const QString &, endTime, setEndTime, endTimeChanged)
HX_READY_GETTER(QString, updateTime)
HX_READY_SETTER(const QString &, updateTime, setUpdateTime, updateTimeChanged)
HX_READY_GETTER(bool, contactsModified)
HX_READY_GETTER(int, onlineNum)
HX_READY_SETTER(int, onlineNum, setOnlineNum, onlineNumChanged)

QAbstractListModel *HxReadyInfo::masterUsers() const
{
    return d_func()->contacts;
}

QAbstractItemModel *HxReadyInfo::contactModel() const
{
    // The filter sits on top of the list that masterUsers() returns, so both show the same contact
    // objects, and row numbers of one need not fit the other.
    return d_func()->contactFilter;
}

// Uses a room copy that the replica already holds and asks the server only when there is none. The
// address book is requested in either case.
void HxReadyInfo::initialize()
{
    HxLessonInfoReplica *lesson = HxLessonInfoReplica::instance();
    if (!lesson)
        return;
    if (!lesson->roomInfo().isEmpty())
        d_func()->onRoomCopy();
    else
        requestRoomInfo();
    requestAddressBookInfo();
}

// The reply handler does not parse the record. It writes it into the replica, whose
// roomInfoChanged signal brings it to onRoomCopy().
void HxReadyInfo::requestRoomInfo()
{
    if (!HxLessonInfoReplica::instance())
        return;
    HxWebReply *reply = HxWebService::instance()->httpGet(QStringLiteral("api/v1/room_info"));
    if (!reply)
        return;
    connect(reply, &HxWebReply::finished, this, [](int statusCode, const QJsonValue &data) {
        if (statusCode != 200) {
            qCWarning(lcReadyInfo, "request room info failed.");
            return;
        }
        qCInfo(lcReadyInfo, "request room info succeeded.");
        const QJsonObject record = data.toObject();
        if (HxLessonInfoReplica *lesson = HxLessonInfoReplica::instance())
            lesson->setRoomInfo(QJsonDocument(record).toJson());
        // The live configuration is set here directly, without waiting for the replica to report a
        // change. Unlike in parseRoom(), a missing allow_recording counts as 0 here and switches
        // recording off.
        if (HxLiveConfig *live = HxTeacherKernel::instance()->liveConfig()) {
            live->setAllowRecording(record.value(QLatin1String("allow_recording")).toInt() != 0);
            live->setClassStartTime(record.value(QLatin1String("start_time")).toString());
        }
    });
}

void HxReadyInfo::requestAddressBookInfo()
{
    if (!HxLessonInfoReplica::instance())
        return;
    HxWebReply *reply = HxWebService::instance()->httpGet(QStringLiteral("api/v1/room_mails"));
    if (!reply)
        return;
    connect(reply, &HxWebReply::finished, this, [](int statusCode, const QJsonValue &data) {
        if (statusCode != 200) {
            qCWarning(lcReadyInfo, "request address book failed.");
            return;
        }
        qCInfo(lcReadyInfo, "request address book succeeded.");
        // Data that is not an array becomes an empty one, which onContactCopy() reads as a book
        // without records.
        if (HxLessonInfoReplica *lesson = HxLessonInfoReplica::instance())
            lesson->setAddressBook(QJsonDocument(data.toArray()).toJson());
    });
}

void HxReadyInfo::addContact(int role, const QString &name, const QString &phone)
{
    Q_D(HxReadyInfo);
    auto *user = new HxMasterUser(this);
    // The server has given no id yet, so a UUID stands in. It serves as user id, which lets
    // deleteContact() find the row, and as sequence id, which is sent along in updateContacts().
    const QString id = QUuid::createUuid().toString();
    user->setUserId(id);
    user->setUserRole(HxMasterUser::UserRole(role));
    user->setNickName(name);
    user->setRoomId(d->roomId);
    user->setCellphoneNumber(phone);
    user->setDataType(HxMasterUser::DataType_New);
    user->setSequenceId(id);
    // Appended after all fields are set, so the views do not meet a half-filled contact.
    d->contacts->append(user);
    d->setContactsModified(true);
}

void HxReadyInfo::deleteContact(const QString &userId)
{
    Q_D(HxReadyInfo);
    for (int row = d->contacts->size() - 1; row >= 0; --row) {
        HxMasterUser *user = d->contacts->at(row);
        if (user->userId() != userId)
            continue;
        // A contact known to the server is only marked and stays in the list, so
        // cancelEditContact() can bring it back and updateContacts() can send it. One that was
        // added locally is unknown to the server and is dropped at once. A row already marked for
        // deletion stays as it is.
        if (user->dataType() == HxMasterUser::DataType_Base) {
            user->setDataType(HxMasterUser::DataType_Delete);
            d->contacts->replace(row, user);
        } else if (user->dataType() == HxMasterUser::DataType_New) {
            d->contacts->take(row)->deleteLater();
        }
        break;
    }
    d->updateContactsModified();
}

void HxReadyInfo::cancelEditContact()
{
    Q_D(HxReadyInfo);
    qCDebug(lcReadyInfo) << Q_FUNC_INFO;
    // Runs from the end because take() moves up the rows behind it. After removing row 3 of 5,
    // rows 2 to 0 still have their numbers; going forward, the row after each removed one would be
    // skipped.
    for (int row = d->contacts->size() - 1; row >= 0; --row) {
        HxMasterUser *user = d->contacts->at(row);
        if (user->dataType() == HxMasterUser::DataType_Delete) {
            user->setDataType(HxMasterUser::DataType_Base);
            d->contacts->replace(row, user);
        } else if (user->dataType() == HxMasterUser::DataType_New) {
            d->contacts->take(row)->deleteLater();
        }
    }
    // No scan is needed: the loop has restored the deleted rows and removed the new ones.
    d->setContactsModified(false);
}

// Sends all pending additions and deletions in one request. The marks stay on the rows after the
// reply; a deleted row leaves the list when the broker's delete message reaches removeContact().
void HxReadyInfo::updateContacts()
{
    Q_D(HxReadyInfo);
    QJsonArray added, deleted;
    for (int row = 0; row < d->contacts->size(); ++row) {
        HxMasterUser *user = d->contacts->at(row);
        if (user->dataType() == HxMasterUser::DataType_New) {
            const int role = user->userRole();
            // Roles 1 to 4 are sent as text, 3 as "3"; any other value, such as 0 or 5, goes out
            // as "-1".
            added.append(QJsonObject {
                {QStringLiteral("name"), user->nickName()},
                {QStringLiteral("phone"), user->cellphoneNumber()},
                {QStringLiteral("room_num"), d->roomId},
                {QStringLiteral("identity"), QString::number(role >= 1 && role <= 4 ? role : -1)},
                {QStringLiteral("sequenceId"), user->sequenceId()}});
        } else if (user->dataType() == HxMasterUser::DataType_Delete) {
            deleted.append(QJsonObject {{QStringLiteral("id"), user->userId()}});
        }
    }
    // With nothing to send there is no request and no updateContactFinished either, so a caller
    // must not wait for it.
    if (added.isEmpty() && deleted.isEmpty())
        return;
    const QJsonObject body {{QStringLiteral("addlist"), added}, {QStringLiteral("dellist"), deleted}};
    qCDebug(lcReadyInfo) << "upload body is " << body;
    HxWebReply *reply
        = HxWebService::instance()->httpPost(QStringLiteral("api/v1/room_mails_multiple"), body);
    if (!reply) {
        Q_EMIT updateContactFinished(false, QStringLiteral("fail"));
        return;
    }
    connect(reply, &HxWebReply::finished, this, [this](int statusCode, const QJsonValue &) {
        if (statusCode == 200)
            Q_EMIT updateContactFinished(true, QStringLiteral("success"));
        else
            Q_EMIT updateContactFinished(false, QStringLiteral("fail"));
    });
}

void HxReadyInfo::uploadRoomInfo()
{
    Q_D(HxReadyInfo);
    // The times are held without seconds, so "10:30" is sent as "10:30:00". Callers of
    // setStartTime() and setEndTime() have to pass text without seconds, or it would end in one
    // part too many.
    const QJsonObject body {{QStringLiteral("room_name"), d->roomName},
                            {QStringLiteral("start_time"), d->startTime + QStringLiteral(":00")},
                            {QStringLiteral("end_time"), d->endTime + QStringLiteral(":00")},
                            {QStringLiteral("remark"), d->remark}};
    qCDebug(lcReadyInfo) << "uploadRoomInfo " << d->roomName << d->startTime << d->endTime << d->remark;
    HxWebReply *reply = HxWebService::instance()->httpPut(QStringLiteral("api/v1/room_info"), body);
    // The failure is signalled from within this call, so slots have to be connected before it is
    // made.
    if (!reply) {
        Q_EMIT uploadRoomInfoFinished(false, QStringLiteral("upload fail"));
        return;
    }
    connect(reply, &HxWebReply::finished, this, [this](int statusCode, const QJsonValue &) {
        if (statusCode == 200)
            Q_EMIT uploadRoomInfoFinished(true);
        else
            Q_EMIT uploadRoomInfoFinished(false, QStringLiteral("upload fail"));
    });
}

// On failure the server's errorString is passed on, which is empty when the reply has none. The
// new name is not stored here.
void HxReadyInfo::modifyUserName(const QString &name)
{
    HxWebReply *reply = HxWebService::instance()->httpPut(QStringLiteral("api/v1/user/modify"),
                                                          QJsonObject {{QStringLiteral("nickname"), name}});
    if (!reply) {
        Q_EMIT updateUserNameFinished(false);
        return;
    }
    connect(reply, &HxWebReply::finished, this, [this](int statusCode, const QJsonValue &data) {
        qCDebug(lcReadyInfo) << "modifyUserName " << statusCode << data;
        if (statusCode == 200)
            Q_EMIT updateUserNameFinished(true);
        else
            Q_EMIT updateUserNameFinished(false,
                                          data.toObject().value(QLatin1String("errorString")).toString());
    });
}

// Each path needs its branch in onMessage(); a path added only here would arrive and be ignored.
QStringList HxReadyInfo::paths() const
{
    return {QStringLiteral("live/room_info_update"), QStringLiteral("live/room_mails_add"),
            QStringLiteral("live/room_mails_update"), QStringLiteral("live/room_mails_delete"),
            QStringLiteral("live/online_number_update")};
}

void HxReadyInfo::onMessage(const QString &path, const QJsonObject &data)
{
    Q_D(HxReadyInfo);
    // A message that hxFromServerTopic() does not accept is dropped before it can touch the room
    // or the contacts.
    if (data.isEmpty() || !hxFromServerTopic())
        return;
    if (path == QLatin1String("live/room_info_update"))
        d->parseRoom(data, true);
    else if (path == QLatin1String("live/room_mails_add") || path == QLatin1String("live/room_mails_update"))
        d->mergeContact(data);
    else if (path == QLatin1String("live/room_mails_delete"))
        d->removeContact(QString::number(data.value(QLatin1String("id")).toInt()));
    else if (path == QLatin1String("live/online_number_update"))
        setOnlineNum(data.value(QLatin1String("online_num")).toInt());
}

bool HxReadyInfo::isDebugEnabled() const
{
    return false;
}

// Fetches the room again on each connection, since changes sent while the client was offline may
// have been missed. The answer ends in onRoomCopy(), where connectedOnce is already true, so it
// does not start another connection.
void HxReadyInfo::onConnected()
{
    requestRoomInfo();
}

void HxReadyInfo::onDisconnected() { }
