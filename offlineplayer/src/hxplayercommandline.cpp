/*
 * Reads the program's arguments in two shapes: switches at fixed positions, each with its value
 * right after it, and a single link argument that carries a password. Extraction and masking test
 * for the same link prefix.
 */
#include "hxplayercommandline.h"

namespace {
const QString kLinkPrefix = QStringLiteral("hxofflineplayer://password=");
}

HxPlayerCommandLine HxPlayerCommandLine::parse(const QStringList &arguments)
{
    HxPlayerCommandLine line;
    const QString first = arguments.value(1);
    if (first == QLatin1String("--username")) {
        line.hasUsername = true;
        line.username = arguments.value(2);
    } else if (first == QLatin1String("--switchUser")) {
        line.switchUser = true;
    }
    // Only index 3 is looked at, and value() yields an empty string past the end, so hasPassword
    // can be set with an empty password.
    if (arguments.value(3) == QLatin1String("--password")) {
        line.hasPassword = true;
        line.password = arguments.value(4);
    }
    return line;
}

QString HxPlayerCommandLine::linkPassword(const QStringList &arguments)
{
    if (arguments.size() != 2 || !arguments.at(1).startsWith(kLinkPrefix))
        return QString();
    QString password = arguments.at(1).mid(kLinkPrefix.size()).trimmed();
    // Trimming came first, so "abc// " ends up as "abc".
    while (password.endsWith(QLatin1Char('/')))
        password.chop(1);
    return password;
}

QString HxPlayerCommandLine::loggable(const QString &argument)
{
    if (!argument.startsWith(kLinkPrefix))
        return argument;
    return kLinkPrefix + QStringLiteral("********");
}
