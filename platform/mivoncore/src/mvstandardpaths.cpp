/*
 * Resolves the program's root, data and temp folders, and paths below them. Each base comes from
 * an environment variable if that is set and not empty, otherwise from a default worked out on
 * every call, as nothing is cached. The data and temp bases are created on the way; the root and
 * anything joined below a base are not. A failed creation is only logged, and the path is returned
 * all the same.
 */
#include "mvstandardpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcStandardPaths, "Hx.StandardPaths")

namespace {

// A relative value is resolved against the current folder at the time of the call, so a later
// chdir changes the result.
QString overridden(const char *variable)
{
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? QString() : QDir::cleanPath(QDir(value).absolutePath());
}

// Cleaning drops doubled slashes, so an empty part vanishes: "/d" with {"", "x"} gives "/d/x".
QString join(const QString &base, const QStringList &parts)
{
    QString path = base;
    for (const QString &part : parts)
        path += QLatin1Char('/') + part;
    return QDir::cleanPath(path);
}

void ensureFolder(const QString &path, bool privateFolder)
{
    // Asked for every path made under the folder, often per message: one
    // look where the folder stands already.
    struct stat info
    {
    };
    // A private folder skips this shortcut, so its owner-only mode is set again on every call,
    // even if the folder existed with wider permissions.
    if (!privateFolder && ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode))
        return;
    if (!QDir().mkpath(path)) {
        qCWarning(lcStandardPaths) << "cannot create folder" << path;
        return;
    }
    if (privateFolder)
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

QString MvStandardPaths::rootPath()
{
    QString root = overridden("HX_ROOT_PATH");
    if (root.isEmpty())
        root = QCoreApplication::applicationDirPath();
    // applicationDirPath() is empty while no QCoreApplication exists.
    if (root.isEmpty())
        root = QDir::currentPath();
    return QDir::cleanPath(root);
}

QString MvStandardPaths::rootPath(const QString &name)
{
    return join(rootPath(), {name});
}

QString MvStandardPaths::dataPath()
{
    QString data = overridden("HX_DATA_PATH");
    // AppDataLocation depends on the organization and application names, so these must be set
    // before the first call.
    if (data.isEmpty())
        data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    data = QDir::cleanPath(data);
    ensureFolder(data, false);
    return data;
}

QString MvStandardPaths::dataPath(const QString &name)
{
    return join(dataPath(), {name});
}

QString MvStandardPaths::dataPath(const QString &folder, const QString &name)
{
    return join(dataPath(), {folder, name});
}

QString MvStandardPaths::tempPath()
{
    QString temp = overridden("HX_TEMP_PATH");
    if (temp.isEmpty()) {
        // Shared-memory names, local sockets and snapshots go here, so other
        // users of the machine must not be able to look in.
        temp = QDir::tempPath() + QStringLiteral("/mivon-%1").arg(getuid());
        ensureFolder(temp, true);
    } else {
        // An overriding folder keeps the permissions it has.
        ensureFolder(temp, false);
    }
    return temp;
}

QString MvStandardPaths::tempPath(const QString &name)
{
    return join(tempPath(), {name});
}

QString MvStandardPaths::tempPath(const QString &a, const QString &b)
{
    return join(tempPath(), {a, b});
}

QString MvStandardPaths::tempPath(const QString &a, const QString &b, const QString &c)
{
    return join(tempPath(), {a, b, c});
}
