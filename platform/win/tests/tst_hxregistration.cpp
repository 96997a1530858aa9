// The registry, shortcut and URL-protocol stand-ins, checked from outside:
// the ini files as text, the desktop entries with desktop-file-validate.
#include "hxregistry.h"
#include "hxshelllink.h"
#include "hxurlprotocol.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A missing file reads as empty text, so a check for contained text fails on it without a separate
// test.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Returns the validator's complaints, or an empty string for a valid entry, so that a failed
// comparison prints the reason.
QString validate(const QString &path)
{
    QProcess process;
    // Both output channels are joined, so the message arrives whichever one the tool uses.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("desktop-file-validate"), {path});
    // Also false when the tool could not be started: a machine without it fails these tests rather
    // than skipping them.
    if (!process.waitForFinished(30000))
        return QStringLiteral("desktop-file-validate did not run");
    return process.exitCode() == 0 ? QString() : QString::fromLocal8Bit(process.readAll());
}

} // namespace

// The temporary root serves all tests of the run and is not emptied between them, so each uses
// names of its own. The URL tests work on the paths that QStandardPaths reports, not below this
// root, and clear the list themselves where its earlier content matters.
class tst_HxRegistration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void registryKeysAreGroupsOfOneFilePerHive();
    void clearingKeepsHivesAndTheUninstallKey();
    void shortcutIsAValidLauncher();
    void plainFileNames_data();
    void plainFileNames();
    void schemes_data();
    void schemes();
    void urlProtocolRoundTrip();
    void urlProtocolLeavesNoTraceOfItsOwn();

private:
    QTemporaryDir m_root;
};

void tst_HxRegistration::init()
{
    // The registry code reads the variable at each call, so setting it here is enough to keep the
    // hives below the temporary root.
    qputenv("HX_REGISTRY_ROOT", m_root.path().toLocal8Bit() + "/registry");
}

void tst_HxRegistration::registryKeysAreGroupsOfOneFilePerHive()
{
    const QString key = HxRegistry::uninstallRoot() + QStringLiteral("\\Demo");
    {
        // Both handles are destroyed at the end of this block, and QSettings writes its pending
        // changes then. Without the block the checks of the files below could come too early.
        auto settings = HxRegistry::open(key);
        QVERIFY(settings);
        settings->setValue(QStringLiteral("InstallString"), QStringLiteral("/opt/demo/2.0/"));
        auto protocol = HxRegistry::open(QStringLiteral("HKEY_CLASSES_ROOT\\demo\\shell\\open\\command"));
        // Quotes, blanks and a percent sign show whether such a command survives the ini format.
        protocol->setValue(QStringLiteral("."), QStringLiteral("\"/opt/l\" \"%1\""));
    }
    QCOMPARE(HxRegistry::hiveFile(key), m_root.path() + QStringLiteral("/registry/HKEY_LOCAL_MACHINE.ini"));
    QVERIFY(readText(HxRegistry::hiveFile(key)).contains(QStringLiteral("InstallString=/opt/demo/2.0/")));
    QVERIFY(QFile::exists(m_root.path() + QStringLiteral("/registry/HKEY_CLASSES_ROOT.ini")));
    // Another handle on the same key, with "/" separators, reads the values back.
    auto again = HxRegistry::open(QStringLiteral("HKEY_CLASSES_ROOT/demo"));
    // Opened two levels higher up, the value is reached by its relative path: "demo" plus
    // "shell/open/command/." is the entry written above.
    QCOMPARE(again->value(QStringLiteral("shell/open/command/.")).toString(),
             QStringLiteral("\"/opt/l\" \"%1\""));
    // A path that does not begin with a hive name gives no handle.
    QVERIFY(!HxRegistry::open(QStringLiteral("Software\\Demo")));
}

