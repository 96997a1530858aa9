// The staged module as a host's engine loads it: what can be created, what
// only comes from the document list, and the overlay without a provider.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

// Both tests build small QML documents as text and create them in the one engine. Its import path
// is set once, in initTestCase, which Qt Test runs before any other slot.
class tst_HxQuickOnlineViewPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void types_data();
    void types();
    void toolWithoutProviderShowsTheBackground();

private:
    QQmlEngine m_engine;
};

void tst_HxQuickOnlineViewPlugin::initTestCase()
{
    // HX_STAGE_DIR must name the stage directory without its "/imports" part. If it is unset, the
    // path becomes plain "/imports" and the import statements below depend on that.
    m_engine.addImportPath(qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/imports"));
}

// A row with an error text describes a type that QML code must not create itself. The text has to
// appear somewhere in the component's error string.
void tst_HxQuickOnlineViewPlugin::types_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QString>("error"); // empty: creatable
    QTest::newRow("HxOnlineDocs") << QByteArray("HxOnlineDocs") << QString();
    QTest::newRow("HxOnlineDocsInfo")
        << QByteArray("HxOnlineDocsInfo") << QStringLiteral("Internal Element.");
    QTest::newRow("HxOnlinePageInfo")
        << QByteArray("HxOnlinePageInfo") << QStringLiteral("Internal Element.");
}

void tst_HxQuickOnlineViewPlugin::types()
{
    QFETCH(QByteArray, type);
    QFETCH(QString, error);
    QQmlComponent component(&m_engine);
    // For the first row this gives "import HxQuick.OnlineView 1.0", then "HxOnlineDocs {}". The
    // URL only gives the text a base address and a name for error messages, so no such file is
    // needed.
    component.setData("import HxQuick.OnlineView 1.0\n" + type + " {}\n",
                      QUrl(QStringLiteral("file:///t.qml")));
    // create() returns null when the component has errors, which is the expected result for the
    // two internal types.
    QScopedPointer<QObject> object(component.create());
    if (error.isEmpty()) {
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("currentIndex").toInt(), -1);
        QCOMPARE(object->property("canShow").toBool(), true);
        QVERIFY(object->property("docsInfos").value<QObject *>());
    } else {
        QVERIFY(!object);
        QVERIFY2(component.errorString().contains(error), qPrintable(component.errorString()));
    }
}

void tst_HxQuickOnlineViewPlugin::toolWithoutProviderShowsTheBackground()
{
    QQmlComponent component(&m_engine);
    component.setData("import QtQuick 2.12\nimport HxQuick.OnlineView 1.0\n"
                      "HxOnlineTool { width: 400; height: 300\n"
                      "  backgrounpItem: Component { Item { objectName: \"background\" } } }\n",
                      QUrl(QStringLiteral("file:///t.qml")));
    QScopedPointer<QObject> tool(component.create());
    QVERIFY2(tool, qPrintable(component.errorString()));
    // The stack is looked up by object name, so renaming it in the module's QML breaks this test.
    auto *stack = tool->findChild<QQuickItem *>(QStringLiteral("onlineToolStack"));
    QVERIFY(stack);
    QCOMPARE(stack->property("currentIndex").toInt(), 0);
    QCOMPARE(tool->property("extraGap").toInt(), 0);
    QCOMPARE(tool->property("itemActive").toBool(), false);
}

QTEST_MAIN(tst_HxQuickOnlineViewPlugin)
#include "tst_hxquickonlineviewplugin.moc"
