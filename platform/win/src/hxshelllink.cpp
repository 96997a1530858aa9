/*
 * Represents Windows shortcuts as desktop entry files. Creating, finding and removing a shortcut
 * map its link path in the same way, so callers can keep using the ".lnk" name throughout.
 * Creation quotes the program for the Exec line, looks for an icon beside it, writes the entry and
 * finally marks the file executable.
 */
#include "hxshelllink.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcShellLink, "Hx.ShellLink")

namespace HxShellLink {

QString filePath(const QString &linkPath)
{
    // "Desk\App.LNK" becomes "Desk/App.desktop"; a path with another ending changes only its
    // separators.
    QString path = QString(linkPath).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.endsWith(QLatin1String(".lnk"), Qt::CaseInsensitive))
        path = path.left(path.size() - 4) + QStringLiteral(".desktop");
    return path;
}

QString quotedExec(const QString &path)
{
    QString quoted;
    for (const QChar c : path) {
        // These four characters need a backslash inside a quoted Exec argument. This must come
        // before the doubling below: a$b turns into "a\$b" here and into "a\\$b" there.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    // The desktop string level: backslashes doubled, '%' is a field code.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return quoted;
}

QString iconFor(const QString &target)
{
    const QString unified = QString(target).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo info(unified);
    // Only the last suffix is dropped, so "app.2.exe" looks for "app.2.png" and then "app.2.svg".
    const QString base = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
    for (const char *suffix : {".png", ".svg"}) {
        const QString picture = base + QLatin1String(suffix);
        // No line breaks may reach the entry.
        if (QFileInfo(picture).isFile() && !picture.contains(QLatin1Char('\n')))
            return picture;
    }
    // An icon name, not a path: the desktop's theme supplies the picture.
    return QStringLiteral("application-x-executable");
}

bool isPlainFileName(const QString &name)
{
    // Accepts only a name that stays in its folder when joined to one. Backslashes count as
    // separators because filePath turns them into slashes, and a null character would end the path
    // early in system calls.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

bool create(const QString &target, const QString &linkPath)
{
    const QString path = filePath(linkPath);
    const QString unifiedTarget = QString(target).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo info(path);
    QString name = info.completeBaseName();
    // A line break in the name would otherwise start a new line of the entry.
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The file at the path is replaced only by the commit, so a failed write leaves an earlier
    // shortcut as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcShellLink) << "cannot write" << path << file.errorString();
        return false;
    }
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\n");
    text += QStringLiteral("Name=") + name + QLatin1Char('\n');
    text += QStringLiteral("Exec=") + quotedExec(unifiedTarget) + QLatin1Char('\n');
    text += QStringLiteral("Path=") + QFileInfo(unifiedTarget).absolutePath() + QLatin1Char('\n');
    text += QStringLiteral("Icon=") + iconFor(unifiedTarget) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n");
    file.write(text.toUtf8());
    // The permissions have to wait for this, since the new file stands at its path only after the
    // commit.
    if (!file.commit())
        return false;
    // Desktops start only launchers marked executable.
    return QFile::setPermissions(path,
                                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                     | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

bool exists(const QString &linkPath)
{
    return QFileInfo::exists(filePath(linkPath));
}

bool remove(const QString &linkPath)
{
    return QFile::remove(filePath(linkPath));
}

} // namespace HxShellLink
