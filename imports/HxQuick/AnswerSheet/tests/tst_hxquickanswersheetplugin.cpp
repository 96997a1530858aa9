// The staged module as a host loads it: what it registers and how, and the
// catalogues it carries.
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <cmath>

// Each test makes its own engines, so nothing created in one is seen by the next. Only the import
// path is shared.
class tst_HxQuickAnswerSheetPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void creatableTypes();
    void answerDataIsInternal();
    void oneKernelPerEngine();
    void carriesTheCatalogues();
    void loadingOverlay();

private:
    QObject *create(QQmlEngine &engine, const QByteArray &body, QString *error = nullptr);
    QString m_imports;
};

void tst_HxQuickAnswerSheetPlugin::initTestCase()
{
    m_imports = qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/imports");
}

QObject *tst_HxQuickAnswerSheetPlugin::create(QQmlEngine &engine, const QByteArray &body, QString *error)
{
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.12\nimport HxQuick.AnswerSheet 1.0\n" + body, QUrl());
    QObject *object = component.create();
    if (error)
        *error = component.errorString();
    return object;
}

void tst_HxQuickAnswerSheetPlugin::creatableTypes()
{
    // Declared before the object's pointer, so the object is destroyed while its engine still
    // exists. The other tests keep this order too.
    QQmlEngine engine;
    engine.addImportPath(m_imports);
    QString error;
    QScopedPointer<QObject> object(
        create(engine,
               "QtObject {\n"
               "  property var handler: HxHttpHandler {}\n"
               "  property var add: HxAddQuestionMessageInterface {}\n"
               "  property var end: HxEndQuestionMessageInterface {}\n"
               "  property var answers: HxAddAnswerMessageInterface {}\n"
               "  property var list: HxAnswerDataHandler {}\n"
               "  property var proxy: HxSortFilterProxyModel {\n"
               "    sorters: RoleSorter { roleName: \"modelData.useTime\" }\n"
               "    filters: RegExpFilter { roleName: \"modelData.answer\"; pattern: \".*\" }\n"
               "  }\n"
               "  property int questionType: handler.questionType\n"
               "}\n",
               &error));
    QVERIFY2(object, qPrintable(error));
    // Read through a binding in the test's QML, which shows that the property is visible there and
    // that its initial value is 1.
    QCOMPARE(object->property("questionType").toInt(), 1);
    // Checked by class name, so the test needs no header of the module.
    QVERIFY(object->property("answers").value<QObject *>()->inherits("HxClassroomListener"));
}

void tst_HxQuickAnswerSheetPlugin::answerDataIsInternal()
{
    QQmlEngine engine;
    engine.addImportPath(m_imports);
    QString error;
    QScopedPointer<QObject> object(create(engine, "HxAnswerData {}\n", &error));
    QVERIFY(!object);
    // The message is checked as well, because a failed import would also give a null object.
    QVERIFY2(error.contains("Internal Element."), qPrintable(error));
}

void tst_HxQuickAnswerSheetPlugin::oneKernelPerEngine()
{
    const QByteArray body
        = "QtObject { property var kernel: HxAnswerKernel; property var again: HxAnswerKernel }\n";
    QQmlEngine first;
    first.addImportPath(m_imports);
    QQmlEngine second;
    second.addImportPath(m_imports);
    QScopedPointer<QObject> a(create(first, body));
    QScopedPointer<QObject> b(create(second, body));
    QVERIFY(a && b);
    auto *kernelA = a->property("kernel").value<QObject *>();
    QVERIFY(kernelA);
    // Two reads in one engine give the same object, and the second engine gets a different one.
    QCOMPARE(a->property("again").value<QObject *>(), kernelA);
    QVERIFY(b->property("kernel").value<QObject *>() != kernelA);
    QVERIFY(!kernelA->parent());
    QVERIFY(kernelA->property("answerDataHandler").value<QObject *>());
}

