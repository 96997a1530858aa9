// The staged module loads into a QML engine of a QGuiApplication host,
// although its library links Qt Widgets (for QUndoStack).
#include "hxwhiteboardtest.h"

#include <QQmlComponent>
#include <QQmlEngine>

class tst_HxQuickWhiteboardPlugin : public QObject
{
    Q_OBJECT

private slots:
    void importsInAGuiApplication();
};

void tst_HxQuickWhiteboardPlugin::importsInAGuiApplication()
{
    QVERIFY(!QCoreApplication::instance()->inherits("QApplication"));
    QQmlEngine engine;
    engine.addImportPath(qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/imports"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.12\nimport HxQuick.Whiteboard 1.0\nItem {}\n", QUrl());
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    QScopedPointer<QObject> item(component.create());
    QVERIFY(item);
}

HXTEST_GUI_MAIN(tst_HxQuickWhiteboardPlugin)
#include "tst_hxquickwhiteboardplugin.moc"
