// The removal engine against a laid-out installation: real processes to
// stop, real shortcut and scheme files, the registry's ini files read back as
// the installer and other programs would read them.
#include "hxuninstall.h"
#include "hxuninstall_p.h"

#include "hxtestlogcapture.h"
#include "hxtestutils.h"
#include "hxuninstallfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <csignal>

namespace {

// The engine with another installConfig.xml than the built-in one.
class ConfiguredUninstall : public HxUninstall
{
public:
    // The base constructor has run by now, so the assignment below replaces whatever configuration
    // it left. No caller can reach uninstall() before that.
    explicit ConfiguredUninstall(const QString &configPath)
    {
        d_ptr->config = std::make_unique<HxSetupConfig>(configPath);
    }
};

// What one run reported through its signals, in order of arrival. The results are kept as a list,
// so that a run that never ended (no element) and one that ended twice (two elements) both differ
// from a single true or false.
struct Run
{
    QList<int> percents;
    QList<bool> finished;
};

// Runs the engine once and hands back its signals. Both connections are made before uninstall(),
// so that a signal sent from inside that call is recorded too.
Run runEngine(HxUninstall &engine, const QString &uninstallDir)
{
    Run run;
    QObject::connect(&engine, &HxUninstall::percentChanged, [&] { run.percents.append(engine.percent()); });
    QObject::connect(&engine, &HxUninstall::sigFinished, [&](bool success) { run.finished.append(success); });
    engine.setUninstallDir(uninstallDir);
    engine.uninstall();
    // The answer of the wait is not looked at: after 20 seconds without a result the list stays
    // empty, and the caller's comparison with a one-element list fails.
    QTest::qWaitFor([&] { return !run.finished.isEmpty(); }, 20000);
    QTest::qWait(100); // a second sigFinished would show now
    return run;
}

// Gives the names of the groups directly below the given one, not the values and not deeper
// groups. An empty group name lists the top level of the file.
QStringList entriesOf(const QString &hiveFile, const QString &group)
{
    QSettings hive(hiveFile, QSettings::IniFormat);
    hive.beginGroup(group);
    return hive.childGroups();
}

bool isRunning(const HxTestProcess &process)
{
    return process.state() == QProcess::Running;
}

// True only if chattr could be started, ended by itself and returned 0. A system without the tool,
// or a file system or user that may not set the attribute, therefore gives false, and the caller
// can skip its test.
bool setImmutable(const QString &path, bool on)
{
    QProcess chattr;
    chattr.start(QStringLiteral("chattr"), {on ? QStringLiteral("+i") : QStringLiteral("-i"), path});
    return chattr.waitForFinished(10000) && chattr.exitStatus() == QProcess::NormalExit
        && chattr.exitCode() == 0;
}

// QSettings separates groups by slashes, so the registry path is written with them here. Code
// below appends "/Other/DisplayName" and the like to reach single values.
const QString uninstallGroup = QStringLiteral("Software/Microsoft/Windows/CurrentVersion/Uninstall");

} // namespace

// QTest calls init() before and cleanup() after each test function, and again for each data row,
// so no test sees the files or the fixture of the one before.
class tst_HxUninstall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void removesTheWholeInstallation();
    void menuFolderWithAnotherEntryStays();
    void storedNamesThatLeaveTheirFolderAreRefused();
    void refusesWhatIsNotThisInstallation_data();
    void refusesWhatIsNotThisInstallation();
    void stopsTheApplicationEvenWithoutAnEntry();
    void stopsNothingWhereTheApplicationIsNot();
    void emptyKeyNameRefuses();
    void fileThatCannotBeDeletedIsReported();
    void percentIsClampedAndNeverDividesByZero();

private:
    // Must be called with the bytes of the registry file as they were just before the run, after
    // the test has made its last change to them.
    void verifyNothingRemoved(const QByteArray &registryBefore);

    std::unique_ptr<HxUninstallFixture> f;
};

// Lays out the program files only. The registry entry is left to the tests, because several need
// it without a value, with another path or damaged.
void tst_HxUninstall::init()
{
    f = std::make_unique<HxUninstallFixture>();
    f->layOut();
}