// The same bytes as the build's one product: a plugin carries the set, it
// does not build a copy of its own.
void tst_HxQuickAnswerSheetPlugin::carriesTheCatalogues()
{
    QQmlEngine engine;
    engine.addImportPath(m_imports);
    // Importing the module loads its plugin, and only then are the catalogues in the resource
    // system.
    QScopedPointer<QObject> loaded(create(engine, "QtObject {}\n"));
    QVERIFY(loaded);
    const QDir built(QStringLiteral(HX_TRANSLATIONS_DIR));
    const QStringList names = QDir(":/translations").entryList(QDir::Files, QDir::Name);
    // Both lists are sorted by name, so they compare entry by entry.
    QCOMPARE(names, built.entryList(QDir::Files, QDir::Name));
    // Two empty lists would be equal too; the fixed number catches that. It must change when a
    // catalogue is added or removed.
    QCOMPARE(names.size(), 15);
    for (const QString &name : names) {
        QFile carried(":/translations/" + name);
        QFile product(built.filePath(name));
        QVERIFY(carried.open(QIODevice::ReadOnly) && product.open(QIODevice::ReadOnly));
        QCOMPARE(carried.readAll(), product.readAll());
    }
}

// The frame's overlay as the module carries it, beside the module's icons.
void tst_HxQuickAnswerSheetPlugin::loadingOverlay()
{
    QQmlEngine engine;
    engine.addImportPath(m_imports);
    QQmlComponent component(&engine);
    // The URL below places the page in the module's own qml folder, so names and relative paths
    // resolve as they do for the module's pages.
    component.setData("import QtQuick 2.12\nimport HxQuick.AnswerSheet 1.0\n"
                      "Item { width: 400; height: 300; property alias loading: overlay\n"
                      "  property int retries: 0\n"
                      "  HxLoading { id: overlay; onSignalButtonClicked: parent.retries += 1 } }\n",
                      QUrl("qrc:/HxQuick/AnswerSheet/1.0/qml/tst_loading.qml"));
    QScopedPointer<QObject> page(component.create());
    QVERIFY2(page, qPrintable(component.errorString()));
    auto *loading = page->property("loading").value<QObject *>();
    QObject *busy = loading->findChild<QObject *>("busyImage");
    QCOMPARE(busy->property("source").toUrl(), QUrl("qrc:/HxQuick/AnswerSheet/1.0/icons/busy.svg"));
    // The comparison above only looks at the URL; this shows that the file behind it is really
    // carried.
    QVERIFY(QFile::exists(":/HxQuick/AnswerSheet/1.0/icons/busy.svg"));
    QVERIFY(QFile::exists(":/HxQuick/AnswerSheet/1.0/icons/failed.svg"));

    // A failure within the first second: the page stays usable.
    QVERIFY(QMetaObject::invokeMethod(loading, "start"));
    QVERIFY(QMetaObject::invokeMethod(loading, "failed"));
    // Longer than the overlay's delay of one second, so a delayed show that was not cancelled by
    // the failure would be seen here.
    QTest::qWait(1200);
    QVERIFY(!loading->property("visible").toBool());
    QVERIFY(loading->property("failureShown").toBool());

    // A slow request: the overlay shows after a second, turning.
    QElapsedTimer timer;
    timer.start();
    // This start follows a failure, so it also has to clear the failure state, which is checked
    // once the overlay is visible.
    QVERIFY(QMetaObject::invokeMethod(loading, "start"));
    QVERIFY(!loading->property("visible").toBool());
    QTRY_VERIFY(loading->property("visible").toBool());
    // A little under a second, because a timer may fire slightly early.
    QVERIFY(timer.elapsed() >= 900);
    QVERIFY(!loading->property("failureShown").toBool());
    const qreal angle = busy->property("rotation").toReal();
    QTRY_VERIFY(busy->property("rotation").toReal() != angle);
    // The image turns in steps of 30 degrees: 60 leaves no remainder, while 45, as a smooth
    // animation would pass through, leaves 15.
    QCOMPARE(std::fmod(busy->property("rotation").toReal(), 30.0), 0.0);

    QVERIFY(QMetaObject::invokeMethod(loading, "failed"));
    QVERIFY(loading->property("failureShown").toBool());
    // One click has to reach the page as one signal and take the failure view away, with no new
    // start from the page.
    QVERIFY(QMetaObject::invokeMethod(loading->findChild<QObject *>("restartButton"), "clicked"));
    QCOMPARE(page->property("retries").toInt(), 1);
    QVERIFY(!loading->property("failureShown").toBool());
    QVERIFY(QMetaObject::invokeMethod(loading, "stop"));
    // Stopping hides the overlay at once, without a delay like the one on showing.
    QVERIFY(!loading->property("visible").toBool());
}

QTEST_MAIN(tst_HxQuickAnswerSheetPlugin)
#include "tst_hxquickanswersheetplugin.moc"
