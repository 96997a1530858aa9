// The uninstall program as a user meets it, under the test's X server: started
// from the installation without arguments, it reappears as a copy in a folder
// of its own, whose window is driven with xdotool.
#include "hxprocesslist.h"
#include "hxtestutils.h"
#include "hxuninstallfixture.h"
#include "hxwindowdriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

namespace {

const QSize windowSize(600, 380);
const QPoint cancelButton(385, 335);
const QPoint uninstallButton(515, 335);
const QPoint exitButton(300, 335);

QStringList relocationFolders()
{
    static const QRegularExpression braced(QStringLiteral("^\\{[0-9a-f-]{36}\\}$"));
    return QDir(QDir::tempPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).filter(braced);
}

// The running copy's pid, 0 while there is none.
qint64 copyRunningFrom(const QString &folder)
{
    const QString copy
        = QDir(QDir::tempPath()).canonicalPath() + QLatin1Char('/') + folder + QStringLiteral("/uninstall");
    for (const HxProcessList::Process &process : HxProcessList::currentUserProcesses()) {
        if (process.executable == copy)
            return process.pid;
    }
    return 0;
}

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

QString logFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/uninstall/logs");
}

void clickAt(const QRect &window, const QPoint &point)
{
    // A synchronous move to where the pointer already is would never end.
    HxWindowDriver::xdotool({QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});
    HxWindowDriver::click(window, point.x(), point.y());
}

} // namespace

class tst_Uninstall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void relocatesIntoAFolderOfItsOwnAndCleansUp();
    void confirmingStopsTheApplicationAndRemovesEverything();
    void twoArgumentsShowNothing();

private:
    // Runs the uninstaller from the installation and waits for its copy.
    qint64 startRelocated(QString *folder);
    QRect waitForWindow(qint64 pid, QString *id = nullptr);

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
    for (const QString &folder : relocationFolders()) {
        if (const qint64 pid = copyRunningFrom(folder))
            ::kill(pid_t(pid), SIGKILL);
        QDir(QDir::temp().filePath(folder)).removeRecursively();
    }
    f.reset();
}

qint64 tst_Uninstall::startRelocated(QString *folder)
{
    const QStringList before = relocationFolders();
    HxTestProcess first;
    first.setProcessEnvironment(f->environment());
    if (!first.startAndWait(f->uninstaller(), {}) || !first.waitForFinished(10000) || first.exitCode() != 0) {
        qWarning().noquote() << first.report();
        return 0;
    }
    QStringList made = relocationFolders();
    for (const QString &old : before)
        made.removeAll(old);
    if (made.size() != 1)
        return 0;
    *folder = made.first();
    qint64 pid = 0;
    hxtest::waitFor([&] { return (pid = copyRunningFrom(*folder)) != 0; }, 10000);
    return pid;
}

QRect tst_Uninstall::waitForWindow(qint64 pid, QString *id)
{
    QString window;
    hxtest::waitFor([&] { return !(window = HxWindowDriver::findWindow(pid, windowSize)).isEmpty(); }, 20000);
    if (id)
        *id = window;
    return window.isEmpty() ? QRect() : HxWindowDriver::geometryOf(window);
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

    // Both windows open at one place: each is raised before its click.
    for (const qint64 pid : {first, second}) {
        QString id;
        const QRect window = waitForWindow(pid, &id);
        QVERIFY(window.isValid());
        HxWindowDriver::xdotool({QStringLiteral("windowraise"), id});
        clickAt(window, cancelButton);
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

QTEST_GUILESS_MAIN(tst_Uninstall)
#include "tst_uninstall.moc"
