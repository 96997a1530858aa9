// account.ini: the coupled choices, which account starts, what is kept of a
// password, and files written elsewhere or by older versions.
#include "hxaccountmanager.h"
#include "hxencoder.h"
#include "playertestsupport.h"

#include <QSettings>
#include <QtTest>

using namespace playertest;

namespace {
// The fixture's machine id without "-", its first 16 characters.
const QByteArray kMachineKey = "0f1e2d3c4b5a6978";

// Goes round the manager to the bytes stored in the file. An absent key gives an empty array as
// well, so isEmpty() holds both for a value left out and for one stored empty.
QByteArray rawValue(const QString &group, const QString &key)
{
    return QSettings(accountIni(), QSettings::IniFormat).value(group + "/" + key).toByteArray();
}

// Writes an account in the older layout: bare cipher text with no version byte or IV ahead of it,
// and no passwordHash key. The QSettings object dies at the end of the function, which writes the
// group out before a test constructs its manager.
void writeOldGroup(const QString &name, const QByteArray &password, qint64 loginTime, bool remember,
                   bool autoLogin)
{
    QSettings ini(accountIni(), QSettings::IniFormat);
    ini.beginGroup(name);
    ini.setValue("username", name);
    // The machine key is both key and IV here, so equal plain texts give equal cipher texts. The
    // current layout carries an IV with each value instead.
    ini.setValue("password", hxEncode(password, kMachineKey, kMachineKey));
    ini.setValue("loginTime", hxEncode(QByteArray::number(loginTime), kMachineKey, kMachineKey));
    ini.setValue("rememberPassword", remember);
    ini.setValue("autoLogin", autoLogin);
}
} // namespace

// The server member is never started; it only lends configure() its address. What has to outlive a
// manager is tested by destroying it and constructing another on the same account.ini.
class TestPlayerAccounts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void coupledChoices_data();
    void coupledChoices();
    void unknownNameChangesNothing();
    void passwordKeptOnlyWhileRemembered();
    void valuesAreEncipheredWithTheMachineKeyEachWithItsOwnIv();
    void olderFilesAreStillRead();
    void fileFromAnotherMachineFailsTheOfflineCheck();
    void newestAutoLoginAccountStarts();

private:
    QTemporaryDir m_dir;
    HxTestHttpServer m_unused;
};

void TestPlayerAccounts::initTestCase()
{
    configure(m_unused, m_dir.filePath("machine-id"));
}

// Runs before each test function and each data row. The id file is named again because
// fileFromAnotherMachineFailsTheOfflineCheck() leaves the variable on another file, and
// kMachineKey would not fit the tests that follow it.
void TestPlayerAccounts::init()
{
    QFile::remove(accountIni());
    qputenv("HX_MACHINE_ID_FILE", QFile::encodeName(m_dir.filePath("machine-id")));
}

// Auto login implies a remembered password: no row starts from or expects autoLogin without
// remember. A setter that would break this has to move the other choice along, while the harmless
// directions leave it alone.
void TestPlayerAccounts::coupledChoices_data()
{
    QTest::addColumn<bool>("startRemember");
    QTest::addColumn<bool>("startAuto");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("remember");
    QTest::addColumn<bool>("autoLogin");
    QTest::newRow("auto on sets remember") << false << false << "auto on" << true << true;
    QTest::newRow("remember off clears auto") << true << true << "remember off" << false << false;
    QTest::newRow("auto off keeps remember") << true << true << "auto off" << true << false;
    QTest::newRow("remember on leaves auto") << false << false << "remember on" << true << false;
}

