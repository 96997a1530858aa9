// The staged module as a host loads it: what it registers, and the
// catalogues it carries with the context menu's texts.
#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <QTranslator>

class tst_HxQuickTextEditorPlugin : public QObject
{
    Q_OBJECT

private slots:
    void types();
    void carriesTheCatalogues();
};

// HX_STAGE_DIR must be set by whoever runs the test; the modules are looked up in the "imports"
// folder below it.
static QString imports()
{
    return qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/imports");
}

// Creates both registered types from one QML source and reads their defaults from C++ through
// properties. The document is given no text to work on, so the values are those of an unbound one.
void tst_HxQuickTextEditorPlugin::types()
{
    QQmlEngine engine;
    engine.addImportPath(imports());
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.12\nimport HxQuick.TextEditor 1.0\n"
                      "Item { property var editor: HxTextEditor {}\n"
                      "  property var document: HxTextDocument {}\n"
                      "  property int cursor: document.cursorPosition }\n",
                      QUrl());
    QScopedPointer<QObject> object(component.create());
    // A module that cannot be loaded or a type that is not registered gives a null object, and the
    // component's error text becomes the failure message.
    QVERIFY2(object, qPrintable(component.errorString()));
    // Without a text the cursor position is -1, while the selection starts at 0.
    QCOMPARE(object->property("cursor").toInt(), -1);
    QObject *document = object->property("document").value<QObject *>();
    QCOMPARE(document->property("selectionStart").toInt(), 0);
    QCOMPARE(document->property("hasFocus").toBool(), false);
    QCOMPARE(document->property("htmlText").toString(), QString());
    QCOMPARE(object->property("editor").value<QObject *>()->property("textColor").value<QColor>(),
             QColor(QStringLiteral("#0d152d")));
}

// Loads the plugin first and then looks into the resource system, where the plugin's files show up
// under ":/translations" once its library is loaded.
void tst_HxQuickTextEditorPlugin::carriesTheCatalogues()
{
    QQmlEngine engine;
    engine.addImportPath(imports());
    QQmlComponent component(&engine);
    // The import alone loads the plugin; the plain QtObject uses no type of it.
    component.setData("import QtQml 2.12\nimport HxQuick.TextEditor 1.0\nQtObject {}\n", QUrl());
    QScopedPointer<QObject> loaded(component.create());
    QVERIFY(loaded);
    // The controls module (the editor imports it) adds its own catalogue.
    const QStringList carried = QDir(":/translations").entryList(QDir::Files);
    // Looks for each name in the list instead of comparing whole lists, so further catalogues do
    // no harm.
    for (const char *name :
         {"HxAnswerSheet_zh.qm", "HxAppraise_zh.qm", "HxAudioUtils_zh.qm", "HxChatRoom_zh.qm",
          "HxDesktopShare_zh.qm", "HxDetectDevice_zh.qm", "HxFieldEffect_zh.qm", "HxImageViewer_zh.qm",
          "ReRaduVivuzu_da.ru", "HxLuckyDraw_zh.qm", "HxQuickControls_zh.qm", "HxQuickRegistration_zh.qm",
          "HxQuickTimer_zh.qm", "HxScreenshot_zh.qm", "HxWhiteboard_zh.qm"})
        QVERIFY2(carried.contains(QLatin1String(name)), name);
    // The translator is asked directly and not installed, so the result does not depend on the
    // system's language. An entry that is missing gives an empty string and fails the comparison.
    QTranslator chat;
    QVERIFY(chat.load(QStringLiteral(":/translations/HxChatRoom_zh.qm")));
    QCOMPARE(chat.translate("HxContextMenu", "copy"), QString::fromUtf8("复制"));
    QCOMPARE(chat.translate("HxContextMenu", "cut"), QString::fromUtf8("剪切"));
    QCOMPARE(chat.translate("HxContextMenu", "paste"), QString::fromUtf8("粘贴"));
}

QTEST_MAIN(tst_HxQuickTextEditorPlugin)
#include "tst_hxquicktexteditorplugin.moc"