void tst_HxRegistration::clearingKeepsHivesAndTheUninstallKey()
{
    const QString uninstall = HxRegistry::uninstallRoot();
    // The temporary handle dies at the end of the statement, which writes the value before the
    // next key is opened.
    HxRegistry::open(uninstall + QStringLiteral("\\Other"))->setValue(QStringLiteral("DisplayName"), 1);
    HxRegistry::open(uninstall + QStringLiteral("\\Demo\\sub"))->setValue(QStringLiteral("x"), 2);
    HxRegistry::open(uninstall + QStringLiteral("\\Demo"))->setValue(QStringLiteral("y"), 3);

    // Each spelling comes down to an empty key, a whole hive or the uninstall key itself;
    // separators at the end and lower case must not get past the check.
    for (const QString &key : {QStringLiteral("HKEY_LOCAL_MACHINE"), QStringLiteral("HKEY_LOCAL_MACHINE\\"),
                               uninstall, uninstall + QLatin1Char('\\'), uninstall.toLower(), QString()})
        QVERIFY2(!HxRegistry::clearKey(key), qPrintable(key));
    QVERIFY(HxRegistry::clearKey(uninstall + QStringLiteral("\\Demo")));

    auto root = HxRegistry::open(uninstall);
    // "Demo" is gone together with its subkey, while its neighbour keeps its value.
    QCOMPARE(root->childGroups(), QStringList {QStringLiteral("Other")});
    QCOMPARE(root->value(QStringLiteral("Other/DisplayName")).toInt(), 1);
}

void tst_HxRegistration::shortcutIsAValidLauncher()
{
    const QString folder = m_root.path() + QStringLiteral("/Desktop");
    // The shortcut code does not create folders, so the one for the link must exist first.
    QDir().mkpath(folder);
    // No such program exists, as creating a shortcut needs only the path. The blank, the dollar
    // sign and the quote exercise the quoting.
    const QString target = m_root.path() + QStringLiteral("/my app/Windows/launcher$\"x");
    const QString link = folder + QStringLiteral("/Study Desk.lnk");
    QVERIFY(HxShellLink::create(target, link));
    QVERIFY(HxShellLink::exists(link));
    const QString file = folder + QStringLiteral("/Study Desk.desktop");
    QCOMPARE(HxShellLink::filePath(link), file);
    QCOMPARE(validate(file), QString());
    const QString text = readText(file);
    // Traced through both levels: launcher$"x first becomes launcher\$\"x for the quoted argument,
    // and then launcher\\$\\"x when the backslashes are doubled. The C++ literal doubles each
    // backslash once more.
    QVERIFY2(text.contains(QStringLiteral("Exec=\"") + m_root.path()
                           + QStringLiteral("/my app/Windows/launcher\\\\$\\\\\"x\"\n")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Name=Study Desk\n")));
    // Without a picture of its own the launcher shows the desktop's program icon.
    QVERIFY2(text.contains(QStringLiteral("\nIcon=application-x-executable\n")), qPrintable(text));
    // The executable bits are set after the commit, so this also shows that the last step of the
    // creation ran.
    QVERIFY(QFileInfo(file).isExecutable());
    // With one beside the program, that one.
    const QString picture = m_root.path() + QStringLiteral("/my app/Windows/launcher$\"x.png");
    // Creates the program's folder, which has not existed until now; that is why the first
    // shortcut got the general icon.
    QVERIFY(QDir().mkpath(QFileInfo(picture).absolutePath()));
    QFile png(picture);
    QVERIFY(png.open(QIODevice::WriteOnly));
    // An empty file will do, since the icon search only asks whether a file is there.
    png.close();
    // The second creation replaces the entry at the same path.
    QVERIFY(HxShellLink::create(target, link));
    QCOMPARE(validate(file), QString());
    QVERIFY2(readText(file).contains(QStringLiteral("\nIcon=") + picture + QLatin1Char('\n')),
             qPrintable(readText(file)));
    // Removal takes the ".lnk" name too and must reach the ".desktop" file behind it.
    QVERIFY(HxShellLink::remove(link));
    QVERIFY(!QFile::exists(file));
}

void tst_HxRegistration::plainFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("name") << "Study Desk.lnk" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dotdot") << ".." << false;
    QTest::newRow("slash") << "../x.lnk" << false;
    // A backslash is no separator on Linux, but link paths have theirs converted to slashes, so
    // this name would climb out of its folder just like the one above.
    QTest::newRow("backslash") << "..\\x.lnk" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
}

void tst_HxRegistration::plainFileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(HxShellLink::isPlainFileName(name), plain);
}

void tst_HxRegistration::schemes_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("acceptable");
    QTest::newRow("plain") << "mivonstudy" << true;
    // Digits and the signs "+", "." and "-" are allowed from the second character on.
    QTest::newRow("with signs") << "mv+app.v-2" << true;
    // This and the next three fit the pattern and are refused only because they are reserved.
    QTest::newRow("http") << "http" << false;
    QTest::newRow("https") << "https" << false;
    QTest::newRow("file") << "file" << false;
    QTest::newRow("mailto") << "mailto" << false;
    // Upper case is refused, not converted.
    QTest::newRow("upper case") << "Mivon" << false;
    QTest::newRow("digit first") << "1app" << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_HxRegistration::schemes()
{
    QFETCH(QString, scheme);
    QFETCH(bool, acceptable);
    QCOMPARE(HxUrlProtocol::isAcceptableScheme(scheme), acceptable);
}