void tst_HxUninstall::cleanup()
{
    // These paths come from static functions and so are the same for each fixture: what one test
    // leaves there would be found by the next. The folders go as a whole, with foreign files a
    // test put beside ours.
    QDir(QFileInfo(HxUninstallFixture::desktopLink()).absolutePath()).removeRecursively();
    QDir(QFileInfo(HxUninstallFixture::schemeFile()).absolutePath()).removeRecursively();
    QFile::remove(HxUninstallFixture::mimeAppsList());
    f.reset();
}

void tst_HxUninstall::removesTheWholeInstallation()
{
    f->registerInstallation();
    // Links inside the installation lead out of it, and one round in circles.
    const QString outside = f->scratch.filePath(QStringLiteral("keep"));
    QVERIFY(HxUninstallFixture::write(outside + QStringLiteral("/precious.txt"), "mine\n"));
    QVERIFY(QFile::link(outside, f->folder + QStringLiteral("/Windows/keep")));
    QVERIFY(QFile::link(outside + QStringLiteral("/precious.txt"), f->folder + QStringLiteral("/note.txt")));
    QVERIFY(QFile::link(f->folder, f->folder + QStringLiteral("/Windows/data/loop")));
    // Someone else's entry and scheme, and a program of the same name elsewhere.
    {
        // The block ends before the engine starts, because the destructor of QSettings writes the
        // pending value to the file.
        QSettings hive(f->registryFile(QStringLiteral("HKEY_LOCAL_MACHINE")), QSettings::IniFormat);
        hive.setValue(uninstallGroup + QStringLiteral("/Other/DisplayName"), QStringLiteral("other"));
    }
    // Appended to what registerInstallation() has already written, so our lines and the foreign
    // one stand in the same file and only ours may disappear. Registering later could not show
    // that.
    QVERIFY(hxtest::writeFile(HxUninstallFixture::mimeAppsList(),
                              hxtest::readFile(HxUninstallFixture::mimeAppsList())
                                  + "x-scheme-handler/other=other.desktop\n"));
    const QString elsewhere = f->scratch.filePath(QStringLiteral("elsewhere"));
    // A second tree with the same program names. An engine that picked processes by name alone
    // would stop these too; only the path tells them apart.
    f->layOut(elsewhere);
    HxTestProcess ours;
    HxTestProcess stubborn;
    HxTestProcess theirs;
    HxTestProcess player;
    HxTestProcess theirPlayer;
    QVERIFY(f->startApp(ours, f->app()));
    // The last argument makes this one outlive SIGTERM, so the engine has to go on to SIGKILL. The
    // exit codes below tell the two cases apart.
    QVERIFY(f->startApp(stubborn, f->app(), true));
    QVERIFY(f->startApp(theirs, f->app(elsewhere)));
    // Another program of the installation, under a name of its own.
    const QString playerPath = f->folder + QStringLiteral("/Windows/HxOfflinePlayer");
    const QString theirPlayerPath = elsewhere + QStringLiteral("/Windows/HxOfflinePlayer");
    for (const QString &path : {playerPath, theirPlayerPath}) {
        QVERIFY(QFile::copy(QStringLiteral(HX_LINGER), path));
        // The owner's execute bit is added explicitly, so that starting the program does not
        // depend on the mode the copy received.
        QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner));
    }
    QVERIFY(f->startApp(player, playerPath));
    QVERIFY(f->startApp(theirPlayer, theirPlayerPath));
    // The uninstaller's SIGTERM and SIGKILL are what is under test.
    for (HxTestProcess *stopped : {&ours, &stubborn, &player})
        stopped->expectCrash();

    // Set up before the engine exists, so that the count of log lines below covers the whole run.
    HxTestLogCapture log;
    HxUninstall engine;
    const Run run = runEngine(engine, f->folder);

    QCOMPARE(run.finished, QList<bool> {true});
    QVERIFY(engine.leftBehind().isEmpty());
    QVERIFY(!QFileInfo::exists(f->folder));
    // Only the folder handed to the engine goes; the one above it, which may hold other versions,
    // stays.
    QVERIFY(QFileInfo::exists(f->root));
    // The links had to be deleted as links. Had the engine followed Windows/keep, this file would
    // be gone with the installation.
    QCOMPARE(hxtest::readFile(outside + QStringLiteral("/precious.txt")), QByteArray("mine\n"));

    QTRY_VERIFY(!isRunning(ours) && !isRunning(stubborn) && !isRunning(player));
    // For a process ended by a signal, QProcess on Unix gives the number of the signal as the exit
    // code, which is why it can be compared with SIGTERM and SIGKILL.
    QCOMPARE(ours.exitCode(), SIGTERM);
    QCOMPARE(stubborn.exitCode(), SIGKILL);
    QCOMPARE(player.exitCode(), SIGTERM);
    QVERIFY(isRunning(theirs));
    QVERIFY(isRunning(theirPlayer));
    // One line for each stopped process: ours, stubborn and player. The one that needed two
    // signals counts once, and the two programs elsewhere do not count.
    QCOMPARE(log.count(QStringLiteral("close handle  1")), 3);

    for (const QString &gone : {HxUninstallFixture::desktopLink(), HxUninstallFixture::menuLink(),
                                HxUninstallFixture::menuFolder(), HxUninstallFixture::schemeFile()})
        QVERIFY2(!QFileInfo::exists(gone), qPrintable(gone));
    // Comparing the whole list shows both things at once: our entry is gone and the foreign one is
    // still there.
    QCOMPARE(entriesOf(f->registryFile(QStringLiteral("HKEY_LOCAL_MACHINE")), uninstallGroup),
             QStringList {QStringLiteral("Other")});
    QVERIFY(entriesOf(f->registryFile(QStringLiteral("HKEY_CLASSES_ROOT")), QString()).isEmpty());
    const QByteArray mimeapps = hxtest::readFile(HxUninstallFixture::mimeAppsList());
    QVERIFY(!mimeapps.contains("mivonstudy"));
    QVERIFY(mimeapps.contains("x-scheme-handler/other=other.desktop"));

    // Hidden bytes were counted too: the percent climbs to 100 and no further.
    QVERIFY(!run.percents.isEmpty());
    QCOMPARE(run.percents.last(), 100);
    // Each value must be greater than the one before. A signal sent twice for the same percent,
    // such as 33 and 33, would fail here just as a step back would.
    for (int i = 1; i < run.percents.size(); ++i)
        QVERIFY(run.percents.at(i) > run.percents.at(i - 1) && run.percents.at(i) <= 100);
    theirs.killNow();
    theirPlayer.killNow();
}

