#pragma once

#include "hxtestprocess.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>

// An installation as the installer leaves it, laid out by hand: the version
// folder <scratch>/Mivon/2.0 with the application (a program that waits to
// be stopped), the uninstaller, a few visible and hidden files; the uninstall
// entry in a registry of the test's own; the desktop and menu shortcuts and
// the URL scheme. Every name is the installer's.
class HxUninstallFixture
{
public:
    HxUninstallFixture();

    // The files of the installation at `at` (default: folder).
    void layOut(const QString &at = QString());
    // The entry with InstallString = `installString` (null: the folder with
    // its trailing slash, as the installer writes it; empty: no value), then
    // the shortcuts and the scheme.
    void registerInstallation(const QString &installString = QString(), bool withInstallString = true);

    QString app(const QString &at = QString()) const; // <at>/Windows/MivonStudyDesk
    QString uninstaller() const; // <folder>/uninstall
    bool startApp(HxTestProcess &process, const QString &path, bool stubborn = false) const;

    // hxtest::writeFile with the missing folders made first.
    static bool write(const QString &path, const QByteArray &bytes);

    static QString entryGroup(); // the entry's group in the hive file
    QString registryFile(const QString &hive) const;
    static QString desktopLink();
    static QString menuFolder();
    static QString menuLink();
    static QString schemeFile();
    static QString mimeAppsList();

    // The registry root of this fixture, for the test process itself and for
    // the programs it starts.
    QProcessEnvironment environment() const;

    QTemporaryDir scratch;
    QString root; // <scratch>/Mivon
    QString folder; // <root>/2.0
};