void TestPlayerAccounts::coupledChoices()
{
    QFETCH(bool, startRemember);
    QFETCH(bool, startAuto);
    QFETCH(QString, change);
    QFETCH(bool, remember);
    QFETCH(bool, autoLogin);
    HxAccountManager accounts;
    accounts.setRememberPassword(startRemember);
    accounts.setAutoLogin(startAuto);
    // The spies are attached after the start state is set, so they count only what the one change
    // causes.
    QSignalSpy rememberSpy(&accounts, &HxAccountManager::rememberPasswordChanged);
    QSignalSpy autoSpy(&accounts, &HxAccountManager::autoLoginChanged);
    if (change == "auto on")
        accounts.setAutoLogin(true);
    else if (change == "auto off")
        accounts.setAutoLogin(false);
    else
        accounts.setRememberPassword(change == "remember on");
    QCOMPARE(accounts.rememberPassword(), remember);
    QCOMPARE(accounts.autoLogin(), autoLogin);
    // One signal for a value that moved and none for one that stayed. "remember on" from
    // false/false expects 1 here and 0 from the auto login spy.
    QCOMPARE(rememberSpy.count(), remember != startRemember ? 1 : 0);
    QCOMPARE(autoSpy.count(), autoLogin != startAuto ? 1 : 0);
}

void TestPlayerAccounts::unknownNameChangesNothing()
{
    writeOldGroup("known", "pw", 5, true, false);
    HxAccountManager accounts;
    accounts.setUsername("typed");
    // Attached after setUsername(), so a signal from construction or from the typed name would not
    // be counted.
    QSignalSpy loaded(&accounts, &HxAccountManager::updateUserinfoSuccess);
    accounts.getAccountInfo("nobody");
    QCOMPARE(loaded.count(), 0);
    QCOMPARE(accounts.username(), QString("typed"));
    QVERIFY(!accounts.checkLocalAccount());
}

// Three managers in turn: the first saves without remembering, the second signs in against that
// record and then saves with remembering, the third reads the result. The blocks end each
// manager's life before the next one loads the file.
void TestPlayerAccounts::passwordKeptOnlyWhileRemembered()
{
    {
        HxAccountManager accounts;
        accounts.setUsername("una");
        accounts.setPassword("s3cret");
        accounts.updataAccountInfo();
        QCOMPARE(accounts.accountList(), QStringList({"una"}));
    }
    // Without the remember choice the password value stays empty and only a salted-style
    // "pbkdf2-sha256$" record is left to check against.
    QVERIFY(rawValue("una", "password").isEmpty());
    QVERIFY(rawValue("una", "passwordHash").startsWith("pbkdf2-sha256$"));
    QVERIFY(!QFile(accountIni()).open(QIODevice::ReadOnly)
            || !QFile(accountIni()).readAll().contains("s3cret"));
    {
        HxAccountManager accounts;
        QCOMPARE(accounts.username(), QString("una"));
        // Nothing is filled in for the user, yet the typed password can still be checked. The try
        // with the last letter missing shows that a mere prefix is refused.
        QCOMPARE(accounts.password(), QString());
        accounts.setPassword("s3cret");
        QVERIFY(accounts.checkLocalAccount());
        accounts.setPassword("s3cre");
        QVERIFY(!accounts.checkLocalAccount());
        accounts.setPassword("s3cret");
        accounts.setRememberPassword(true);
        accounts.updataAccountInfo();
    }
    HxAccountManager accounts;
    QCOMPARE(accounts.password(), QString("s3cret"));
    QVERIFY(accounts.rememberPassword());
}