// The menu folder may go only when nothing else is in it. Another program's entry is put beside
// ours to show that our link goes and the folder stays.
void tst_HxUninstall::menuFolderWithAnotherEntryStays()
{
    f->registerInstallation();
    const QString other = HxUninstallFixture::menuFolder() + QStringLiteral("/Other Tool.desktop");
    QVERIFY(HxUninstallFixture::write(other, "[Desktop Entry]\n"));
    HxTestLogCapture log;
    HxUninstall engine;
    // A menu folder kept for the sake of others is no failure: the run still ends with true.
    QCOMPARE(runEngine(engine, f->folder).finished, QList<bool> {true});
    QVERIFY(!QFileInfo::exists(HxUninstallFixture::menuLink()));
    QVERIFY(QFileInfo::exists(other));
    QCOMPARE(log.count(QStringLiteral("has other file, do not remove")), 1);
    // The log names what kept the folder, and the list holds the foreign entry alone, since our
    // own link was no longer there when the folder was looked at.
    QVERIFY(log.text().contains(QStringLiteral("(\"Other Tool.desktop\")")));
}

void tst_HxUninstall::storedNamesThatLeaveTheirFolderAreRefused()
{
    f->registerInstallation();
    // Files beside the desktop and the menu that the entry's names point at.
    const QString home = QDir::homePath();
    QVERIFY(HxUninstallFixture::write(home + QStringLiteral("/victim.desktop"), "mine\n"));
    QVERIFY(HxUninstallFixture::write(home + QStringLiteral("/.local/share/victim/keep.txt"), "mine\n"));
    {
        QSettings hive(f->registryFile(QStringLiteral("HKEY_LOCAL_MACHINE")), QSettings::IniFormat);
        hive.beginGroup(HxUninstallFixture::entryGroup());
        // The three stored names climb out of their folders with "..", overwriting the good values
        // that registerInstallation() wrote. Each must give one refusal, hence the 3 expected in
        // the log.
        hive.setValue(QStringLiteral("desktopLink"), QStringLiteral("../victim.lnk"));
        hive.setValue(QStringLiteral("startDir"), QStringLiteral("../../victim"));
        hive.setValue(QStringLiteral("invokeRegedit"), QStringLiteral("../victim"));
    }
    HxTestLogCapture log;
    HxUninstall engine;
    // A refused name only spares the file it points at. The rest of the removal goes on, the
    // installation folder disappears and the run counts as a success.
    QCOMPARE(runEngine(engine, f->folder).finished, QList<bool> {true});
    QVERIFY(QFileInfo::exists(home + QStringLiteral("/victim.desktop")));
    QVERIFY(QFileInfo::exists(home + QStringLiteral("/.local/share/victim/keep.txt")));
    QCOMPARE(log.count(QStringLiteral("HxUninstall refused")), 3);
    QVERIFY(!QFileInfo::exists(f->folder));
    // cleanup() does not know these two places in the home folder, so the test clears them itself.
    QFile::remove(home + QStringLiteral("/victim.desktop"));
    QDir(home + QStringLiteral("/.local/share/victim")).removeRecursively();
}

