/*
 * Carries a member's new nickname into the kernel and the staff lists. onMessage() passes the data
 * to the listener, built with handleMessage(), which compares the user ID with the kernel's to see
 * whether the name is this user's own.
 */
#include "hxnicknameupdatemessageinterface.h"

#include "hxchatlistener.h"
#include "hxteacherlistviewhandler.h"

#include <QJsonObject>

namespace {

const QString nicknamePath = QStringLiteral("chat/nickname_update");

} // namespace

class HxNicknameUpdateMessageInterfacePrivate
{
public:
    explicit HxNicknameUpdateMessageInterfacePrivate(HxNicknameUpdateMessageInterface *q)
        : listener(q, {nicknamePath}, &HxNicknameUpdateMessageInterface::handleMessage)
    {
    }

    HxChatListener listener;
};

HxNicknameUpdateMessageInterface::HxNicknameUpdateMessageInterface(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxNicknameUpdateMessageInterfacePrivate(this))
{
}

HxNicknameUpdateMessageInterface::~HxNicknameUpdateMessageInterface() = default;

QStringList HxNicknameUpdateMessageInterface::paths() const
{
    return d_func()->listener.paths();
}

void HxNicknameUpdateMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    d_func()->listener.onMessage(path, data);
}

void HxNicknameUpdateMessageInterface::handleMessage(HxChatKernel *kernel, const QString &,
                                                     const QJsonObject &data)
{
    // A key that is missing, or not a string, reads as an empty string here.
    const QString nickname = data.value(QLatin1String("nickname")).toString();
    const QString userID = data.value(QLatin1String("uuid")).toString();
    // The kernel keeps this user's name apart from the lists, so it is set in addition to the
    // rows.
    if (userID == kernel->userID())
        kernel->setUserName(nickname);
    // A student keeps the old name until the member list is loaded again.
    kernel->teacherListViewHandler()->slotSetUserName(nickname, userID);
    // The name comes first and the ID second; both are QString, so the compiler would not notice a
    // swap.
    kernel->teacherListViewHandlerWhenAt()->slotSetUserName(nickname, userID);
}
