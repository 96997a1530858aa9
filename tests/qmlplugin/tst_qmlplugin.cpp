/*
 * Checks that the QML module HxQuick.Probe loads from the import folder PROBE_IMPORTS and that its
 * resources sit at the expected paths. Both tests create an object from inline QML in an engine of
 * their own. One follows properties from the created view to its backend and icon; the other takes
 * paths from a data table and looks them up among the resources.
 */
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtTest>

class tst_QmlPlugin : public QObject
{
    Q_OBJECT

private slots:
    void moduleLoadsFromItsImportFolder();
    void foldersKeepTheirNames_data();
    void foldersKeepTheirNames();
};

void tst_QmlPlugin::moduleLoadsFromItsImportFolder()
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(PROBE_IMPORTS));
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.12\nimport HxQuick.Probe 1.0\nProbeView {}\n", QUrl());
    QScopedPointer<QObject> view(component.create());
    // create() returns null when the import or the type fails, so the component's error string
    // serves as the failure message.
    QVERIFY2(view, qPrintable(component.errorString()));

    QObject *backend = view->property("backend").value<QObject *>();
    QVERIFY(backend);
    QCOMPARE(backend->property("greeting").toString(), QStringLiteral("probe"));

    // Each of the module's folders keeps its name under the module's prefix,
    // so QML reaches its pictures as "../icon/..." from "qml/".
    QObject *icon = view->property("icon").value<QObject *>();
    QVERIFY(icon);
    QCOMPARE(icon->property("source").toUrl(), QUrl("qrc:/HxQuick/Probe/1.0/icon/probe.svg"));
    // Polled because the picture may still be loading; a correct URL alone does not show that it
    // loads.
    QTRY_COMPARE(icon->property("status").toInt(), 1); // Image.Ready
}

void tst_QmlPlugin::foldersKeepTheirNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("qml") << ":/HxQuick/Probe/1.0/qml/ProbeView.qml";
    QTest::newRow("res") << ":/HxQuick/Probe/1.0/res/probe.txt";
    QTest::newRow("icon") << ":/HxQuick/Probe/1.0/icon/probe.svg";
}

void tst_QmlPlugin::foldersKeepTheirNames()
{
    QFETCH(QString, path);
    // Loading the module maps the plugin's resources into this process.
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(PROBE_IMPORTS));
    QQmlComponent component(&engine);
    component.setData("import HxQuick.Probe 1.0\nProbeBackend {}\n", QUrl());
    QScopedPointer<QObject> backend(component.create());
    QVERIFY2(backend, qPrintable(component.errorString()));
    QVERIFY2(QFile::exists(path), qPrintable(path));
    // The same file must not exist without its folder: "/1.0/res/probe.txt" is looked up as
    // "/1.0/probe.txt".
    QVERIFY(!QFile::exists(QString(path).replace(QRegularExpression("/1.0/[a-z]+/"), "/1.0/")));
}

QTEST_MAIN(tst_QmlPlugin)
#include "tst_qmlplugin.moc"
