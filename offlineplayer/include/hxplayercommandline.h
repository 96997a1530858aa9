#pragma once

#include <QString>
#include <QStringList>

// What the player's command line asks for (argument 0 is the program):
//   "--username" <name> as arguments 1 and 2; "--password" <text> as 3 and 4;
//   "--switchUser" as argument 1; or one argument alone, the sign-in link
//   "hxofflineplayer://password=<text>" (trimmed, trailing "/" removed).
struct HxPlayerCommandLine
{
    bool hasUsername = false;
    QString username;
    bool switchUser = false;
    bool hasPassword = false;
    QString password;

    static HxPlayerCommandLine parse(const QStringList &arguments);
    // The link's password; empty when the arguments are not exactly one link.
    static QString linkPassword(const QStringList &arguments);
    // The argument as the log may show it: a link's password masked.
    static QString loggable(const QString &argument);
};