void tst_HxRegistration::urlProtocolRoundTrip()
{
    const QString list = HxUrlProtocol::mimeAppsListPath();
    // On a fresh account the folder may be missing, and QFile would not create it.
    QDir().mkpath(QFileInfo(list).absolutePath());
    {
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Another section and another program's handler stand in the list beforehand; both have to
        // come through the registration and its removal.
        file.write("[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n"
                   "x-scheme-handler/other=other.desktop\n");
    }
    const QString launcher = m_root.path() + QStringLiteral("/2.0/Windows/launcher");
    QVERIFY(HxUrlProtocol::registerScheme(QStringLiteral("mivonstudy"), launcher));
    // A reserved scheme is turned down before any file is written.
    QVERIFY(!HxUrlProtocol::registerScheme(QStringLiteral("http"), launcher));

    const QString desktop = HxUrlProtocol::desktopFilePath(QStringLiteral("mivonstudy"));
    QVERIFY(desktop.startsWith(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation)));
    QCOMPARE(validate(desktop), QString());
    const QString text = readText(desktop);
    QVERIFY(text.contains(QStringLiteral("MimeType=x-scheme-handler/mivonstudy;\n")));
    // The launcher's path is quoted, while the field code stands outside the quotes with a single
    // percent sign, so that the desktop replaces it with the URL.
    QVERIFY2(text.contains(QStringLiteral("Exec=\"") + launcher + QStringLiteral("\" %u\n")),
             qPrintable(text));
    QCOMPARE(HxUrlProtocol::defaultHandler(QStringLiteral("mivonstudy")),
             QStringLiteral("mivonstudy-url-handler.desktop"));
    // The new line was added beside the existing handler, not in its place.
    QCOMPARE(HxUrlProtocol::defaultHandler(QStringLiteral("other")), QStringLiteral("other.desktop"));

    QVERIFY(HxUrlProtocol::unregisterScheme(QStringLiteral("mivonstudy")));
    QVERIFY(!QFile::exists(desktop));
    // Asked after the entry file is gone, this shows that the line in the list was withdrawn as
    // well.
    QCOMPARE(HxUrlProtocol::defaultHandler(QStringLiteral("mivonstudy")), QString());
    const QString after = readText(list);
    QVERIFY(after.contains(QStringLiteral("text/plain=editor.desktop;")));
    // The section still holds this entry, so neither its header nor the file may be dropped.
    QVERIFY(after.contains(QStringLiteral("x-scheme-handler/other=other.desktop")));
}

void tst_HxRegistration::urlProtocolLeavesNoTraceOfItsOwn()
{
    const QString list = HxUrlProtocol::mimeAppsListPath();
    const QString launcher = m_root.path() + QStringLiteral("/2.0/Windows/launcher");
    // Starts without a list, so that whatever is found later comes from the registration.
    QFile::remove(list);
    QVERIFY(HxUrlProtocol::registerScheme(QStringLiteral("mivonstudy"), launcher));
    QVERIFY(QFile::exists(list));
    QVERIFY(HxUrlProtocol::unregisterScheme(QStringLiteral("mivonstudy")));
    // The header is the only line left once the entry is removed; it goes too, and a list without
    // content is deleted.
    QVERIFY(!QFile::exists(list));

    // Another section stays as it was; only the emptied one goes.
    {
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // This time the list has no section for defaults, so the registration has to add one at
        // the end.
        file.write("[Added Associations]\ntext/plain=editor.desktop;\n");
    }
    QVERIFY(HxUrlProtocol::registerScheme(QStringLiteral("mivonstudy"), launcher));
    QVERIFY(HxUrlProtocol::unregisterScheme(QStringLiteral("mivonstudy")));
    // Compares the whole text, so that a leftover blank line would show too: the one put before
    // the added header must vanish with it.
    QCOMPARE(readText(list), QStringLiteral("[Added Associations]\ntext/plain=editor.desktop;\n"));
    // The list lies outside the temporary root and would not be deleted with it.
    QFile::remove(list);
}

// Runs with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(tst_HxRegistration)
#include "tst_hxregistration.moc"
