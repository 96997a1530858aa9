// The staged module as a host loads it: what it registers, the extra
// "RkQmlImageManage" module and the "RkQmlImage" QML module with its
// provider, the file dialogs' plain members, and the catalogue.
#include "mvstandardpaths.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTranslator>

// Each test makes its own engine and loads the module through create(), so nothing registered on
// one engine can make another test pass. The engine is declared before the object it creates,
// which is therefore deleted first.
class tst_HxQuickImageViewerPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void creatableTypes();
    void fileDialogMembers();
    void cacheModuleServesPictures();
    void carriesTheCatalogues();
    void catalogue_data();
    void catalogue();

private:
    // Returns a new object that the caller owns, or null when the QML has an error; the reason
    // then goes to error if one is given.
    QObject *create(QQmlEngine &engine, const QByteArray &body, QString *error = nullptr);
    QString m_imports;
};

void tst_HxQuickImageViewerPlugin::initTestCase()
{
    m_imports = qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/imports");
}

QObject *tst_HxQuickImageViewerPlugin::create(QQmlEngine &engine, const QByteArray &body, QString *error)
{
    // Needed on every call, because an import path belongs to one engine.
    engine.addImportPath(m_imports);
    QQmlComponent component(&engine);
    // Two import lines go in front of the body, so the line numbers in an error message are two
    // higher than in the text passed in.
    component.setData("import QtQuick 2.12\nimport HxQuick.ImageViewer 1.0\n" + body, QUrl());
    QObject *object = component.create();
    if (error)
        *error = component.errorString();
    return object;
}

void tst_HxQuickImageViewerPlugin::creatableTypes()
{
    QQmlEngine engine;
    QString error;
    // All the types are in one document, so a single one that is not registered makes the whole
    // creation fail and the error names it.
    QScopedPointer<QObject> object(create(engine,
                                          "import RkQmlImageManage 1.0\n"
                                          "Item {\n"
                                          "  property var viewer: HxImageViewer {}\n"
                                          "  property var handler: HxImageHandler {}\n"
                                          "  property var manage: RkQmlImageManage { devicePixelRatio: 1 }\n"
                                          "  HxFileOpenDialog { id: open }\n"
                                          "  HxFileSaveDialog { id: save }\n"
                                          "  property bool saveValid: save.valid\n"
                                          "}\n",
                                          &error));
    QVERIFY2(object, qPrintable(error));
    auto *viewer = object->property("viewer").value<QObject *>();
    QVERIFY(viewer->inherits("QQuickWindow"));
    // The window must wait for show(); merely creating it must not put it on the screen.
    QVERIFY(!viewer->property("visible").toBool());
    QCOMPARE(viewer->property("minimumWidth").toInt(), 720);
    // The 532 pixels of the view and the 40 of the title bar.
    QCOMPARE(viewer->property("minimumHeight").toInt(), 532 + 40);
    QVERIFY(object->property("manage").value<QObject *>()->inherits("RkQmlImageManage"));
    // Image providers are kept by each engine, so this shows that the module registered its own
    // with this one.
    QVERIFY(engine.imageProvider(QStringLiteral("RkQmlImage")));
    // No native dialog on the offscreen platform.
    QVERIFY(!object->property("saveValid").toBool());
}

