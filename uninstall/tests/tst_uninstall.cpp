// The uninstall program as a user meets it, under the test's X server: started
// from the installation without arguments, it reappears as a copy in a folder
// of its own, whose window is driven with xdotool.
#include "hxprocesslist.h"
#include "hxtestutils.h"
#include "hxuninstalldriver.h"
#include "hxuninstallfixture.h"
#include "hxwindowdriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <csignal>

namespace {

QStringList commandLineOf(qint64 pid)
{
    const QByteArray raw = hxtest::readFile(QStringLiteral("/proc/%1/cmdline").arg(pid));
    QStringList arguments;
    for (const QByteArray &part : raw.split('\0'))
        arguments.append(QFile::decodeName(part));
    if (!arguments.isEmpty() && arguments.last().isEmpty())
        arguments.removeLast();
    return arguments;
}

} // namespace

using namespace HxUninstallDriver;

class tst_Uninstall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void relocatesIntoAFolderOfItsOwnAndCleansUp();
    void confirmingStopsTheApplicationAndRemovesEverything();
    void twoArgumentsShowNothing();
    void linksNoLibraryOfOurs();

private:
    qint64 startRelocated(QString *folder)
    {
        return HxUninstallDriver::startRelocated(f->uninstaller(), f->environment(), folder);
    }

    std::unique_ptr<HxUninstallFixture> f;
};

void tst_Uninstall::init()
{
    f = std::make_unique<HxUninstallFixture>();
    f->layOut();
    f->registerInstallation();
    QDir(logFolder()).removeRecursively();
}

void tst_Uninstall::cleanup()
{
    // A copy left running by a failed check would outlive the test.
    killLeftovers();
    f.reset();
}

void tst_Uninstall::relocatesIntoAFolderOfItsOwnAndCleansUp()
{
    QString one;
    QString two;
    const qint64 first = startRelocated(&one);
    const qint64 second = startRelocated(&two);
    QVERIFY(first && second);
    QVERIFY(one != two);

    const QString folder = QDir(QDir::tempPath()).canonicalPath() + QLatin1Char('/') + one;
    QCOMPARE(commandLineOf(first),
             (QStringList {folder + QStringLiteral("/uninstall"), QDir(f->folder).canonicalPath()}));
    QCOMPARE(QFile::symLinkTarget(QStringLiteral("/proc/%1/cwd").arg(first)), folder);
    QCOMPARE(QFileInfo(folder).permissions() & 0x0777, QFile::ExeUser | QFile::WriteUser | QFile::ReadUser);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList {QStringLiteral("uninstall")});

    // Both windows open at one place: each is raised before its click, once
    // both are shown, so that the other cannot come up on top in between.
    QStringList ids;
    QList<QRect> windows;
    for (const qint64 pid : {first, second}) {
        ids << QString();
        windows << waitForWindow(pid, &ids.last());
        QVERIFY(windows.last().isValid());
    }
    // The window list names it, not the form's placeholder.
    QCOMPARE(HxWindowDriver::xdotool({QStringLiteral("getwindowname"), ids.first()}).trimmed(),
             QStringLiteral("卸载研读桌"));
    for (int i = 0; i < ids.size(); ++i) {
        HxWindowDriver::xdotool({QStringLiteral("windowraise"), ids.at(i)});
        clickAt(windows.at(i), cancelButton);
    }
    QTRY_VERIFY_WITH_TIMEOUT(HxProcessList::hasEnded(first) && HxProcessList::hasEnded(second), 10000);
    QTRY_VERIFY(!QFileInfo::exists(folder));
    QVERIFY(relocationFolders().isEmpty());
    QVERIFY(QFileInfo::exists(f->app()));
    QVERIFY(QFileInfo::exists(HxUninstallFixture::desktopLink()));
}

void tst_Uninstall::confirmingStopsTheApplicationAndRemovesEverything()
{
    HxTestProcess app;
    QVERIFY(f->startApp(app, f->app(), true));
    app.expectCrash(); // stopped by the uninstaller
    QString folder;
    const qint64 copy = startRelocated(&folder);
    QVERIFY(copy);
    const QRect window = waitForWindow(copy);
    QVERIFY(window.isValid());
    clickAt(window, uninstallButton);

    QTRY_VERIFY_WITH_TIMEOUT(app.state() == QProcess::NotRunning, 10000);
    QCOMPARE(app.exitCode(), SIGKILL);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(f->folder), 20000);
    for (const QString &gone : {HxUninstallFixture::desktopLink(), HxUninstallFixture::menuFolder(),
                                HxUninstallFixture::schemeFile()})
        QVERIFY2(!QFileInfo::exists(gone), qPrintable(gone));
    QVERIFY(!hxtest::readFile(HxUninstallFixture::mimeAppsList()).contains("mivonstudy"));
    QVERIFY(
        !hxtest::readFile(f->registryFile(QStringLiteral("HKEY_LOCAL_MACHINE"))).contains("MivonStudyDesk"));

    // One log file, its name carrying the start time and a uuid.
    const QStringList logs = QDir(logFolder()).entryList(QDir::Files);
    QCOMPARE(logs.size(), 1);
    static const QRegularExpression name(QStringLiteral(
        "^\\d{4}-\\d\\d-\\d\\d \\d\\d_\\d\\d_\\d\\d\\.\\d{3}\\.\\{[0-9a-f-]{36}\\}\\.utf8\\.log$"));
    QVERIFY2(name.match(logs.first()).hasMatch(), qPrintable(logs.first()));
    const QString log = logFolder() + QLatin1Char('/') + logs.first();
    QTRY_VERIFY(hxtest::readFile(log).contains("run finished"));
    QVERIFY(hxtest::readFile(log).contains("DBG default: close handle  1"));

    QTest::qWait(300); // the done page is painted after the last line
    clickAt(window, exitButton);
    QTRY_VERIFY_WITH_TIMEOUT(HxProcessList::hasEnded(copy), 10000);
    QTRY_VERIFY(relocationFolders().isEmpty());
}

void tst_Uninstall::twoArgumentsShowNothing()
{
    HxTestProcess process;
    process.setProcessEnvironment(f->environment());
    QVERIFY(process.startAndWait(f->uninstaller(), {f->folder, QStringLiteral("more")}));
    QVERIFY(process.waitForFinished(5000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(logFolder()));
    QVERIFY(relocationFolders().isEmpty());
    QVERIFY(QFileInfo::exists(f->app()));
}

void tst_Uninstall::linksNoLibraryOfOurs()
{
    // The copy runs alone in its folder: nothing of the build may be needed.
    QProcess ldd;
    // The sanitizer build preloads a library of the test runner's into every
    // process: it is not one the program needs.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LD_PRELOAD"));
    ldd.setProcessEnvironment(environment);
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(HX_UNINSTALL)});
    QVERIFY(ldd.waitForFinished(10000));
    const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    QVERIFY(libraries.contains(QStringLiteral("libQt5Widgets")));
    QVERIFY2(!libraries.contains(qEnvironmentVariable("HX_BINARY_DIR")), qPrintable(libraries));
    QVERIFY2(!libraries.contains(QStringLiteral("not found")), qPrintable(libraries));
}

QTEST_GUILESS_MAIN(tst_Uninstall)
#include "tst_uninstall.moc"
