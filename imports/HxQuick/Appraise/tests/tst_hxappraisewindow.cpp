// The appraise window against the classroom server peer: the staged
// module's registrations, the texts the window shows, and a second window in
// a second process that hears the same start message.
#include "hxclassroomtest.h"

#include <hxtestclassroomserver.h>
#include <hxtestprocess.h>

#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTranslator>

using Json = QJsonObject;

namespace {

// Staging root comes from HX_STAGE_DIR. Each engine needs this path added before it compiles a
// snippet, as an engine does not share its import paths with another.
QString stagedImports()
{
    return qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/imports");
}

// The window is built from inline QML and stays alive after the local component is gone, so the
// caller owns it and must delete it before the engine. On failure the QML errors are printed and
// null comes back, which callers check.
QQuickWindow *createWindow(QQmlEngine &engine)
{
    QQmlComponent component(&engine);
    // The handler turns the signal into a plain counter, so that the tests and the child process
    // can read with property("starts") how often the window told its opener.
    component.setData("import HxQuick.Appraise 1.0\nHxAppraise { property int starts: 0\n"
                      "  onStartAppriseSucceed: starts += 1 }\n",
                      QUrl());
    auto *window = qobject_cast<QQuickWindow *>(component.create());
    if (!window)
        qWarning() << component.errors();
    return window;
}

// A missing item gives "<missing>" and not an empty string, because an empty text is a valid
// expectation here: the 404 case in windowTexts() wants exactly that.
QString textOf(QQuickWindow *window, const char *name)
{
    QObject *object = hxtest::findIn(window->contentItem(), QString::fromLatin1(name));
    return object ? object->property("text").toString() : QStringLiteral("<missing>");
}

// The item is used without a null check, so the window must contain a "startButton".
bool buttonEnabled(QQuickWindow *window)
{
    return hxtest::findIn(window->contentItem(), "startButton")->property("enabled").toBool();
}

// Emits the button's clicked signal directly, so neither an exposed window nor mouse coordinates
// are needed. The handlers run before the call returns, which is why callers can check the
// disabled button on the very next line.
bool clickStart(QQuickWindow *window)
{
    return QMetaObject::invokeMethod(hxtest::findIn(window->contentItem(), "startButton"), "clicked");
}

} // namespace

class tst_HxAppraiseWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void registrations();
    void windowTexts();
    void twoWindowsInTwoProcesses();
    void refusedStartGivesTheButtonBack_data();
    void refusedStartGivesTheButtonBack();

private:
    HxTestClassroomServer m_server;
    QTranslator m_translator;
};

// The server has to run first, since its address, port and topic are handed to the services. The
// probe then proves that room messages arrive before a test depends on one.
void tst_HxAppraiseWindow::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    hxtest::pointServicesAt(m_server.webBaseUrl(), m_server.brokerPort(), m_server.roomTopic());
    QVERIFY(hxtest::roomIsHeard([this] { m_server.publish("test/probe", Json {{"n", 1}}); }));
}

// Runs before every test function and every data row. The request counts compared below are
// absolute numbers, so each run has to start from an empty log.
void tst_HxAppraiseWindow::init()
{
    m_server.http().clearRequests();
}

// One object holds both types as properties, so creation fails if either of them is not
// registered. The catalogue is looked up afterwards, when the module has been imported.
void tst_HxAppraiseWindow::registrations()
{
    QQmlEngine engine;
    engine.addImportPath(stagedImports());
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.12\nimport HxQuick.Appraise 1.0\n"
                      "QtObject { property var a: HxHttpHandler {}\n"
                      "  property var b: HxStartMessageInterface {} }\n",
                      QUrl());
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QVERIFY(QFile::exists(":/translations/HxAppraise_zh.qm"));
}

