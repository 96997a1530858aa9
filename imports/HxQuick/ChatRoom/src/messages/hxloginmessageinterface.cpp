/*
 * Puts a member who logs in into the list that fits the role. onMessage() passes the data to the
 * listener, which was built with handleMessage() as its handler; that method first has
 * loginRecord() turn the JSON into a row and drops the message when the role is not known.
 * Students go to the student list, other members to both staff lists. A user already listed is
 * left alone, so a repeated login adds no second row.
 */
#include "hxloginmessageinterface.h"

#include "hxchatglobal.h"
#include "hxchatlistener.h"
#include "hxstudentlistviewhandler.h"
#include "hxteacherlistviewhandler.h"

#include <QJsonObject>

namespace {

const QString loginPath = QStringLiteral("chat/login_update");

// The member record of a login; false for a role outside the four.
bool loginRecord(const QJsonObject &data, QVariantMap *record)
{
    // An absent key stays absent in the record, so it can be told from an empty value. A value
    // that is not a JSON string is stored as an empty string.
    const auto text = [&](const char *key, const char *to) {
        if (data.contains(QLatin1String(key)))
            record->insert(QLatin1String(to), data.value(QLatin1String(key)).toString());
    };
    // JSON numbers are read as doubles; the cast stores a whole number, and a value that is not a
    // number becomes 0.
    const auto number = [&](const char *key, const char *to) {
        if (data.contains(QLatin1String(key)))
            record->insert(QLatin1String(to), qint64(data.value(QLatin1String(key)).toDouble()));
    };
    text("nickname", "userName");
    text("uuid", "userID");
    text("system_type", "systemType");
    number("id", "messageID");
    number("speaking_status", "isBan");
    if (data.contains(QLatin1String("time")))
        record->insert(QStringLiteral("time"), data.value(QLatin1String("time")).toVariant());
    if (data.contains(QLatin1String("role"))) {
        // On false the record may already hold the name and the ids, so the caller must throw it
        // away.
        const QString word = hxRoleWord(data.value(QLatin1String("role")).toString());
        if (word.isEmpty())
            return false;
        record->insert(QStringLiteral("userType"), word);
    }
    // The message does not supply these four; a new row starts with 0 in each, and later slots
    // change them.
    for (const char *flag : {"isOust", "isCall", "isHandsup", "handsupTime"})
        record->insert(QLatin1String(flag), 0);
    return true;
}

// A call that is still connecting counts as active, just like a connected one.
bool callActive(const HxChatKernel *kernel)
{
    return kernel->callStatus() == QLatin1String("call_connecting")
        || kernel->callStatus() == QLatin1String("call_connected");
}

} // namespace

class HxLoginMessageInterfacePrivate
{
public:
    explicit HxLoginMessageInterfacePrivate(HxLoginMessageInterface *q)
        : listener(q, {loginPath}, &HxLoginMessageInterface::handleMessage)
    {
    }

    HxChatListener listener;
};

HxLoginMessageInterface::HxLoginMessageInterface(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxLoginMessageInterfacePrivate(this))
{
}

// Defaulted here and not in the header, because QScopedPointer needs the complete private class to
// delete it.
HxLoginMessageInterface::~HxLoginMessageInterface() = default;

QStringList HxLoginMessageInterface::paths() const
{
    return d_func()->listener.paths();
}

void HxLoginMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    d_func()->listener.onMessage(path, data);
}

void HxLoginMessageInterface::handleMessage(HxChatKernel *kernel, const QString &, const QJsonObject &data)
{
    QVariantMap record;
    if (!loginRecord(data, &record))
        return;
    const QString userID = data.value(QLatin1String("uuid")).toString();
    if (data.value(QLatin1String("role")).toString() == QLatin1String("student")) {
        HxStudentListViewHandler *students = kernel->studentListViewHandler();
        // Checked before the append, so the row of a listed student keeps its present flags.
        if (students->containsUserID(userID))
            return;
        // The row has to be in the list before the call mark is set, as the record itself carries
        // isCall 0.
        students->slotAppendData(record);
        // A student who comes back while being called gets the mark again.
        if (userID == kernel->callerID() && callActive(kernel))
            students->slotChangeIsCallAtUserID(kernel->callerID(), 1);
        return;
    }
    if (kernel->teacherListViewHandler()->containsUserID(userID))
        return;
    // Both staff lists take the same record, and the check on the first one decides for both.
    kernel->teacherListViewHandler()->slotAppendData(record);
    kernel->teacherListViewHandlerWhenAt()->slotAppendData(record);
}
