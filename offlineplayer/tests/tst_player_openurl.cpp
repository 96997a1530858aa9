// openUrl hands web addresses, and files inside the download folder, to the
// desktop's opener (a recording "xdg-open" first on PATH); nothing else.
#include "hxaccountmanager.h"
#include "hxdbmanager_p.h"
#include "hxofflineplayer.h"
#include "hxsettingsinfo.h"
#include "playertestsupport.h"

#include <QtTest>

#include <memory>

using namespace playertest;

class TestPlayerOpenUrl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void opensTheWebAndTheDownloads();

private:
    QString recorded() const;

    HxTestHttpServer m_server;
    QTemporaryDir m_dir;
    QString m_record;
};

void TestPlayerOpenUrl::initTestCase()
{
    configure(m_server, m_dir.filePath("machine-id"));
    m_record = m_dir.filePath("record.txt");
    QFile script(m_dir.filePath("xdg-open"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // Each call appends its first argument as one line, so the number of lines is the number of
    // launches. arg() replaces %1 with the record's path and leaves %s for printf.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(m_record).toUtf8());
    script.close();
    // Without the execute permission a search of PATH would pass over the script.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Put in front, so that the script is found before an installed opener; child processes
    // inherit the changed PATH.
    qputenv("PATH", m_dir.path().toUtf8() + ':' + qgetenv("PATH"));
}

QString TestPlayerOpenUrl::recorded() const
{
    // Before the first launch there is no record file, which reads as an empty text.
    QFile file(m_record);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void TestPlayerOpenUrl::opensTheWebAndTheDownloads()
{
    {
        HxAccountManager accounts;
        accounts.setUsername("una");
        accounts.setPassword("pw");
        accounts.updataAccountInfo();
    }
    // The braces matter: with parentheses the line would declare a function.
    HxOfflinePlayer kernel {QString()};
    HxDBManagerPrivate::reopen("una");
    kernel.signIn("una", "pw");
    QTRY_COMPARE(kernel.status(), HxOfflinePlayer::SignedIn);
    const QString lesson = kernel.settings()->downloadPath() + "/12_intro.pdf";
    QFile(lesson).open(QIODevice::WriteOnly);
    const QString outside = m_dir.filePath("outside.pdf");
    QFile(outside).open(QIODevice::WriteOnly);

    QVERIFY(kernel.openUrl(QUrl("https://example.invalid/page?x=1")));
    QVERIFY(kernel.openUrl(QUrl::fromLocalFile(lesson)));
    QVERIFY(!kernel.openUrl(QUrl::fromLocalFile(outside)));
    // As text the path begins with the download folder, but ".." leads out of it, so comparing
    // prefixes alone would not do.
    QVERIFY(!kernel.openUrl(QUrl::fromLocalFile(kernel.settings()->downloadPath() + "/../account.ini")));
    QTRY_VERIFY(recorded().count('\n') >= 2);
    // The opener runs as a separate process; the extra time lets a launch that should not have
    // happened reach the record.
    QTest::qWait(300);
    const QStringList lines = recorded().split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.contains("https://example.invalid/page?x=1"));
    // Only the file name is looked for, so the argument may be a plain path or a file address.
    QVERIFY(lines.filter("12_intro.pdf").size() == 1);
}

QTEST_MAIN(TestPlayerOpenUrl)
#include "tst_player_openurl.moc"