void tst_HxAppraiseWindow::windowTexts()
{
    // The catalogue is installed before the windows are created, so their texts are Chinese from
    // the start.
    QVERIFY(m_translator.load(":/translations/HxAppraise_zh.qm"));
    QCoreApplication::installTranslator(&m_translator);
    const struct
    {
        QJsonValue data;
        int status;
        QString shown;
    } cases[] = {
        {Json {{"create_time", "2026-12-24 09:30"}}, 200,
         QString::fromUtf8("上次发布时间：2026-12-24 09:30")},
        {Json {{"create_time", false}}, 200, QString::fromUtf8("未发布过评价")},
        {Json(), 200, QString::fromUtf8("未发布过评价")},
        // A failed query leaves the line empty.
        {Json(), 404, QString()},
    };
    for (const auto &c : cases) {
        // Each case opens a new window and expects exactly one query, so the requests of the case
        // before must not be counted.
        m_server.http().clearRequests();
        m_server.answer("GET", "api/v1/appraise_last", m_server.envelope(c.data, c.status));
        QQmlEngine engine;
        engine.addImportPath(stagedImports());
        QScopedPointer<QQuickWindow> window(createWindow(engine));
        QVERIFY(window);
        // Creating the window does not show it; that is left to the opener. The query for the last
        // time goes out all the same, as the count below proves.
        QVERIFY(!window->isVisible());
        QCOMPARE(window->width(), 315);
        QCOMPARE(window->height(), 243 + 40);
        QTRY_COMPARE(m_server.http().requestCount("GET", "/api/v1/appraise_last"), 1);
        // A good answer is awaited through the text. A failed one leaves no text to wait for, so
        // the request log is watched instead until it holds six queries: the first and five
        // repeats.
        if (c.status == 200)
            QTRY_COMPARE(textOf(window.data(), "lastTimeText"), c.shown);
        else
            QTRY_COMPARE_WITH_TIMEOUT(m_server.http().requestCount("GET", "/api/v1/appraise_last"), 6, 10000);
        // The text must also hold a little later. In the 404 case this is the first look at it,
        // after the last repeat has been seen.
        QTest::qWait(100);
        QCOMPARE(textOf(window.data(), "lastTimeText"), c.shown);
        QCOMPARE(textOf(window.data(), "startButton"), QString::fromUtf8("发布评价"));
    }
    // The later tests compare with the untranslated "last appraise time:09:30", so the catalogue
    // has to go again.
    QCoreApplication::removeTranslator(&m_translator);
}

// A start message re-enables the button of every open window, and the
// window tells its opener, whether or not it was waiting.
void tst_HxAppraiseWindow::twoWindowsInTwoProcesses()
{
    m_server.answer("GET", "api/v1/appraise_last", Json {{"create_time", "09:30"}});
    m_server.answer("GET", "api/v1/appraise_start", Json());
    HxTestProcess child;
    // The same program is started again; main() sees "--child" and passes the three values after
    // it to runChild().
    QVERIFY(child.startAndWait(QCoreApplication::applicationFilePath(),
                               {"--child", m_server.webBaseUrl().toString(),
                                QString::number(m_server.brokerPort()), m_server.roomTopic()}));
    // The child says "heard" once the room reaches it.
    QElapsedTimer timer;
    timer.start();
    // A message published before the child has subscribed would be lost, so the probe is repeated
    // every 200 ms, for at most 15 s, until the child reports it.
    while (!child.output().contains("heard") && timer.elapsed() < 15000) {
        m_server.publish("test/probe", Json {{"n", 1}});
        QTest::qWait(200);
    }
    // "waiting" means that the child has clicked and its button is disabled. Publishing the start
    // earlier could miss the state this test is about.
    QTRY_VERIFY2_WITH_TIMEOUT(child.output().contains("waiting"), qPrintable(child.report()), 10000);

    QQmlEngine engine;
    engine.addImportPath(stagedImports());
    QScopedPointer<QQuickWindow> window(createWindow(engine));
    QVERIFY(window);
    window->show();
    QTRY_COMPARE(textOf(window.data(), "lastTimeText"), QStringLiteral("last appraise time:09:30"));
    QVERIFY(clickStart(window.data()));
    QVERIFY(!buttonEnabled(window.data()));
    // One request from the child's click and one from this window's.
    QTRY_COMPARE(m_server.http().requestCount("GET", "/api/v1/appraise_start"), 2);
    // The successful HTTP answer alone must not re-enable the button; only the start message
    // published below does.
    QTest::qWait(300);
    QVERIFY(!buttonEnabled(window.data()));

    m_server.publish("live/appraise_start", Json {{"id", 3}});
    QTRY_VERIFY(buttonEnabled(window.data()));
    QCOMPARE(window->property("starts").toInt(), 1);
    // The child hears the same start and may have ended while the window
    // above was awaited: waitForFinished() says false for a process gone.
    QVERIFY2(child.state() == QProcess::NotRunning || child.waitForFinished(10000), qPrintable(child.report()));
    QVERIFY2(child.output().contains("enabled"), qPrintable(child.report()));
    QCOMPARE(child.exitCode(), 0);

    // Not waiting: the window still passes the start on.
    m_server.publish("live/appraise_start", Json());
    QTRY_COMPARE(window->property("starts").toInt(), 2);
    QVERIFY(buttonEnabled(window.data()));
}