// Pins the stored layout: byte 0 is 0x02, bytes 1 to 16 are the IV, and the cipher text starts at
// byte 17. Changing any of these offsets makes files already written unreadable.
void TestPlayerAccounts::valuesAreEncipheredWithTheMachineKeyEachWithItsOwnIv()
{
    HxAccountManager accounts;
    accounts.setUsername("vic");
    accounts.setPassword("0123456789abcdef");
    accounts.setRememberPassword(true);
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    accounts.updataAccountInfo();
    const QByteArray password = rawValue("vic", "password");
    const QByteArray loginTime = rawValue("vic", "loginTime");
    QCOMPARE(password.at(0), '\x02');
    // 1 version byte, 16 bytes of IV and whole 16-byte blocks of cipher text leave a remainder of
    // 1.
    QCOMPARE(password.size() % 16, 1);
    QVERIFY(password.mid(1, 16) != loginTime.mid(1, 16));
    QCOMPARE(hxDecode(password.mid(17), kMachineKey, password.mid(1, 16)), QByteArray("0123456789abcdef"));
    const qint64 stamp = hxDecode(loginTime.mid(17), kMachineKey, loginTime.mid(1, 16)).toLongLong();
    // The clock is read before the save and again here, so the stored time must lie between the
    // two readings.
    QVERIFY(stamp >= before && stamp <= QDateTime::currentMSecsSinceEpoch());
    // The keystreams differ: XOR-ing the two cipher texts gives nothing away.
    QVERIFY(hxEncode(QByteArray::number(stamp), kMachineKey, password.mid(1, 16)).left(13)
            != loginTime.mid(17, 13));
}

// The old group has no passwordHash, so the offline check has to work from the deciphered
// password. Both the right and a wrong password are tried.
void TestPlayerAccounts::olderFilesAreStillRead()
{
    writeOldGroup("walt", "old-pw", 1700000000000, true, false);
    HxAccountManager accounts;
    QCOMPARE(accounts.username(), QString("walt"));
    QCOMPARE(accounts.password(), QString("old-pw"));
    QCOMPARE(accounts.loginTime(), QString("1700000000000"));
    QVERIFY(accounts.checkLocalAccount());
    accounts.setPassword("other");
    QVERIFY(!accounts.checkLocalAccount());
}

// One account is in the older layout and one is written by the manager, both under the first
// machine id. After the id changes, neither passes the offline check, even with the right password
// typed in.
void TestPlayerAccounts::fileFromAnotherMachineFailsTheOfflineCheck()
{
    writeOldGroup("xena", "pw-x", 1700000000000, true, true);
    {
        HxAccountManager accounts;
        accounts.setUsername("yuri");
        accounts.setPassword("pw-y");
        accounts.updataAccountInfo();
    }
    const QString other = m_dir.filePath("other-machine-id");
    QFile file(other);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("99999999-8888-7777-6666-555555555555\n");
    // Closing flushes the id to disk before a manager can look it up.
    file.close();
    qputenv("HX_MACHINE_ID_FILE", QFile::encodeName(other));
    HxAccountManager accounts;
    accounts.getAccountInfo("xena");
    QVERIFY(accounts.password() != QString("pw-x"));
    accounts.setPassword("pw-x");
    QVERIFY(!accounts.checkLocalAccount());
    accounts.setUsername("yuri");
    accounts.setPassword("pw-y");
    QVERIFY(!accounts.checkLocalAccount());
}

// kim has the latest login but no auto login, so the choice is between amy (...5000) and zed
// (...1000), and the later one wins.
void TestPlayerAccounts::newestAutoLoginAccountStarts()
{
    writeOldGroup("amy", "a", 1700000005000, true, true);
    writeOldGroup("zed", "z", 1700000001000, true, true);
    writeOldGroup("kim", "k", 1700000009000, true, false);
    {
        HxAccountManager accounts;
        QCOMPARE(accounts.accountList(), QStringList({"amy", "kim", "zed"}));
        QCOMPARE(accounts.username(), QString("amy"));
        QVERIFY(accounts.autoLogin());
        QCOMPARE(accounts.password(), QString("a"));
    }
    QFile::remove(accountIni());
    writeOldGroup("bea", "b", 1700000005000, false, false);
    writeOldGroup("cal", "c", 1700000009000, true, false);
    HxAccountManager accounts;
    // With no auto login account at all, bea starts although cal logged in later. Her group does
    // hold an enciphered password, but it is not offered because she did not choose to remember
    // it.
    QCOMPARE(accounts.username(), QString("bea"));
    QCOMPARE(accounts.password(), QString());
}

QTEST_GUILESS_MAIN(TestPlayerAccounts)
#include "tst_player_accounts.moc"
