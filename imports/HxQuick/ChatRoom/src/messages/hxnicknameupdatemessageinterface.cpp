#include "hxnicknameupdatemessageinterface.h"

#include "hxkernelguard.h"
#include "hxmqttservice.h"
#include "hxteacherlistviewhandler.h"

#include <QJsonObject>

namespace {

const QString nicknamePath = QStringLiteral("chat/nickname_update");

} // namespace

class HxNicknameUpdateMessageInterfacePrivate
{
public:
    HxKernelGuard guard;
};

HxNicknameUpdateMessageInterface::HxNicknameUpdateMessageInterface(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxNicknameUpdateMessageInterfacePrivate)
{
    HxMqttService::instance()->attach(this);
}

HxNicknameUpdateMessageInterface::~HxNicknameUpdateMessageInterface() = default;

QStringList HxNicknameUpdateMessageInterface::paths() const
{
    return {nicknamePath};
}

void HxNicknameUpdateMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    HxChatKernel *kernel = d_func()->guard.kernel();
    if (!kernel || path != nicknamePath)
        return;
    const QString nickname = data.value(QLatin1String("nickname")).toString();
    const QString userID = data.value(QLatin1String("uuid")).toString();
    if (userID == kernel->userID())
        kernel->setUserName(nickname);
    // A student keeps the old name until the member list is loaded again.
    kernel->teacherListViewHandler()->slotSetUserName(nickname, userID);
    kernel->teacherListViewHandlerWhenAt()->slotSetUserName(nickname, userID);
}