// The rows are built after initTestCase(), so the running server can make the envelope. One row
// refuses inside the envelope, the other with an HTTP error status.
void tst_HxAppraiseWindow::refusedStartGivesTheButtonBack_data()
{
    QTest::addColumn<HxTestHttpResponse>("answer");
    QTest::newRow("refused in the envelope") << m_server.envelope(Json(), 403);
    QTest::newRow("server error") << HxTestHttpResponse(500);
}

void tst_HxAppraiseWindow::refusedStartGivesTheButtonBack()
{
    QFETCH(HxTestHttpResponse, answer);
    m_server.answer("GET", "api/v1/appraise_last", Json {{"create_time", "09:30"}});
    m_server.answer("GET", "api/v1/appraise_start", answer);
    QQmlEngine engine;
    engine.addImportPath(stagedImports());
    QScopedPointer<QQuickWindow> window(createWindow(engine));
    QVERIFY(window);
    window->show();
    QTRY_COMPARE(textOf(window.data(), "lastTimeText"), QStringLiteral("last appraise time:09:30"));
    QVERIFY(clickStart(window.data()));
    QVERIFY(!buttonEnabled(window.data()));
    // Once the request has given up, the teacher may try again.
    QTRY_VERIFY_WITH_TIMEOUT(buttonEnabled(window.data()), 15000);
    // The button came back because the request failed, not because a start message arrived, so the
    // opener has been told nothing.
    QCOMPARE(window->property("starts").toInt(), 0);
    // How many requests a refused start costs is left open, so the count is taken here as a base.
    // The next click must add exactly one to it.
    const int asked = m_server.http().requestCount("GET", "/api/v1/appraise_start");
    QVERIFY(asked >= 1);
    m_server.answer("GET", "api/v1/appraise_start", Json());
    QVERIFY(clickStart(window.data()));
    QVERIFY(!buttonEnabled(window.data()));
    QTRY_COMPARE(m_server.http().requestCount("GET", "/api/v1/appraise_start"), asked + 1);
    m_server.publish("live/appraise_start", Json {{"id", 4}});
    QTRY_VERIFY(buttonEnabled(window.data()));
    QCOMPARE(window->property("starts").toInt(), 1);
}

namespace {

// The second process: its own window on the same room, waiting after its
// click until the start message re-enables the button.
int runChild(const QStringList &arguments)
{
    // Each step that fails has its own exit code, from 2 to 8, so the parent's report on the child
    // can be traced to the step.
    if (arguments.size() < 3)
        return 2;
    hxtest::pointServicesAt(QUrl(arguments.at(0)), quint16(arguments.at(1).toUInt()), arguments.at(2));
    hxtest::ProbeListener probe;
    if (!QTest::qWaitFor([&] { return probe.heard > 0; }, 15000))
        return 3;
    printf("heard\n");
    // Standard output is a pipe here and therefore block-buffered. Without the flush the parent
    // would not see the word while it is waiting for it.
    fflush(stdout);
    QQmlEngine engine;
    engine.addImportPath(stagedImports());
    QScopedPointer<QQuickWindow> window(createWindow(engine));
    if (!window)
        return 4;
    window->show();
    if (!QTest::qWaitFor([&] { return !textOf(window.data(), "lastTimeText").isEmpty(); }, 10000))
        return 5;
    clickStart(window.data());
    if (buttonEnabled(window.data()))
        return 6;
    printf("waiting\n");
    fflush(stdout);
    // The limit is generous because the parent first loads its own window, clicks, and waits 300
    // ms before it publishes the start.
    if (!QTest::qWaitFor([&] { return buttonEnabled(window.data()); }, 20000))
        return 7;
    if (window->property("starts").toInt() != 1)
        return 8;
    printf("enabled\n");
    fflush(stdout);
    return 0;
}

} // namespace

// The program has two roles, so main() is written out by hand. value(1) gives an empty string when
// there is no argument, which selects the normal test run.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.value(1) == QLatin1String("--child"))
        return runChild(arguments.mid(2));
    tst_HxAppraiseWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hxappraisewindow.moc"
