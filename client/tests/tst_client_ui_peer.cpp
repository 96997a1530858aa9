// A second UI process for the back-end tests: it joins the core's node as
// the ready process does, makes its own teacher kernel and prints what its
// room information and contact list show, one line per change:
//   room <id> <name>
//   contacts <count>
#include "hxkernelreplica_p.h"
#include "hxreadyinfo.h"
#include "hxteacherkernel.h"

#include <QAbstractItemModel>
#include <QApplication>

#include <cstdio>

namespace {

void say(const QString &line)
{
    printf("%s\n", qPrintable(line));
    fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (!HxKernelReplicaPrivate::bootstrap(0x73, app.arguments().mid(1)))
        return 2;
    HxTeacherKernel kernel;
    HxReadyInfo *room = kernel.readyInfo();
    auto roomLine = [room] { say(QStringLiteral("room %1 %2").arg(room->roomId(), room->roomName())); };
    QObject::connect(room, &HxReadyInfo::roomIdChanged, roomLine);
    QObject::connect(room, &HxReadyInfo::roomNameChanged, roomLine);
    QAbstractItemModel *contacts = room->masterUsers();
    auto contactLine = [contacts] { say(QStringLiteral("contacts %1").arg(contacts->rowCount())); };
    QObject::connect(contacts, &QAbstractItemModel::rowsInserted, contactLine);
    QObject::connect(contacts, &QAbstractItemModel::rowsRemoved, contactLine);
    // Whatever the node already holds arrives as changes of the replica.
    kernel.readyInfo()->initialize();
    say(QStringLiteral("ready"));
    return app.exec();
}
