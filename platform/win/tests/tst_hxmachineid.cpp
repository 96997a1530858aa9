/*
 * Checks the machine id lookup with HX_MACHINE_ID_FILE pointing at a file, at a missing file, and
 * unset. The variable belongs to the whole process, so the tests clear it themselves rather than
 * rely on their order.
 */
#include "hxmachineid.h"

#include <QTemporaryDir>
#include <QtTest>

class TestHxMachineId : public QObject
{
    Q_OBJECT

private slots:
    void namedFile_data();
    void namedFile();
    void systemIdWhenNotNamed();
};

void TestHxMachineId::namedFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QByteArray("0123456789abcdef0123456789abcdef\n")
                           << "0123456789abcdef0123456789abcdef";
    // Shows that blanks around the id are trimmed and that later lines do not count.
    QTest::newRow("first line only") << QByteArray(" abc \nsecond\n") << "abc";
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestHxMachineId::namedFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath("machine-id");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    qputenv("HX_MACHINE_ID_FILE", path.toLocal8Bit());
    QCOMPARE(HxMachineId::machineGuid(), expected);
    // A named file that is missing must give an empty id, not fall back to the system's.
    qputenv("HX_MACHINE_ID_FILE", dir.filePath("missing").toLocal8Bit());
    QCOMPARE(HxMachineId::machineGuid(), QString());
    qunsetenv("HX_MACHINE_ID_FILE");
}

void TestHxMachineId::systemIdWhenNotNamed()
{
    qunsetenv("HX_MACHINE_ID_FILE");
    QFile etc("/etc/machine-id");
    // Without the system's file there is no value to compare with.
    if (!etc.open(QIODevice::ReadOnly))
        QSKIP("this machine has no /etc/machine-id");
    QCOMPARE(HxMachineId::machineGuid(), QString::fromLatin1(etc.readLine()).trimmed());
}

QTEST_GUILESS_MAIN(TestHxMachineId)
#include "tst_hxmachineid.moc"