// Each row is one reason to refuse. The third column is a keyword that the test function compares
// literally, so a new keyword here needs its branch there; an empty one means no special
// preparation.
void tst_HxUninstall::refusesWhatIsNotThisInstallation_data()
{
    QTest::addColumn<QString>("installString"); // relative to the scratch folder unless absolute
    QTest::addColumn<QString>("uninstallDir");
    QTest::addColumn<QString>("setUp");
    // This row and the next both have an empty first column. The keyword makes the difference:
    // here the value is missing from the entry, there it is present but empty.
    QTest::newRow("no InstallString") << ""
                                      << "Mivon/2.0"
                                      << "no value";
    QTest::newRow("empty InstallString") << ""
                                         << "Mivon/2.0"
                                         << "";
    // The other version is really laid out, so the InstallString names a proper installation, only
    // not the one that is to be removed.
    QTest::newRow("another installation") << "Mivon/3.0/"
                                          << "Mivon/2.0"
                                          << "second installation";
    QTest::newRow("folder without the application") << "Mivon/2.0/"
                                                    << "Mivon/2.0"
                                                    << "no application";
    QTest::newRow("a link to the folder") << "link/"
                                          << "Mivon/2.0"
                                          << "link";
    // Here and in the two rows that follow, the entry and the folder agree, so comparing them is
    // not enough to refuse. The home row even puts a file where the application would be, so that
    // its absence cannot be the reason either.
    QTest::newRow("root") << "/"
                          << "/"
                          << "";
    QTest::newRow("home") << "~"
                          << "~"
                          << "application in home";
    QTest::newRow("above home") << "~/.."
                                << "~/.."
                                << "";
    QTest::newRow("no registry file") << "Mivon/2.0/"
                                      << "Mivon/2.0"
                                      << "no registry";
    QTest::newRow("damaged registry file") << "Mivon/2.0/"
                                           << "Mivon/2.0"
                                           << "damaged registry";
}

void tst_HxUninstall::refusesWhatIsNotThisInstallation()
{
    QFETCH(QString, installString);
    QFETCH(QString, uninstallDir);
    QFETCH(QString, setUp);
    // Turns a table path into a real one: "~/.." becomes the home folder followed by "/..", "/"
    // stays as it is and "Mivon/2.0" goes below the scratch folder. An empty path has to stay
    // empty, or the row without a path would register the scratch folder.
    const auto resolve = [this](const QString &path) {
        if (path.startsWith(QLatin1Char('~')))
            return QDir::homePath() + path.mid(1);
        return path.startsWith(QLatin1Char('/')) || path.isEmpty() ? path : f->scratch.filePath(path);
    };
    if (setUp == QLatin1String("second installation"))
        f->layOut(f->root + QStringLiteral("/3.0"));
    if (setUp == QLatin1String("no application"))
        QVERIFY(QFile::remove(f->app()));
    if (setUp == QLatin1String("link"))
        QVERIFY(QFile::link(f->folder, f->scratch.filePath(QStringLiteral("link"))));
    if (setUp == QLatin1String("application in home"))
        QVERIFY(HxUninstallFixture::write(QDir::homePath() + QStringLiteral("/Windows/MivonStudyDesk"), "x"));
    // Comes after the preparations above and before the two below: it writes the registry file,
    // and would undo a removal or damage done earlier.
    f->registerInstallation(resolve(installString), setUp != QLatin1String("no value"));
    const QString hive = f->registryFile(QStringLiteral("HKEY_LOCAL_MACHINE"));
    if (setUp == QLatin1String("no registry"))
        QVERIFY(QFile::remove(hive));
    // The length is given because the bytes start with a zero, at which a plain string would end.
    // It counts nine bytes up to and including \x01 and the seven letters of "garbage", 16 in all.
    if (setUp == QLatin1String("damaged registry"))
        QVERIFY(hxtest::writeFile(hive, QByteArray("\x00\xff[[[\n=\n\x01garbage", 16)));
    const QByteArray registryBefore = hxtest::readFile(hive);

    HxUninstall engine;
    const Run run = runEngine(engine, resolve(uninstallDir));
    QCOMPARE(run.finished, QList<bool> {false});
    // A refused run also ends at 100 percent, so the percent alone does not tell success from
    // refusal; the flag of sigFinished does. Nothing is reported as left behind, because no
    // removal was begun.
    QCOMPARE(engine.percent(), 100);
    QVERIFY(engine.leftBehind().isEmpty());
    verifyNothingRemoved(registryBefore);
    // Only the home row creates this file. For the other rows the call finds nothing and its
    // result is ignored.
    QFile::remove(QDir::homePath() + QStringLiteral("/Windows/MivonStudyDesk"));
}

