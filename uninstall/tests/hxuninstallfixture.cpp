/*
 * Lays out a fake installation for the tests and tells them where its traces lie. layOut() makes
 * the files and registerInstallation() the registry entry, shortcuts and URL scheme; a test can
 * use one without the other. Files and registry live under scratch and go with it, while the
 * shortcut and scheme paths come from the user's standard folders. The path getters only compute
 * names and do not check that anything is there.
 */
#include "hxuninstallfixture.h"

#include "hxregistry.h"
#include "hxshelllink.h"
#include "hxtestutils.h"
#include "hxurlprotocol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

namespace {

// QFile::copy() refuses to overwrite, so an older file at the target is removed first. This lets
// layOut() run again over the same folder.
bool copyExecutable(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    QFile::remove(to);
    return QFile::copy(from, to)
        && QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

HxUninstallFixture::HxUninstallFixture()
{
    root = scratch.filePath(QStringLiteral("Mivon"));
    folder = root + QStringLiteral("/2.0");
    // Changes the environment of the test process itself, which the registry calls in
    // registerInstallation() run in. Programs started by a test get theirs from environment().
    qputenv("HX_REGISTRY_ROOT", QFile::encodeName(scratch.filePath(QStringLiteral("registry"))));
}

void HxUninstallFixture::layOut(const QString &at)
{
    const QString base = at.isEmpty() ? folder : at;
    // HX_LINGER and HX_UNINSTALL must be string literals set by the build, the paths of the two
    // programs to copy.
    copyExecutable(QStringLiteral(HX_LINGER), app(base));
    copyExecutable(QStringLiteral(HX_UNINSTALL), base + QStringLiteral("/uninstall"));
    write(base + QStringLiteral("/Windows/config/installConfig.xml"), "<config/>\n");
    // A visible, a hidden and an empty file: 1000, 200 and 0 bytes.
    write(base + QStringLiteral("/Windows/data/a.txt"), QByteArray(1000, 'a'));
    write(base + QStringLiteral("/Windows/data/.cache"), QByteArray(200, 'h'));
    write(base + QStringLiteral("/Windows/data/empty.txt"), QByteArray());
}

// A null installString is written as the folder with a trailing slash, while an empty but not null
// one is written as it is. Only withInstallString = false leaves the value out.
void HxUninstallFixture::registerInstallation(const QString &installString, bool withInstallString)
{
    const QString launcher = app();
    {
        auto entry = HxRegistry::open(HxRegistry::uninstallRoot() + QStringLiteral("\\MivonStudyDesk"));
        entry->setValue(QStringLiteral("desktopLink"), QStringLiteral("Study Desk.lnk"));
        entry->setValue(QStringLiteral("startDir"), QStringLiteral("Mivon Study"));
        entry->setValue(QStringLiteral("startLink"), QStringLiteral("Study Desk.lnk"));
        entry->setValue(QStringLiteral("DisplayName"), QStringLiteral("Mivon Study Desk"));
        if (withInstallString)
            entry->setValue(QStringLiteral("InstallString"),
                            installString.isNull() ? folder + QLatin1Char('/') : installString);
        entry->setValue(QStringLiteral("UninstallString"),
                        QLatin1Char('"') + uninstaller() + QLatin1Char('"'));
        // The scheme name has to be the same in this value, in the key below and in
        // registerScheme(), or the entry would point to another scheme than the one registered.
        entry->setValue(QStringLiteral("invokeRegedit"), QStringLiteral("mivonstudy"));
        auto protocol = HxRegistry::open(QStringLiteral("HKEY_CLASSES_ROOT\\mivonstudy\\"));
        protocol->setValue(QStringLiteral("."), QStringLiteral("open MivonStudyDesk"));
        // The launcher and the URL placeholder are quoted separately, so a path with spaces stays
        // one argument.
        protocol->setValue(QStringLiteral("shell/open/command/."), QLatin1Char('"') + launcher + "\" \"%1\"");
    }
    QDir().mkpath(QFileInfo(desktopLink()).absolutePath());
    QDir().mkpath(menuFolder());
    // The shortcuts are requested under .lnk names, as in the entry; desktopLink() and menuLink()
    // name the same ones with the ending .desktop.
    HxShellLink::create(launcher,
                        QFileInfo(desktopLink()).absolutePath() + QStringLiteral("/Study Desk.lnk"));
    HxShellLink::create(launcher, menuFolder() + QStringLiteral("/Study Desk.lnk"));
    HxUrlProtocol::registerScheme(QStringLiteral("mivonstudy"), launcher);
}

// A folder that cannot be made is not reported by itself but shows as a failed write.
bool HxUninstallFixture::write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return hxtest::writeFile(path, bytes);
}

QString HxUninstallFixture::app(const QString &at) const
{
    return (at.isEmpty() ? folder : at) + QStringLiteral("/Windows/MivonStudyDesk");
}

QString HxUninstallFixture::uninstaller() const
{
    return folder + QStringLiteral("/uninstall");
}

// True only once the program has printed "ready", within 5 seconds; having started is not enough.
// With stubborn it gets --ignore-term.
bool HxUninstallFixture::startApp(HxTestProcess &process, const QString &path, bool stubborn) const
{
    const QStringList arguments = stubborn ? QStringList {QStringLiteral("--ignore-term")} : QStringList();
    return process.startAndWait(path, arguments)
        && QTest::qWaitFor([&] { return process.output().contains("ready"); }, 5000);
}

// The same entry that registerInstallation() opens with backslashes, written with the slashes of a
// settings group and without the hive.
QString HxUninstallFixture::entryGroup()
{
    return QStringLiteral("Software/Microsoft/Windows/CurrentVersion/Uninstall/MivonStudyDesk");
}

QString HxUninstallFixture::registryFile(const QString &hive) const
{
    return scratch.filePath(QStringLiteral("registry/") + hive + QStringLiteral(".ini"));
}

// Static because the path does not depend on scratch: every fixture in the process shares it.
QString HxUninstallFixture::desktopLink()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)
        + QStringLiteral("/Study Desk.desktop");
}

QString HxUninstallFixture::menuFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation)
        + QStringLiteral("/Mivon Study");
}

QString HxUninstallFixture::menuLink()
{
    return menuFolder() + QStringLiteral("/Study Desk.desktop");
}

QString HxUninstallFixture::schemeFile()
{
    return HxUrlProtocol::desktopFilePath(QStringLiteral("mivonstudy"));
}

QString HxUninstallFixture::mimeAppsList()
{
    return HxUrlProtocol::mimeAppsListPath();
}

// The root is inserted again rather than taken from the process, so a child gets this fixture's
// registry even if another fixture has since changed the variable.
QProcessEnvironment HxUninstallFixture::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HX_REGISTRY_ROOT"), scratch.filePath(QStringLiteral("registry")));
    return environment;
}
