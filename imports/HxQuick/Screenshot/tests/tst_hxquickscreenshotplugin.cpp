// The staged module as a host loads it: its metadata, the types it
// registers, the resources and the catalogue of its texts.
#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTranslator>
#include <QtTest>

// The order matters: QtTest runs initTestCase first, and the later tests need the import path and
// the loaded resources it leaves behind. The catalogue rows come from the function with the _data
// suffix, one run for each row.
class tst_HxQuickScreenshotPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void types();
    void resources();
    void catalogue_data();
    void catalogue();

private:
    QString m_imports;
};

void tst_HxQuickScreenshotPlugin::initTestCase()
{
    // HX_STAGE_DIR must be set: when it is not, the variable reads as empty and the path becomes
    // "/imports".
    m_imports = qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/imports");
    // Loading the module once registers its resources in this process.
    QQmlEngine engine;
    engine.addImportPath(m_imports);
    QQmlComponent component(&engine);
    // The import alone loads the plugin, so a plain QtObject is enough and nothing of the module
    // is created. QtQml is imported because QtObject comes from there.
    component.setData("import QtQml 2.12\nimport HxQuick.Screenshot 1.0\nQtObject {}\n", QUrl());
    QScopedPointer<QObject> object(component.create());
    // A failure here makes QtTest skip the test functions, which could not work without the
    // module.
    QVERIFY2(object, qPrintable(component.errorString()));
}

void tst_HxQuickScreenshotPlugin::types()
{
    QQmlEngine engine;
    engine.addImportPath(m_imports);
    QQmlComponent component(&engine);
    // Creating the Item creates the objects held in its properties, so one unregistered type makes
    // the whole component fail with an error string. The board's colour is given as a string to
    // show that QML converts it to a QColor, and the enum values are reached through the type's
    // name.
    component.setData("import QtQuick 2.12\nimport HxQuick.Screenshot 1.0\n"
                      "Item {\n"
                      "  property var open: HxFileOpenDialog {}\n"
                      "  property var save: HxFileSaveDialog {}\n"
                      "  property var sizer: HxSizer {}\n"
                      "  property var amplifier: HxAmplifier {}\n"
                      "  property var capturer: HxCapturer {}\n"
                      "  property var board: HxDrawBoard { penColor: \"#000000\" }\n"
                      "  property int white: HxDrawBoard.EnumWhite\n"
                      "  property int big: HxDrawBoard.EnumBig\n"
                      "  property var urls: open.fileUrls\n"
                      "}\n",
                      QUrl());
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    // The enums count from 0: EnumWhite is the sixth colour, so 5, and EnumBig the third width, so
    // 2.
    QCOMPARE(object->property("white").toInt(), 5);
    QCOMPARE(object->property("big").toInt(), 2);
    // The dialog was created but not opened, so it is not valid and its list of urls is empty.
    QVERIFY(!object->property("open").value<QObject *>()->property("valid").toBool());
    QCOMPARE(object->property("urls").toList().size(), 0);

    // The window type is the module's own QML file.
    QQmlComponent window(&engine);
    // Only compiled, not created: isReady already shows that the file and the types it uses were
    // resolved, and no window has to appear.
    window.setData("import HxQuick.Screenshot 1.0\nHxScreenshot { visible: false }\n", QUrl());
    QVERIFY2(window.isReady(), qPrintable(window.errorString()));
}

void tst_HxQuickScreenshotPlugin::resources()
{
    for (const char *name : {"rectangle", "ellipse", "arrow", "pen", "text", "undo", "save", "no", "yes"}) {
        const QString path = QStringLiteral(":/HxQuick/Screenshot/1.0/icons/%1.svg").arg(name);
        QVERIFY2(QFile::exists(path), qPrintable(path));
        // A picture that cannot be decoded is a null image of size 0 x 0, so this also fails when
        // the SVG image plugin is missing.
        QCOMPARE(QImage(path).size(), QSize(22, 22));
    }
    QCOMPARE(QImage(":/HxQuick/Screenshot/1.0/icons/cursor.png").size(), QSize(24, 24));
    for (const char *name : {"HxScreenshot.qml", "HxToolBar.qml", "HxToolButton.qml"})
        QVERIFY(QFile::exists(QStringLiteral(":/HxQuick/Screenshot/1.0/qml/") + name));
    // The build's one set of fifteen catalogues, the same bytes.
    const QDir built(QStringLiteral(HX_TRANSLATIONS_DIR));
    const QStringList names = built.entryList(QDir::Files);
    // Checked before the loop, since an empty or wrong folder would otherwise leave nothing to
    // compare and pass.
    QCOMPARE(names.size(), 15);
    for (const QString &name : names) {
        // The same file name is looked up twice: in the resources the module brought in, and in
        // the build's folder.
        QFile carried(":/translations/" + name);
        QFile product(built.filePath(name));
        QVERIFY2(carried.open(QIODevice::ReadOnly) && product.open(QIODevice::ReadOnly), qPrintable(name));
        QCOMPARE(carried.readAll(), product.readAll());
    }
}

// Each row gives the context, the source text and the expected Chinese text. Context and source
// together form the key of a translation, so both must match the catalogue exactly.
void tst_HxQuickScreenshotPlugin::catalogue_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("translation");
    QTest::newRow("title") << "HxScreenshot"
                           << "save image" << QString::fromUtf8("保存图片");
    QTest::newRow("rectangle") << "HxToolBar"
                               << "rectangle" << QString::fromUtf8("矩形工具");
    QTest::newRow("ellipse") << "HxToolBar"
                             << "ellipse" << QString::fromUtf8("椭圆工具");
    QTest::newRow("arrow") << "HxToolBar"
                           << "arrow" << QString::fromUtf8("箭头工具");
    QTest::newRow("pen") << "HxToolBar"
                         << "pen" << QString::fromUtf8("画笔工具");
    QTest::newRow("text") << "HxToolBar"
                          << "text" << QString::fromUtf8("文字工具");
    QTest::newRow("undo") << "HxToolBar"
                          << "undo" << QString::fromUtf8("撤销");
    QTest::newRow("save") << "HxToolBar"
                          << "save" << QString::fromUtf8("保存");
    QTest::newRow("no") << "HxToolBar"
                        << "no" << QString::fromUtf8("退出");
    QTest::newRow("yes") << "HxToolBar"
                         << "yes" << QString::fromUtf8("完成");
}

void tst_HxQuickScreenshotPlugin::catalogue()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, translation);
    QTranslator translator;
    // Loaded straight from the module's resources and not installed, so neither the locale of the
    // machine nor another translator can affect the result.
    QVERIFY(translator.load(QStringLiteral(":/translations/HxScreenshot_zh.qm")));
    // An entry that is not found gives an empty string, not the source text, so a missing
    // translation fails here. The temporary byte arrays live until the call has returned.
    QCOMPARE(translator.translate(context.toLatin1().constData(), source.toLatin1().constData()),
             translation);
}

// Supplies main() with the application object, which has to exist before the tests use engines and
// images.
QTEST_MAIN(tst_HxQuickScreenshotPlugin)
#include "tst_hxquickscreenshotplugin.moc"