// A failed check leaves only this function, not the test that called it, though the test is still
// marked as failed. The registry is compared byte by byte, so even rewriting it with the same
// values would show.
void tst_HxUninstall::verifyNothingRemoved(const QByteArray &registryBefore)
{
    QCOMPARE(hxtest::readFile(f->registryFile(QStringLiteral("HKEY_LOCAL_MACHINE"))), registryBefore);
    QCOMPARE(hxtest::readFile(f->folder + QStringLiteral("/Windows/data/a.txt")), QByteArray(1000, 'a'));
    for (const QString &kept : {HxUninstallFixture::desktopLink(), HxUninstallFixture::menuLink(),
                                HxUninstallFixture::schemeFile()})
        QVERIFY2(QFileInfo::exists(kept), qPrintable(kept));
    QVERIFY(hxtest::readFile(HxUninstallFixture::mimeAppsList()).contains("mivonstudy"));
}

void tst_HxUninstall::stopsTheApplicationEvenWithoutAnEntry()
{
    // The entry is written without its InstallString, so the removal must be refused.
    f->registerInstallation(QString(), false);
    HxTestProcess app;
    QVERIFY(f->startApp(app, f->app()));
    app.expectCrash(); // stopped by the uninstaller
    HxUninstall engine;
    // Stopping does not depend on the entry: the run ends with false and deletes nothing, yet the
    // application found in the folder has been stopped.
    QCOMPARE(runEngine(engine, f->folder).finished, QList<bool> {false});
    QTRY_VERIFY(!isRunning(app));
    QVERIFY(QFileInfo::exists(f->app()));
}

// An uninstaller copied into a folder of the user's (Downloads) stops none of
// the programs that run from there.
void tst_HxUninstall::stopsNothingWhereTheApplicationIsNot()
{
    // The folder holds a running program but not the application itself. This is the counterpart
    // of the test above, where the application's presence was enough to stop it.
    const QString downloads = f->scratch.filePath(QStringLiteral("Downloads"));
    QVERIFY(QDir().mkpath(downloads));
    const QString tool = downloads + QStringLiteral("/tool");
    QVERIFY(QFile::copy(QStringLiteral(HX_LINGER), tool));
    QVERIFY(QFile::setPermissions(tool, QFile::permissions(tool) | QFile::ExeOwner));
    HxTestProcess running;
    QVERIFY(f->startApp(running, tool));
    HxUninstall engine;
    QCOMPARE(runEngine(engine, downloads).finished, QList<bool> {false});
    QVERIFY(isRunning(running));
    running.killNow();
}

