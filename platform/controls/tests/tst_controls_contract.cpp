#include "hxcontrolstest.h"

#include <QQmlComponent>
#include <QtTest>

// Each piece of the system that imports HxQuick.Controls has a QML file here
// that sets, reads or calls every type and member that piece uses; a missing
// member fails to compile, is reported by touch(), or shows as a warning.
class tst_ControlsContract : public QObject
{
    Q_OBJECT

private slots:
    void everyNamedMemberExists_data();
    void everyNamedMemberExists();
};

void tst_ControlsContract::everyNamedMemberExists_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("client windows") << "client.qml";
    QTest::newRow("chat room") << "chat.qml";
    QTest::newRow("whiteboard") << "whiteboard.qml";
    QTest::newRow("tools and offline player") << "others.qml";
}

void tst_ControlsContract::everyNamedMemberExists()
{
    QFETCH(QString, file);
    HxControlsTestEngine engine;
    QQmlComponent component(&engine, QUrl::fromLocalFile(QStringLiteral(CONTRACT_DIR "/") + file));
    QScopedPointer<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));

    QVariant absent;
    QVERIFY(QMetaObject::invokeMethod(root.data(), "touch", Q_RETURN_ARG(QVariant, absent)));
    QVERIFY2(absent.toStringList().isEmpty(), qPrintable(absent.toStringList().join(", ")));
    QCoreApplication::processEvents();
    QCOMPARE(engine.warningList, QStringList());
}

QTEST_MAIN(tst_ControlsContract)
#include "tst_controls_contract.moc"
