// Installed by onlinesetup from the test bucket, removed by the uninstaller
// its entry names: nothing of the installation stays, and nothing else in the
// user's home changed.
#include "hxsetupfixture.h"
#include "hxtestutils.h"
#include "hxuninstalldriver.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>

using namespace HxUninstallDriver;

namespace {

// Every entry below the folder with its kind and, for a file, its digest.
// The two programs' log folders are their own records of the run.
QStringList listing(const QString &folder)
{
    // Relative to the listed folder, in the form that relativeFilePath() returns below.
    const QStringList ownLogs
        = {QStringLiteral(".local/share/onlinesetup"), QStringLiteral(".local/share/uninstall")};
    QStringList entries;
    // Hidden and system entries are included, so that a forgotten dot file or dangling link shows.
    // Links to folders are listed but not entered, since the flag for following them is not set.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        // Skips the folder itself and what lies below it. The slash in the prefix matters: a
        // folder named "uninstall2" beside it would still be listed.
        if (std::any_of(ownLogs.cbegin(), ownLogs.cend(), [&](const QString &own) {
                return relative == own || relative.startsWith(own + QLatin1Char('/'));
            }))
            continue;
        const QFileInfo info = it.fileInfo();
        QString line = relative + (info.isDir() ? QStringLiteral("/") : QString());
        // The digest makes a file with changed content differ in the list even though its name is
        // the same. MD5 serves only to notice changes here.
        if (info.isFile())
            line += QLatin1Char(' ')
                + QString::fromLatin1(
                        QCryptographicHash::hash(hxtest::readFile(path), QCryptographicHash::Md5).toHex());
        entries.append(line);
    }
    // The iterator promises no order, and two listings are compared element by element.
    entries.sort();
    return entries;
}

// Takes off one pair of surrounding quotes, so "/a b/uninstall" in quotes becomes the bare path.
// Text of a single quote character is left alone, because it would otherwise count as both the
// opening and the closing one.
QString unquoted(QString text)
{
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);
    return text;
}

} // namespace

class tst_UninstallRoundTrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after a failed check too, so a copy of the uninstaller that is still open does not
    // outlive the test.
    void cleanup() { killLeftovers(); }
    void installThenUninstallLeavesNothing();
};

void tst_UninstallRoundTrip::installThenUninstallLeavesNothing()
{
    HxSetupFixture f;
    HxSetupFixture::Files v2 = HxSetupFixture::version("two\n", QStringLiteral(HX_RECORDER));
    // The real uninstaller goes into the published version, since it is the program that the entry
    // will name and that is started below.
    v2[QStringLiteral("uninstall")] = {hxtest::readFile(QStringLiteral(HX_UNINSTALL)), true};
    const QString old
        = f.install(QStringLiteral("1.0"), HxSetupFixture::version("one\n", QStringLiteral(HX_RECORDER)));
    f.publish(v2);
    f.prepareSetup(QStringLiteral("2.0"));
    // The desktop and the menu folder belong to the user, not to what is installed.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation));
    // Taken after the two folders were made and before the setup runs, so the final comparison
    // sees just what setup and uninstaller did.
    const QStringList homeBefore = listing(QDir::homePath());

    HxTestProcess setup;
    QVERIFY(f.startSetup(setup, {old}));
    QVERIFY2(setup.waitForFinished(60000) && setup.exitCode() == 0, qPrintable(setup.report()));
    const QString installed = f.root + QStringLiteral("/2.0");
    // Waits until the freshly installed program has been started and has recorded its own path.
    QTRY_VERIFY(f.recorded().contains(QStringLiteral("program=") + installed
                                      + QStringLiteral("/Windows/MivonStudyDesk")));
    // Shows that the listing notices an installation at all. Without this, equal lists at the end
    // would prove little.
    QVERIFY(listing(QDir::homePath()) != homeBefore);

    // Started as the uninstall entry says.
    QSettings hive(f.registryFile(QStringLiteral("HKEY_LOCAL_MACHINE")), QSettings::IniFormat);
    const QString program = unquoted(
        hive.value(QStringLiteral(
                       "Software/Microsoft/Windows/CurrentVersion/Uninstall/MivonStudyDesk/UninstallString"))
            .toString());
    QCOMPARE(program, installed + QStringLiteral("/uninstall"));
    QString folder;
    const qint64 copy = startRelocated(program, f.environment(), &folder);
    QVERIFY(copy);
    const QRect window = waitForWindow(copy);
    QVERIFY(window.isValid());
    clickAt(window, uninstallButton);
    // The folder disappears before the run is over, so the log's last line is awaited as well. In
    // that condition first() is reached only when there is exactly one file, never on an empty
    // list.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(installed), 20000);
    QTRY_VERIFY(
        QDir(logFolder()).entryList(QDir::Files).size() == 1
        && hxtest::readFile(logFolder() + QLatin1Char('/') + QDir(logFolder()).entryList(QDir::Files).first())
               .contains("run finished"));
    QTest::qWait(300); // the done page is painted after the last line
    clickAt(window, exitButton);
    QTRY_VERIFY_WITH_TIMEOUT(relocationFolders().isEmpty(), 10000);

    QVERIFY(!QFileInfo::exists(old));
    // Neither the old version nor the new one remains, nor any hidden file beside them.
    QCOMPARE(QDir(f.root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // This object was opened before the removal, which another process carried out; sync() reads
    // its changes in. The keys are then searched with their full paths, at any depth.
    hive.sync();
    QVERIFY(!hive.childGroups().join(QLatin1Char(',')).contains(QStringLiteral("MivonStudyDesk")));
    QVERIFY(!hive.allKeys().join(QLatin1Char(',')).contains(QStringLiteral("MivonStudyDesk")));
    QSettings classes(f.registryFile(QStringLiteral("HKEY_CLASSES_ROOT")), QSettings::IniFormat);
    QVERIFY(classes.allKeys().isEmpty());
    const QStringList homeAfter = listing(QDir::homePath());
    // On failure both listings are printed, so that the differing entry can be found.
    QVERIFY2(homeAfter == homeBefore,
             qPrintable(homeAfter.join(QLatin1Char('\n')) + QStringLiteral("\n-- before --\n")
                        + homeBefore.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(tst_UninstallRoundTrip)
#include "tst_uninstallroundtrip.moc"
