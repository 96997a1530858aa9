/*
 * Loads the room's users page by page and fills three kernel lists: students, staff, and the staff
 * that can be mentioned. Each page is split by role, appended to the lists and then used to
 * refresh the active pusher's details. A full load empties the lists first and also runs whenever
 * the MQTT service reports a connection; a partial query only asks for the next page.
 */
#include "hxgetmemberlistdata.h"

#include "hxactivepusherinfo.h"
#include "hxchatglobal.h"
#include "hxchatkernel.h"
#include "hxmqttservice.h"
#include "hxpagewalk.h"
#include "hxstudentlistviewhandler.h"
#include "hxteacherlistviewhandler.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMemberLoader, "Hx.ChatRoom.MemberLoader")

namespace {

// One page's records, sorted by target list. A staff member is in both teacher lists, except the
// user themselves, who is left out of the one for mentions.
struct MemberPage
{
    QVariantList students;
    QVariantList teachers;
    QVariantList teachersForMentions;
};

// A record is kept unless it is ousted (enabled 1) or has a role outside
// the four; one without a role is staff without a user type.
bool memberRecord(const QJsonObject &record, QVariantMap *map)
{
    // A missing "enabled" reads as 0, so such a record is kept.
    if (record.value(QLatin1String("enabled")).toInt() == 1)
        return false;
    const auto copy = [&](const char *from, const char *to) {
        if (record.contains(QLatin1String(from)))
            map->insert(QLatin1String(to), record.value(QLatin1String(from)).toVariant());
    };
    copy("nickname", "userName");
    copy("uuid", "userID");
    copy("id", "messageID");
    copy("system_type", "systemType");
    copy("speaking_status", "isBan");
    copy("enabled", "isOust");
    if (record.contains(QLatin1String("role"))) {
        const QString word = hxRoleWord(record.value(QLatin1String("role")).toString());
        // The map is partly filled by now; the caller drops it, as it uses a fresh one per record.
        if (word.isEmpty())
            return false;
        map->insert(QStringLiteral("userType"), word);
    }
    // Call and hand marks start at 0 for every loaded record, so a full reload loses them. A
    // further page does not, since the student list drops records whose id it already holds.
    map->insert(QStringLiteral("isCall"), 0);
    map->insert(QStringLiteral("isHandsup"), 0);
    map->insert(QStringLiteral("handsupTime"), 0);
    return true;
}

} // namespace

class HxGetMemberListDataPrivate
{
public:
    explicit HxGetMemberListDataPrivate(HxGetMemberListData *q)
        : q_ptr(q)
        , walk(q, QStringLiteral("api/v1/users"), QStringLiteral("httpGet api/v1/users failed:"))
    {
        walk.setPageHandler([this](const QJsonObject &page) { takePage(page); });
    }
    void takePage(const QJsonObject &page);
    MemberPage split(const QJsonArray &records, const QString &ownID) const;
    void updateActivePusher(HxChatKernel *kernel) const;

    HxGetMemberListData *const q_ptr;
    HxPageWalk walk;
};

// With the own id u1 and the records u1 (staff), u2 (student) and u3 (staff), students gets u2,
// teachers gets u1 and u3, and the mentions list gets u3 alone. A record without a role counts as
// staff here.
MemberPage HxGetMemberListDataPrivate::split(const QJsonArray &records, const QString &ownID) const
{
    MemberPage lists;
    for (const QJsonValue &element : records) {
        QVariantMap map;
        // Something other than a record names nobody: it is left out.
        if (!element.isObject() || !memberRecord(element.toObject(), &map))
            continue;
        if (element.toObject().value(QLatin1String("role")).toString() == QLatin1String("student")) {
            lists.students.append(map);
            continue;
        }
        lists.teachers.append(map);
        if (element.toObject().value(QLatin1String("uuid")).toString() != ownID)
            lists.teachersForMentions.append(map);
    }
    return lists;
}

void HxGetMemberListDataPrivate::takePage(const QJsonObject &page)
{
    HxChatKernel *kernel = hxLoaderKernel(q_ptr);
    if (!kernel)
        return;
    const MemberPage lists = split(page.value(QLatin1String("data")).toArray(), kernel->userID());
    qCDebug(lcMemberLoader) << "get member list at page:" << walk.page() - 1;
    kernel->studentListViewHandler()->slotAppendData(lists.students);
    kernel->teacherListViewHandler()->slotAppendData(lists.teachers);
    kernel->teacherListViewHandlerWhenAt()->slotAppendData(lists.teachersForMentions);
    // Must follow the append to the teacher list, because the pusher's details are looked up
    // there.
    updateActivePusher(kernel);
}

// If the pusher is not in the teacher list, the look-up gives an empty map and all three fields
// become empty. As this runs after each page, a pusher who comes on a later page is filled in
// then.
void HxGetMemberListDataPrivate::updateActivePusher(HxChatKernel *kernel) const
{
    const QVariantMap info = kernel->teacherListViewHandler()->userInfoAtUserID(kernel->activePusher());
    HxActivePusherInfo *pusher = kernel->activePusherInfo();
    pusher->setUserName(info.value(QStringLiteral("userName")).toString());
    pusher->setUserID(info.value(QStringLiteral("userID")).toString());
    pusher->setUserType(info.value(QStringLiteral("userType")).toString());
}

HxGetMemberListData::HxGetMemberListData(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxGetMemberListDataPrivate(this))
{
    // Each connected signal starts a full load, so the lists are rebuilt after a break in the
    // connection.
    connect(HxMqttService::instance(), &HxMqttService::connected, this, &HxGetMemberListData::slotConnected);
}

HxGetMemberListData::~HxGetMemberListData() = default;

void HxGetMemberListData::slotGetMemberListData()
{
    Q_D(HxGetMemberListData);
    // Without clearing, the appends would drop fresh records of people already listed and keep the
    // old ones. If there is no kernel, the walk still starts.
    if (HxChatKernel *kernel = hxLoaderKernel(this)) {
        kernel->studentListViewHandler()->slotClear();
        kernel->teacherListViewHandler()->slotClear();
        kernel->teacherListViewHandlerWhenAt()->slotClear();
    }
    d->walk.startFull();
}

// Continues the walk without clearing, so the next page is added to what is listed.
void HxGetMemberListData::slotQueryMemberListData()
{
    d_func()->walk.requestNext();
}

void HxGetMemberListData::slotConnected()
{
    qCDebug(lcMemberLoader) << "get member list data when reconnected";
    slotGetMemberListData();
}
