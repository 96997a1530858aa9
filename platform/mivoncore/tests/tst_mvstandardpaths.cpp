/*
 * Checks the paths MvStandardPaths hands out, both with the three HX_ variables pointing into a
 * temporary folder and with them unset. initTestCase() switches the overrides on, and a test of
 * the defaults switches them off only while it reads its values. The tests therefore rely on the
 * environment being looked up at each call: a path remembered from an earlier call would fail
 * them.
 */
#include "mvstandardpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

class tst_MvStandardPaths : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void defaultsFollowTheProgramAndUser();
    void joinedForms_data();
    void joinedForms();
    void argumentFreeFoldersExist();
    void defaultTempFolderIsPrivate();

private:
    void setOverrides(bool on);
    QTemporaryDir m_base;
};

void tst_MvStandardPaths::initTestCase()
{
    QVERIFY(m_base.isValid());
    setOverrides(true);
}

void tst_MvStandardPaths::setOverrides(bool on)
{
    if (!on) {
        qunsetenv("HX_ROOT_PATH");
        qunsetenv("HX_DATA_PATH");
        qunsetenv("HX_TEMP_PATH");
        return;
    }
    // The root lies two levels deep so that "../imports" still ends inside the temporary folder,
    // at install/imports.
    qputenv("HX_ROOT_PATH", QByteArray(m_base.path().toUtf8() + "/install/Windows"));
    qputenv("HX_DATA_PATH", QByteArray(m_base.path().toUtf8() + "/data"));
    qputenv("HX_TEMP_PATH", QByteArray(m_base.path().toUtf8() + "/temp"));
}

void tst_MvStandardPaths::defaultsFollowTheProgramAndUser()
{
    setOverrides(false);
    const QString root = MvStandardPaths::rootPath();
    const QString data = MvStandardPaths::dataPath();
    const QString temp = MvStandardPaths::tempPath();
    // Restored before the checks, because a failing QCOMPARE returns from the function at once and
    // would leave the later tests running on the defaults.
    setOverrides(true);
    QCOMPARE(root, QCoreApplication::applicationDirPath());
    QVERIFY2(data.startsWith(QDir::homePath() + QLatin1Char('/')), qPrintable(data));
    // The user id keeps users of one machine apart: with a temp folder of /tmp, user 1000 gets
    // /tmp/mivon-1000.
    QCOMPARE(temp, QDir::tempPath() + QStringLiteral("/mivon-%1").arg(getuid()));
}

void tst_MvStandardPaths::joinedForms_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("relative");

    QTest::newRow("root") << MvStandardPaths::rootPath() << "install/Windows";
    QTest::newRow("root import folder") << MvStandardPaths::rootPath("../imports") << "install/imports";
    QTest::newRow("root file") << MvStandardPaths::rootPath("DeveloperMode.ini") << "install/Windows/DeveloperMode.ini";
    QTest::newRow("data") << MvStandardPaths::dataPath() << "data";
    QTest::newRow("data file") << MvStandardPaths::dataPath("username.utf8.txt") << "data/username.utf8.txt";
    QTest::newRow("data nested name") << MvStandardPaths::dataPath("logs/oldLogFile") << "data/logs/oldLogFile";
    QTest::newRow("data folder and name") << MvStandardPaths::dataPath("mivon", "pictures") << "data/mivon/pictures";
    QTest::newRow("temp") << MvStandardPaths::tempPath() << "temp";
    QTest::newRow("temp file") << MvStandardPaths::tempPath("1234.jpg") << "temp/1234.jpg";
    QTest::newRow("temp two") << MvStandardPaths::tempPath("operation", "42") << "temp/operation/42";
    QTest::newRow("temp three") << MvStandardPaths::tempPath("a", "b", "c") << "temp/a/b/c";
    QTest::newRow("doubled separators") << MvStandardPaths::tempPath("a/", "/b") << "temp/a/b";
}

void tst_MvStandardPaths::joinedForms()
{
    QFETCH(QString, actual);
    QFETCH(QString, relative);
    // Only the expected path is cleaned, so the actual one must already come without ".." or
    // doubled separators.
    QCOMPARE(actual, QDir::cleanPath(m_base.path() + QLatin1Char('/') + relative));
    QVERIFY(QFileInfo(actual).isAbsolute());
}

void tst_MvStandardPaths::argumentFreeFoldersExist()
{
    // Nothing here creates these two folders, so the calls themselves have to.
    QVERIFY(QFileInfo(MvStandardPaths::dataPath()).isDir());
    QVERIFY(QFileInfo(MvStandardPaths::tempPath()).isDir());
    // Joined forms only name a path: callers create what they use.
    QVERIFY(!QFileInfo::exists(MvStandardPaths::dataPath("logs")));
    QVERIFY(!QFileInfo::exists(MvStandardPaths::tempPath("operation", "7")));
}

void tst_MvStandardPaths::defaultTempFolderIsPrivate()
{
    setOverrides(false);
    const QFileInfo temp(MvStandardPaths::tempPath());
    setOverrides(true);
    QVERIFY(temp.isDir());
    // Only the group and other bits are compared: mode 0700 passes, 0750 fails.
    QCOMPARE(temp.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                   | QFile::WriteOther | QFile::ExeOther),
             QFile::Permissions());
}

QTEST_GUILESS_MAIN(tst_MvStandardPaths)
#include "tst_mvstandardpaths.moc"
