#pragma once

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

// Qt's own windows (the file dialogs, a message box's buttons) speak the
// language of the rest of the program only with Qt's catalogue beside ours;
// the program's texts are Chinese whatever the desktop's locale is.
// Returns whether the catalogue was found and installed.
inline bool hxInstallQtTranslations()
{
    if (!QCoreApplication::instance())
        return false;
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"), QStringLiteral("_"),
                         QLibraryInfo::location(QLibraryInfo::TranslationsPath))
        && QCoreApplication::installTranslator(translator))
        return true;
    delete translator;
    return false;
}
