/*
 * Makes a program the desktop's handler for a URL scheme. A registration has two parts: a desktop
 * entry named after the scheme, holding the command, and a line in mimeapps.list that makes this
 * entry the default. Registering writes the entry first and the line second; unregistering deletes
 * the entry and withdraws the line only while it still names that entry. The list is edited line
 * by line, so other programs' sections and associations are carried over.
 */
#include "hxurlprotocol.h"

#include "hxshelllink.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

Q_LOGGING_CATEGORY(lcUrlProtocol, "Hx.UrlProtocol")

namespace {

const char defaultSection[] = "[Default Applications]";

QString mimeKey(const QString &scheme)
{
    return QStringLiteral("x-scheme-handler/") + scheme;
}

QStringList readLines(const QString &path)
{
    // A file that cannot be opened counts as having no lines. Text ending in a newline yields an
    // empty last element: "a\n" gives "a" and "".
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

bool writeLines(const QString &path, QStringList lines)
{
    // Without dropping the empty elements at the end, the newline added below would make the file
    // grow by a line with each rewrite.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return file.commit();
}

// After a removal: a section left without entries goes, and so does a file
// left with nothing, so that a handler registered and removed again leaves
// no trace.
bool writeWithoutEmptySection(const QString &path, QStringList lines, int section, int end)
{
    // Here section is the index of the header and end is one past the section's last line.
    const auto isBlank = [](const QString &line) { return line.trimmed().isEmpty(); };
    if (std::all_of(lines.cbegin() + section + 1, lines.cbegin() + end, isBlank))
        lines.erase(lines.begin() + section, lines.begin() + end);
    // A file that is already absent counts as success too.
    if (std::all_of(lines.cbegin(), lines.cend(), isBlank))
        return QFile::remove(path) || !QFile::exists(path);
    return writeLines(path, lines);
}

// Sets (or with an empty value removes) one line of [Default Applications],
// keeping every other line as it was.
bool setDefault(const QString &key, const QString &value)
{
    const QString path = HxUrlProtocol::mimeAppsListPath();
    QStringList lines = readLines(path);
    int section = -1;
    // Holds when the section is the last one; otherwise the next header sets it.
    int end = lines.size();
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            if (section >= 0) {
                end = i;
                break;
            }
            if (line == QLatin1String(defaultSection))
                section = i;
        }
    }
    if (section < 0) {
        // Without the section there is nothing to remove, and the file is not touched.
        if (value.isEmpty())
            return true;
        // In a file ending in a newline, the empty last element stays above the new header as a
        // separating blank line. When the section goes again, writeLines trims it, and the old
        // text is back.
        lines.append(QLatin1String(defaultSection));
        section = lines.size() - 1;
        end = lines.size();
    }
    for (int i = section + 1; i < end; ++i) {
        if (lines.at(i).section(QLatin1Char('='), 0, 0).trimmed() != key)
            continue;
        if (!value.isEmpty()) {
            lines[i] = key + QLatin1Char('=') + value;
            return writeLines(path, lines);
        }
        lines.removeAt(i);
        // The removal moved the following lines up by one. With the header at 3, the entry at 4
        // and end at 5, the end becomes 4, no line is left between, and the header goes as well.
        return writeWithoutEmptySection(path, lines, section, end - 1);
    }
    // A new entry goes to the end of the section, just before the next header if there is one.
    if (!value.isEmpty())
        lines.insert(end, key + QLatin1Char('=') + value);
    return writeLines(path, lines);
}

} // namespace

namespace HxUrlProtocol {

bool isAcceptableScheme(const QString &scheme)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z][a-z0-9+.-]*$"));
    static const QStringList reserved
        = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"), QStringLiteral("mailto")};
    // The scheme becomes part of a file name and of a list key, so the pattern must keep slashes
    // and "=" out. As it admits only lower case, the plain comparison with the reserved names is
    // enough.
    return pattern.match(scheme).hasMatch() && !reserved.contains(scheme);
}

QString desktopFileName(const QString &scheme)
{
    return scheme + QStringLiteral("-url-handler.desktop");
}

QString desktopFilePath(const QString &scheme)
{
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) + QLatin1Char('/')
        + desktopFileName(scheme);
}

QString mimeAppsListPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/mimeapps.list");
}

bool registerScheme(const QString &scheme, const QString &launcher)
{
    if (!isAcceptableScheme(scheme)) {
        qCWarning(lcUrlProtocol) << "refusing scheme" << scheme;
        return false;
    }
    const QString path = desktopFilePath(scheme);
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString target = QString(launcher).replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\n");
    text += QStringLiteral("Name=") + scheme + QStringLiteral(" link handler\n");
    // The field code is added after the quoting, which would double its percent sign and make it
    // literal text.
    text += QStringLiteral("Exec=") + HxShellLink::quotedExec(target) + QStringLiteral(" %u\n");
    text += QStringLiteral("MimeType=") + mimeKey(scheme) + QStringLiteral(";\n");
    text += QStringLiteral("NoDisplay=true\nTerminal=false\n");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    if (!file.commit())
        return false;
    // Comes last, so that a failed write of the entry does not leave the list pointing at it.
    return setDefault(mimeKey(scheme), desktopFileName(scheme));
}

bool unregisterScheme(const QString &scheme)
{
    if (!isAcceptableScheme(scheme))
        return false;
    // The result is ignored: an entry that is already gone does not stop the clean-up of the list.
    QFile::remove(desktopFilePath(scheme));
    if (defaultHandler(scheme) != desktopFileName(scheme))
        return true; // another program owns it now
    return setDefault(mimeKey(scheme), QString());
}

QString defaultHandler(const QString &scheme)
{
    bool inSection = false;
    for (const QString &raw : readLines(mimeAppsListPath())) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inSection = line == QLatin1String(defaultSection);
        else if (inSection && line.section(QLatin1Char('='), 0, 0).trimmed() == mimeKey(scheme))
            return line.section(QLatin1Char('='), 1).trimmed().section(QLatin1Char(';'), 0, 0);
    }
    return QString();
}

} // namespace HxUrlProtocol
