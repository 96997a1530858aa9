/*
 * Tries candidate files in order and answers with the first line that is not blank, reading them
 * afresh on each call.
 */
#include "hxmachineid.h"

#include <QFile>
#include <QStringList>

namespace {

QString firstLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // At most 256 bytes are read, even from a file without line breaks.
    return QString::fromLatin1(file.readLine(256)).trimmed();
}

QStringList sources()
{
    const QString chosen = qEnvironmentVariable("HX_MACHINE_ID_FILE");
    // A variable set to nothing counts as unset.
    if (!chosen.isEmpty())
        return {chosen};
    return {QStringLiteral("/etc/machine-id"), QStringLiteral("/var/lib/dbus/machine-id")};
}

} // namespace

namespace HxMachineId {

QString machineGuid()
{
    for (const QString &path : sources()) {
        const QString id = firstLine(path);
        if (!id.isEmpty())
            return id;
    }
    return QString();
}

} // namespace HxMachineId
