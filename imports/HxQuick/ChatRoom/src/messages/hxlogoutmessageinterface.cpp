/*
 * Takes a member who logs out from the lists and ends the call when that member was the student
 * being called. The listener gets the data from onMessage() and was built with handleMessage(),
 * which tells staff from students by the role. The call state is shared through the kernel: its
 * status and caller ID decide whether anything besides the lists changes.
 */
#include "hxlogoutmessageinterface.h"

#include "hxcallmessageinterface.h"
#include "hxchatlistener.h"
#include "hxstudentlistviewhandler.h"
#include "hxteacherlistviewhandler.h"

#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLogout, "Hx.ChatRoom.Presence")

namespace {

const QString logoutPath = QStringLiteral("chat/logout_update");

} // namespace

class HxLogoutMessageInterfacePrivate
{
public:
    explicit HxLogoutMessageInterfacePrivate(HxLogoutMessageInterface *q)
        : listener(q, {logoutPath}, &HxLogoutMessageInterface::handleMessage)
    {
    }

    HxChatListener listener;
};

HxLogoutMessageInterface::HxLogoutMessageInterface(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxLogoutMessageInterfacePrivate(this))
{
}

HxLogoutMessageInterface::~HxLogoutMessageInterface() = default;

QStringList HxLogoutMessageInterface::paths() const
{
    return d_func()->listener.paths();
}

void HxLogoutMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    d_func()->listener.onMessage(path, data);
}

void HxLogoutMessageInterface::handleMessage(HxChatKernel *kernel, const QString &, const QJsonObject &data)
{
    const QString userID = data.value(QLatin1String("uuid")).toString();
    // This user's own logout changes neither the lists nor the call.
    if (userID == kernel->userID())
        return;
    // Any role but "student" takes this branch, which never touches the call.
    if (data.value(QLatin1String("role")).toString() != QLatin1String("student")) {
        kernel->teacherListViewHandler()->slotRemoveDataAtUserID(userID);
        kernel->teacherListViewHandlerWhenAt()->slotRemoveDataAtUserID(userID);
        return;
    }
    kernel->studentListViewHandler()->slotRemoveDataAtUserID(userID);
    const bool active = kernel->callStatus() == QLatin1String("call_connecting")
        || kernel->callStatus() == QLatin1String("call_connected");
    // With a call to one student active, the logout of another only removes that other's row.
    if (!active || userID != kernel->callerID())
        return;
    qCDebug(lcLogout).noquote() << "call over because student logout" << QString(64, QLatin1Char('+'))
                                << "uuid:" << userID;
    // slotSetCallOver() is entered while the status still reads connecting or connected; the
    // status is set to disconnected after it.
    kernel->callMessageInterface()->slotSetCallOver();
    kernel->setCallStatus(QStringLiteral("call_disconnected"));
}
