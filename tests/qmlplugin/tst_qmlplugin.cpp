#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtTest>

class tst_QmlPlugin : public QObject
{
    Q_OBJECT

private slots:
    void moduleLoadsFromItsImportFolder();
};

void tst_QmlPlugin::moduleLoadsFromItsImportFolder()
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(PROBE_IMPORTS));
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.12\nimport HxQuick.Probe 1.0\nProbeView {}\n", QUrl());
    QScopedPointer<QObject> view(component.create());
    QVERIFY2(view, qPrintable(component.errorString()));

    QObject *backend = view->property("backend").value<QObject *>();
    QVERIFY(backend);
    QCOMPARE(backend->property("greeting").toString(), QStringLiteral("probe"));

    // The module's files sit under its own resource prefix, icons beside the QML.
    QObject *icon = view->property("icon").value<QObject *>();
    QVERIFY(icon);
    QCOMPARE(icon->property("source").toUrl(), QUrl("qrc:/HxQuick/Probe/1.0/icons/probe.svg"));
    QTRY_COMPARE(icon->property("status").toInt(), 1); // Image.Ready
}

QTEST_MAIN(tst_QmlPlugin)
#include "tst_qmlplugin.moc"