void tst_HxUninstall::emptyKeyNameRefuses()
{
    // Without a key name the Uninstall key itself would be read, and the
    // links of a fallback name deleted.
    QString config = QString::fromUtf8(hxtest::readFile(QStringLiteral(HX_SOURCE_CONFIG)));
    // If the source configuration no longer held exactly this text, nothing would be replaced, the
    // engine would remove the installation as usual and the check for false below would fail.
    config.replace(QStringLiteral("<regeditDir>MivonStudyDesk</regeditDir>"),
                   QStringLiteral("<regeditDir/>"));
    const QString path = f->scratch.filePath(QStringLiteral("installConfig.xml"));
    QVERIFY(hxtest::writeFile(path, config.toUtf8()));
    f->registerInstallation();
    {
        QSettings hive(f->registryFile(QStringLiteral("HKEY_LOCAL_MACHINE")), QSettings::IniFormat);
        // Bait in the Uninstall key itself: the path fits the folder, so an engine that read this
        // key for want of a name would take the installation for its own. The value below it does
        // the same for the fallback name.
        hive.setValue(uninstallGroup + QStringLiteral("/InstallString"), f->folder + QLatin1Char('/'));
        hive.setValue(uninstallGroup + QStringLiteral("/hxLive/desktopLink"),
                      QStringLiteral("Study Desk.lnk"));
    }
    // Read after the bait has been written, so that the comparison covers it as well.
    const QByteArray registryBefore = hxtest::readFile(f->registryFile(QStringLiteral("HKEY_LOCAL_MACHINE")));
    ConfiguredUninstall engine(path);
    QCOMPARE(runEngine(engine, f->folder).finished, QList<bool> {false});
    verifyNothingRemoved(registryBefore);
}

void tst_HxUninstall::fileThatCannotBeDeletedIsReported()
{
    const QString locked = f->folder + QStringLiteral("/Windows/data/a.txt");
    // As root no permission bit stops a deletion; the immutable attribute does.
    if (!setImmutable(locked, true))
        QSKIP("chattr +i is not allowed here: no file can be made undeletable");
    f->registerInstallation();
    HxTestLogCapture log;
    HxUninstall engine;
    const Run run = runEngine(engine, f->folder);
    // Taken back before the first check, because a failed check leaves the function at once and
    // the file would then stay undeletable for the clearing of the scratch folder.
    setImmutable(locked, false);

    QCOMPARE(run.finished, QList<bool> {false});
    // The engine reports the installation folder, not the single file that resisted.
    QCOMPARE(engine.leftBehind(), f->folder);
    QCOMPARE(engine.percent(), 100);
    QVERIFY(QFileInfo::exists(locked));
    // One failure does not end the removal: the application and the hidden .cache beside the
    // locked file are gone all the same.
    QVERIFY(!QFileInfo::exists(f->app()));
    QVERIFY(!QFileInfo::exists(f->folder + QStringLiteral("/Windows/data/.cache")));
    QCOMPARE(log.count(QStringLiteral("a.txt\"  remove fail:  \"Operation not permitted\"")), 1);
    // The shortcuts and the entry were removed before the folder.
    QVERIFY(!QFileInfo::exists(HxUninstallFixture::desktopLink()));
    QVERIFY(entriesOf(f->registryFile(QStringLiteral("HKEY_LOCAL_MACHINE")), uninstallGroup).isEmpty());
}

// Feeds the progress slot directly, without a removal, with pairs of bytes done and bytes in
// total.
void tst_HxUninstall::percentIsClampedAndNeverDividesByZero()
{
    HxUninstall engine;
    QSignalSpy changed(&engine, &HxUninstall::percentChanged);
    // A total of 0 gives 0, even with 500 done. 1 of 3 is 33.3 and is cut to 33, 1200 of 1000
    // would be 120 and is held at 100. The last pair is far beyond 32 bits and still gives 83.
    const QList<QPair<QPair<qint64, qint64>, int>> steps
        = {{{0, 0}, 0},  {{500, 0}, 0},       {{1, 3}, 33},
           {{1, 3}, 33}, {{1200, 1000}, 100}, {{qint64(5) << 40, qint64(6) << 40}, 83}};
    for (const auto &step : steps) {
        engine.slotProgress(step.first.first, step.first.second);
        QCOMPARE(engine.percent(), step.second);
    }
    // The first two steps leave the percent at 0 and the repeated 1 of 3 leaves it at 33. Only the
    // changes to 33, 100 and 83 send the signal.
    QCOMPARE(changed.count(), 3);
    engine.slotRmFinished(true);
    QCOMPARE(engine.percent(), 100);
}

// The engine needs no window, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(tst_HxUninstall)
#include "tst_hxuninstall.moc"