void tst_HxQuickImageViewerPlugin::fileDialogMembers()
{
    QQmlEngine engine;
    QString error;
    QScopedPointer<QObject> object(create(engine,
                                          "HxFileOpenDialog {\n"
                                          "  property int changes: 0\n"
                                          "  onNameFiltersChanged: changes += 1\n"
                                          "  property var urls: fileUrls\n"
                                          "}\n",
                                          &error));
    QVERIFY2(object, qPrintable(error));
    const QStringList filters {QStringLiteral("Image Files(*.jpg *.png)")};
    // Set twice with the same value: only the first is a change, so the handler must have counted
    // 1.
    object->setProperty("nameFilters", filters);
    object->setProperty("nameFilters", filters);
    QCOMPARE(object->property("changes").toInt(), 1);
    QCOMPARE(object->property("urls").toList().size(), 0);
    const QVariantMap paths = object->property("standardPaths").toMap();
    // A QVariantMap gives its keys in sorted order, so the expected list has to be alphabetical
    // and a new entry goes in its place.
    QCOMPARE(paths.keys(),
             (QStringList {"applications", "cache", "data", "desktop", "documents", "download", "home",
                           "movies", "music", "pictures", "temp"}));
    QCOMPARE(paths.value("pictures").toString(),
             QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    // Without a native dialog, opening and answering do nothing.
    QSignalSpy accepted(object.data(), SIGNAL(accepted()));
    // The result only says that the method exists and was called. That it had no effect shows in
    // the signal count below.
    QVERIFY(QMetaObject::invokeMethod(object.data(), "open"));
    QVERIFY(QMetaObject::invokeMethod(object.data(), "accept"));
    QCOMPARE(accepted.count(), 0);
}

void tst_HxQuickImageViewerPlugin::cacheModuleServesPictures()
{
    // The blank in the name becomes %20 in the encoded URL, so the provider has to decode it to
    // find the file.
    const QString path = MvStandardPaths::tempPath() + QStringLiteral("/shown picture.png");
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QVERIFY(picture.save(path));
    const QByteArray url = QUrl::fromLocalFile(path).toEncoded();
    QQmlEngine engine;
    QString error;
    // The same picture goes in by two ways: the image gets the prefix and the URL joined in QML,
    // the border image gets the bare URL and must add the prefix itself.
    QScopedPointer<QObject> object(create(engine,
                                          "import RkQmlImage 1.0\n"
                                          "Item {\n"
                                          "  property alias image: image\n"
                                          "  property alias border: border\n"
                                          "  RkQmlImage { id: image; source: prefix + \""
                                              + url
                                              + "\" }\n"
                                                "  RkQmlBorderImage { id: border; cacheImageSource: \""
                                              + url
                                              + "\" }\n"
                                                "}\n",
                                          &error));
    QVERIFY2(object, qPrintable(error));
    auto *image = object->property("image").value<QObject *>();
    QCOMPARE(image->property("prefix").toString(), QStringLiteral("image://RkQmlImage/"));
    // Loading may still be going on when the object is created, so the status is waited for.
    QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready
    QCOMPARE(image->property("sourceSize").toSize(), QSize(30, 20));
    auto *border = object->property("border").value<QObject *>();
    // The prefix is put in front of the URL as it stands, with its %20 kept.
    QCOMPARE(border->property("source").toUrl(), QUrl(QStringLiteral("image://RkQmlImage/") + url));
    QTRY_COMPARE(border->property("status").toInt(), 1);
    // The singleton's manager brought the provider.
    QVERIFY(engine.imageProvider(QStringLiteral("RkQmlImage")));
}

// The same bytes as the build's one set: the plugin carries it, it does not
// build a copy of its own.
void tst_HxQuickImageViewerPlugin::carriesTheCatalogues()
{
    QQmlEngine engine;
    // An empty object is enough, as the import alone loads the plugin and with it the resources
    // under ":/translations".
    QScopedPointer<QObject> loaded(create(engine, "QtObject {}\n"));
    QVERIFY(loaded);
    // (Other modules loaded in this process may carry catalogues of their own.)
    const QDir built(QStringLiteral(HX_TRANSLATIONS_DIR));
    const QStringList names = built.entryList(QDir::Files, QDir::Name);
    // Besides catching a lost catalogue, the count keeps the loop from passing without comparing
    // anything when the directory is empty.
    QCOMPARE(names.size(), 15);
    for (const QString &name : names) {
        // The names come from the build directory, so each catalogue built must be carried under
        // the same name.
        QFile carried(":/translations/" + name);
        QFile product(built.filePath(name));
        QVERIFY(carried.open(QIODevice::ReadOnly) && product.open(QIODevice::ReadOnly));
        QCOMPARE(carried.readAll(), product.readAll());
    }
}

void tst_HxQuickImageViewerPlugin::catalogue_data()
{
    // For qsTr() the context is the name of the QML file without its suffix, so moving a text to
    // another file changes its row here.
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("translation");
    QTest::newRow("first") << "HxImage"
                           << "already the first" << QStringLiteral("已经是第一张");
    QTest::newRow("last") << "HxImage"
                          << "already the last" << QStringLiteral("已经是最后一张");
    QTest::newRow("fail") << "HxImage"
                          << "image load fail" << QStringLiteral("图片加载失败");
    QTest::newRow("save image") << "HxImage"
                                << "save image" << QStringLiteral("保存图片");
    QTest::newRow("save") << "HxToolBar"
                          << "save" << QStringLiteral("保存");
    QTest::newRow("zoom in") << "HxToolBar"
                             << "zoom in" << QStringLiteral("放大");
    QTest::newRow("zoom out") << "HxToolBar"
                              << "zoom out" << QStringLiteral("缩小");
    QTest::newRow("default size") << "HxToolBar"
                                  << "default size" << QStringLiteral("实际尺寸");
    QTest::newRow("left") << "HxToolBar"
                          << "left rotation" << QStringLiteral("向左旋转");
    QTest::newRow("right") << "HxToolBar"
                           << "right rotation" << QStringLiteral("向右旋转");
}

// The module's catalogue, as the plugin carries it in ":/translations".
void tst_HxQuickImageViewerPlugin::catalogue()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, translation);
    QQmlEngine engine;
    // The plugin must be loaded before the translator looks for the file, which exists only among
    // the plugin's resources.
    QScopedPointer<QObject> loaded(create(engine, "QtObject {}\n"));
    QVERIFY(loaded);
    // Asked directly and not installed, so the result does not depend on the locale of the
    // machine.
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/translations/HxImageViewer_zh.qm")));
    // An entry that is not in the catalogue gives an empty string, so a changed source text fails
    // here.
    QCOMPARE(translator.translate(context.toLatin1(), source.toLatin1()), translation);
}

// Makes the application object first, which the viewer's window needs before it can be created.
QTEST_MAIN(tst_HxQuickImageViewerPlugin)
#include "tst_hxquickimageviewerplugin.moc"
