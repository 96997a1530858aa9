// The lucky draw window against the classroom server peer: the staged
// module's registrations, the winner draw itself, and the page flow from the
// opening state query through start, draw, winners and history.
#include "hxclassroomtest.h"

#include <hxtestclassroomserver.h>

#include <QGuiApplication>
#include <QJSValue>
#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTranslator>

using Json = QJsonObject;

namespace {

// The stage directory comes from the environment. If HX_STAGE_DIR is unset this yields "/imports",
// and the module's components then fail to load.
QString stagedImports()
{
    return qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/imports");
}

QVariantMap student(const QString &name, const QString &id)
{
    return QVariantMap {{"userName", name}, {"userID", id}, {"avatar", "a.png"}};
}

// Builds students numbered from 1: students(2) gives s1/u1 and s2/u2. Name and ID share their
// number so that a test can check the pairing later. A count of 0 gives an empty list.
QVariantList students(int count)
{
    QVariantList list;
    for (int i = 1; i <= count; ++i)
        list << student(QStringLiteral("s%1").arg(i), QStringLiteral("u%1").arg(i));
    return list;
}

// An element without a userName becomes an empty string, so the result has as many entries as the
// list.
QStringList namesOf(const QVariantList &list)
{
    QStringList names;
    for (const QVariant &element : list)
        names << element.toMap().value("userName").toString();
    return names;
}

// What the client's own module looks like to a file that imports it: a
// singleton of the same name as the lucky draw's, registered from C++.
QObject *teacherKernel(QQmlEngine *, QJSEngine *)
{
    // The object has no parent because the engine owns what a singleton provider returns. The
    // object name is the mark by which kernelNameOfTheClient tells this kernel from the lucky
    // draw's.
    auto *kernel = new QObject;
    kernel->setObjectName("teacherKernel");
    return kernel;
}

} // namespace

// Runs the staged QML module in a real window against one server that lives for the whole run.
// Each test gets a new engine and so a new kernel, while requests, canned answers and the cancel
// switch are put back in init(). Tests open a window, reach its pages through their loaders, and
// compare what the pages show with what the server received. Most steps cross the network or the
// event loop, hence the waiting QTRY checks.
class tst_HxLuckyDrawWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void registrations();
    void kernelNameOfTheClient();
    void drawWinners();
    void drawEndsForAnyCount();
    void openDrawCancelledThenFullRound();
    void cancelsOfOthersCountNothing();
    void winnerField();
    void noStudents();
    void failedQueryRetries();
    void peerNamesArePlainText();

private:
    QQuickWindow *openWindow(const QVariantList &list);
    QObject *find(const char *name) const
    {
        return m_window ? hxtest::findIn(m_window->contentItem(), QString::fromLatin1(name)) : nullptr;
    }
    // Gives the page a loader holds, or null when the loader is missing or empty. Tests use the
    // null to see that a page has been unloaded. The pointer is valid only while the loader keeps
    // its item, so fetch it anew after a page change.
    QObject *page(const char *loader) const
    {
        QObject *object = find(loader);
        return object ? object->property("item").value<QObject *>() : nullptr;
    }
    // Reads m_window without a check, so openWindow must have succeeded first.
    QObject *currentPage() const { return m_window->property("currentPage").value<QObject *>(); }
    void press(QObject *page, const char *button);
    QStringList gridNames(QObject *grid) const;
    // Passes the helper a probe message to publish. Tests call this after publishing something
    // that must have no effect, so that the comparison which follows does not pass merely because
    // the message was still on its way.
    bool roomIsHeard()
    {
        return hxtest::roomIsHeard([this] { m_server.publish("test/probe", Json {{"n", 1}}); });
    }

    HxTestClassroomServer m_server;
    // Read by the cancel handler at each request, so a test can switch it before it opens a
    // window.
    bool m_holdCancels = false;
    // Declared before the window: members are destroyed in reverse order, so the window goes
    // before the engine it runs on.
    QScopedPointer<QQmlEngine> m_engine;
    QScopedPointer<QQuickWindow> m_window;
};

void tst_HxLuckyDrawWindow::initTestCase()
{
    // Type registration is process-wide, so once is enough for the engines of all tests.
    qmlRegisterSingletonType<QObject>("HxQuick.Teacher", 1, 0, "HxKernel", teacherKernel);
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    hxtest::pointServicesAt(m_server.webBaseUrl(), m_server.brokerPort(), m_server.roomTopic());
    // The server as it behaves: each start, end and cancel is confirmed in the room.
    m_server.answerThenPublish("POST", "api/v1/lottery_cancel", "live/lottery_cancel", [this](const Json &) {
        // Held back: a confirmation that comes late, or not at all.
        if (m_holdCancels)
            return Json();
        // Carries no uuid, unlike the cancels that cancelsOfOthersCountNothing publishes in a
        // student's name.
        return Json {{"is_cancel", 1}};
    });
    m_server.answerThenPublish("POST", "api/v1/lottery_start", "live/lottery_start", [](const Json &) {
        return Json {{"is_start", 1}};
    });
    // Echoes the posted winners, so the names the end page shows can be compared with those the
    // window sent.
    m_server.answerThenPublish("POST", "api/v1/lottery_end", "live/lottery_end", [](const Json &body) {
        return Json {{"winners", body.value("winners")}};
    });
    QVERIFY(roomIsHeard());
}

void tst_HxLuckyDrawWindow::init()
{
    // A test that held cancels back, or failed halfway, must not leave the next one without
    // confirmations.
    m_holdCancels = false;
    // Tests compare request counts as absolute numbers, so the log has to start empty.
    m_server.http().clearRequests();
    // The default state is no open draw and none held. It also replaces whatever answer the
    // previous test installed for this query.
    m_server.answer("GET", "api/v1/lottery", Json {{"active", false}, {"lottery", QJsonArray()}});
    m_engine.reset(new QQmlEngine);
    m_engine->addImportPath(stagedImports());
}

void tst_HxLuckyDrawWindow::cleanup()
{
    // The window's bindings run on the engine, so the window has to be deleted first.
    m_window.reset();
    m_engine.reset();
}

// Loads the window with the given students and shows it. m_window owns it and the caller gets a
// plain pointer; on a load error the errors are printed and the result is null, so callers wrap
// the call in QVERIFY.
QQuickWindow *tst_HxLuckyDrawWindow::openWindow(const QVariantList &list)
{
    QQmlComponent component(m_engine.data());
    component.setData("import HxQuick.LuckyDraw 1.0\nHxLuckyDraw {}\n", QUrl());
    // As a binding in the client's QML hands it over: a script array.
    const QVariantMap initial {{"studentList", QVariant::fromValue(m_engine->toScriptValue(list))}};
    m_window.reset(qobject_cast<QQuickWindow *>(component.createWithInitialProperties(initial)));
    if (!m_window) {
        qWarning() << component.errors();
        return nullptr;
    }
    m_window->show();
    return m_window.data();
}

// Emits the button's clicked signal directly instead of sending a mouse event. That would work on
// a disabled button too, which is why enabled is checked by hand first. A failed check returns
// from this helper only; the calling test runs on, though it is already marked as failed.
void tst_HxLuckyDrawWindow::press(QObject *page, const char *button)
{
    QVERIFY(page);
    QObject *object = hxtest::findIn(page, QString::fromLatin1(button));
    QVERIFY2(object, button);
    QVERIFY2(object->property("enabled").toBool(), button);
    QVERIFY(QMetaObject::invokeMethod(object, "clicked"));
}

// Collects the texts of name_0, name_1 and so on until a number is missing. With cells name_0 to
// name_2 the result has three entries; a grid without cells gives an empty list.
QStringList tst_HxLuckyDrawWindow::gridNames(QObject *grid) const
{
    QStringList names;
    for (int i = 0;; ++i) {
        QObject *cell = hxtest::findIn(grid, QStringLiteral("name_%1").arg(i));
        if (!cell)
            return names;
        names << cell->property("text").toString();
    }
}

void tst_HxLuckyDrawWindow::registrations()
{
    QQmlComponent creatable(m_engine.data());
    // Creates the public types in one object, so a single missing registration makes the whole
    // creation fail and the error string names it.
    creatable.setData(
        "import QtQml 2.12\nimport HxQuick.LuckyDraw 1.0\nQtObject {\n"
        "  property var a: HxHttpHandler {}\n  property var b: HxStartMessageInterface {}\n"
        "  property var c: HxEndMessageInterface {}\n  property var d: HxCancelMessageInterface {}\n"
        "  property var e: HxLogDataHandler {}\n  property var f: HxLogDataHandlerList {}\n"
        "  property var kernel: HxKernel }\n",
        QUrl());
    QScopedPointer<QObject> object(creatable.create());
    QVERIFY2(object, qPrintable(creatable.errorString()));
    QObject *kernel = object->property("kernel").value<QObject *>();
    QVERIFY(kernel && !kernel->parent());
    QVERIFY(kernel->property("logDataHandler").value<QObject *>());

    QQmlComponent internal(m_engine.data());
    // HxLogData is known to the module but must not be creatable from QML: creation has to fail,
    // and with the registered reason rather than as an unknown type.
    internal.setData("import HxQuick.LuckyDraw 1.0\nHxLogData {}\n", QUrl());
    QScopedPointer<QObject> none(internal.create());
    QVERIFY(!none);
    QVERIFY(internal.errorString().contains("Internal Element."));

    // One kernel per engine.
    QQmlEngine other;
    other.addImportPath(stagedImports());
    QQmlComponent second(&other);
    second.setData(
        "import QtQml 2.12\nimport HxQuick.LuckyDraw 1.0\nQtObject { property var kernel: HxKernel }\n",
        QUrl());
    QScopedPointer<QObject> holder(second.create());
    QVERIFY(holder->property("kernel").value<QObject *>() != kernel);
    // These are resource paths, present only because the module has been loaded above.
    for (const char *icon : {"busy.svg", "clock.svg", "failed.svg", "succeed.svg"})
        QVERIFY2(QFile::exists(QStringLiteral(":/HxQuick/LuckyDraw/1.0/icons/") + icon), icon);
    QVERIFY(QFile::exists(":/translations/HxLuckyDraw_zh.qm"));
}

// A file of the client imports its own module first: there `HxKernel` is
// the client's, while the lucky draw's own files keep theirs.
void tst_HxLuckyDrawWindow::kernelNameOfTheClient()
{
    // The flag says whose HxKernel the unqualified name must resolve to. The module imported first
    // supplies it, so swapping the two import lines flips the expected result.
    const struct
    {
        const char *imports;
        bool teacher;
    } cases[] = {
        {"import HxQuick.Teacher 1.0\nimport HxQuick.LuckyDraw 1.0\n", true},
        {"import HxQuick.LuckyDraw 1.0\nimport HxQuick.Teacher 1.0\n", false},
        {"import HxQuick.LuckyDraw 1.0\n", false},
    };
    for (const auto &c : cases) {
        QQmlComponent component(m_engine.data());
        component.setData(
            QByteArray("import QtQml 2.12\n") + c.imports
                + "QtObject { property var kernel: HxKernel\n"
                  "  property var draw: HxLuckyDraw { studentList: [{userName: 'a', userID: '1'}] } }\n",
            QUrl());
        QScopedPointer<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QObject *kernel = object->property("kernel").value<QObject *>();
        QCOMPARE(kernel->objectName() == "teacherKernel", c.teacher);
        // Takes the window out of the var property to delete it. Being declared after object, it
        // is destroyed before it at the end of each pass.
        QScopedPointer<QObject> draw(object->property("draw").value<QObject *>());
    }
    // The window wrote its students to the lucky draw's kernel.
    QQmlComponent probe(m_engine.data());
    probe.setData(
        "import QtQml 2.12\nimport HxQuick.LuckyDraw 1.0\nQtObject { property var kernel: HxKernel }\n",
        QUrl());
    QScopedPointer<QObject> holder(probe.create());
    // The probe uses the same engine and therefore sees the same kernel. Three windows with one
    // student each leave a size of 1, not 3: each window replaces the list instead of adding to
    // it.
    QCOMPARE(holder->property("kernel").value<QObject *>()->property("studentList").toList().size(), 1);
}

// Calls the running page's draw function directly, without a server round. The window is loaded
// first because the page's file can be opened only after the module's resources exist.
void tst_HxLuckyDrawWindow::drawWinners()
{
    QQmlComponent component(m_engine.data());
    component.setData("import HxQuick.LuckyDraw 1.0\nHxLuckyDraw {}\n", QUrl());
    QScopedPointer<QObject> loaded(component.create()); // registers the module's resources
    QQmlComponent running(m_engine.data(), QUrl("qrc:/HxQuick/LuckyDraw/1.0/qml/HxOn.qml"));
    QScopedPointer<QObject> page(running.create());
    QVERIFY2(page, qPrintable(running.errorString()));
    // Arguments and result travel as QVariant, since a function written in QML has untyped
    // parameters and return value.
    const auto draw = [&](const QVariantList &list, int count) {
        QVariant result;
        QMetaObject::invokeMethod(page.data(), "drawWinners", Q_RETURN_ARG(QVariant, result),
                                  Q_ARG(QVariant, list), Q_ARG(QVariant, count));
        return namesOf(result.toList());
    };

    // Not more students than winners asked for: all of them, in list order.
    QCOMPARE(draw(students(3), 5), (QStringList {"s1", "s2", "s3"}));
    // The boundary case: exactly as many winners as students still returns the list unshuffled.
    QCOMPARE(draw(students(3), 3), (QStringList {"s1", "s2", "s3"}));
    // Two of three, without repeats; over many draws every student wins.
    QSet<QString> seen;
    QSet<QString> firsts;
    // Chance decides here, so the number of draws is chosen high. With an even draw a given
    // student comes first in one of three rounds, and the odds of never doing so in 200 are
    // (2/3)^200, roughly 1 in 10^35.
    for (int i = 0; i < 200; ++i) {
        const QStringList winners = draw(students(3), 2);
        QCOMPARE(winners.size(), 2);
        QVERIFY(winners[0] != winners[1]);
        seen += QSet<QString>(winners.begin(), winners.end());
        firsts << winners[0];
    }
    QCOMPARE(seen, (QSet<QString> {"s1", "s2", "s3"}));
    // The order varies as well as the selection: each of the three has been drawn first at least
    // once.
    QCOMPARE(firsts.size(), 3);
}

// Edge counts for the same function. The number of winners is the count, raised to 0 if negative
// and capped at the number of students: 5 students with -3 give 0, none with 4 give 0, 10 with 9
// give 9. A draw that kept looking for one more student would hang the test here.
void tst_HxLuckyDrawWindow::drawEndsForAnyCount()
{
    QQmlComponent component(m_engine.data());
    component.setData("import HxQuick.LuckyDraw 1.0\nHxLuckyDraw {}\n", QUrl());
    QScopedPointer<QObject> loaded(component.create());
    QQmlComponent running(m_engine.data(), QUrl("qrc:/HxQuick/LuckyDraw/1.0/qml/HxOn.qml"));
    QScopedPointer<QObject> page(running.create());
    QVERIFY(page);
    const struct
    {
        int students;
        int count;
        int winners;
    } cases[] = {{5, 0, 0}, {5, -3, 0}, {0, 0, 0}, {0, 4, 0}, {10, 10, 10}, {10, 9, 9}, {1, 1, 1}};
    for (const auto &c : cases) {
        QVariant result;
        QVERIFY(QMetaObject::invokeMethod(page.data(), "drawWinners", Q_RETURN_ARG(QVariant, result),
                                          Q_ARG(QVariant, students(c.students)), Q_ARG(QVariant, c.count)));
        const QStringList names = namesOf(result.toList());
        QCOMPARE(names.size(), c.winners);
        // A set drops repeats, so an equal size means no student was drawn twice.
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), c.winners);
    }
}

// Walks one window through the whole flow: cancel the leftover draw, start, draw, show winners,
// show history, return and begin again. The steps depend on each other, since each page is loaded
// by the action before it.
void tst_HxLuckyDrawWindow::openDrawCancelledThenFullRound()
{
    // An open draw left over, three held so far.
    m_server.answer("GET", "api/v1/lottery",
                    Json {{"active", true}, {"lottery", QJsonArray {Json(), Json(), Json()}}});
    // Three records in two rounds: s4 alone in round 1, s1 and s2 in round 2. The log page has to
    // group them by round.
    m_server.answer("GET", "api/v1/lottery_list",
                    QJsonArray {Json {{"round", 1}, {"nickname", "s4"}, {"uuid", "u4"}},
                                Json {{"round", 2}, {"nickname", "s1"}, {"uuid", "u1"}},
                                Json {{"round", 2}, {"nickname", "s2"}, {"uuid", "u2"}}});
    QVERIFY(openWindow(students(4)));
    QCOMPARE(m_window->width(), 315);
    QCOMPARE(m_window->height(), 243 + 40);
    QObject *start = page("startPage");
    QVERIFY(start);
    QCOMPARE(currentPage(), start);
    QTRY_COMPARE(m_server.bodies("POST", "api/v1/lottery_cancel").size(), 1);
    QCOMPARE(m_server.bodies("POST", "api/v1/lottery_cancel").first(), (Json {{"is_cancel", 1}}));
    // The cancel's confirmation lowers the count of draws by one.
    QObject *logButton = hxtest::findIn(start, "logButton");
    QTRY_VERIFY(logButton->property("visible").toBool());
    // Three draws were reported and the cancelled one is taken off: 3 - 1 = 2.
    QCOMPARE(start->property("playCount").toInt(), 2);
    QCOMPARE(logButton->property("text").toString(), QStringLiteral("log(2times)"));
    QTRY_VERIFY(hxtest::findIn(start, "startButton")->property("enabled").toBool());
    QVERIFY(!hxtest::findIn(start, "loading")->property("visible").toBool());

    // Sets the number on the page itself; typing it into the field is covered by winnerField.
    start->setProperty("winnerCount", 2);
    press(start, "startButton");
    // The first half matters: without it two null pointers would compare equal and the wait would
    // end before the page exists.
    QTRY_VERIFY(page("runningPage") && currentPage() == page("runningPage"));
    // value(0) gives an empty object if nothing was posted, so a missing request shows up as a
    // failed comparison and not as a crash.
    const Json started = m_server.bodies("POST", "api/v1/lottery_start").value(0);
    // The start request lists all four students, not just the two to be drawn, with userName sent
    // as nickname and userID as uuid.
    QCOMPARE(started.value("people").toArray().size(), 4);
    QCOMPARE(started.value("people").toArray().first(),
             QJsonValue(Json {{"nickname", "s1"}, {"uuid", "u1"}}));
    // The start page is unloaded now, so the start pointer must not be used from here on.
    QTRY_VERIFY(!page("startPage"));
    QObject *running = page("runningPage");
    QCOMPARE(running->property("winnerCount").toInt(), 2);
    QObject *lottery = hxtest::findIn(running, "lotteryButton");
    QCOMPARE(lottery->property("text").toString(), QStringLiteral("run a lottery(00:00)"));
    // The button's clock has to advance by itself; three seconds leave room for a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(lottery->property("text").toString(), QStringLiteral("run a lottery(00:01)"),
                              3000);

    press(running, "lotteryButton");
    QTRY_VERIFY(page("endPage") && currentPage() == page("endPage"));
    const QJsonArray winners
        = m_server.bodies("POST", "api/v1/lottery_end").value(0).value("winners").toArray();
    QCOMPARE(winners.size(), 2);
    QVERIFY(winners[0] != winners[1]);
    QStringList drawn;
    for (const QJsonValue &winner : winners) {
        const QString name = winner.toObject().value("nickname").toString();
        QVERIFY2(namesOf(students(4)).contains(name), qPrintable(name));
        // Name and ID must still belong together: s3 has to come with u3.
        QCOMPARE(winner.toObject().value("uuid").toString(), "u" + name.mid(1));
        drawn << name;
    }
    QObject *end = page("endPage");
    // Same names in the same order as posted, after their way through the server and the room.
    QTRY_COMPARE(gridNames(hxtest::findIn(end, "winnerGrid")), drawn);

    press(end, "logButton");
    QTRY_VERIFY(page("logPage") && currentPage() == page("logPage"));
    QObject *log = page("logPage");
    QTRY_VERIFY(hxtest::findIn(log, "round_1"));
    QCOMPARE(hxtest::findIn(hxtest::findIn(log, "round_0"), "roundTitle")->property("text").toString(),
             QStringLiteral("the1winners"));
    QCOMPARE(gridNames(hxtest::findIn(hxtest::findIn(log, "round_0"), "roundGrid")), QStringList {"s4"});
    // Within a round the records appear in reverse: the server listed s1 before s2.
    QCOMPARE(gridNames(hxtest::findIn(hxtest::findIn(log, "round_1"), "roundGrid")),
             (QStringList {"s2", "s1"}));

    press(log, "returnButton");
    QTRY_COMPARE(currentPage(), page("endPage"));
    press(page("endPage"), "againButton");
    QTRY_VERIFY(page("startPage") && currentPage() == page("startPage"));
    QTRY_VERIFY(!page("logPage") && !page("runningPage"));
    // The start page asks for the state again.
    QTRY_COMPARE(m_server.http().requestCount("GET", "/api/v1/lottery"), 2);
    // The state says "ended" again, so the page cancels it; its answer must
    // arrive here: every cancel interface hears it, and a late one would
    // count down the next test's fresh window.
    QTRY_COMPARE(m_server.http().requestCount("POST", "/api/v1/lottery_cancel"), 2);
    QTRY_VERIFY(!hxtest::findIn(page("startPage"), "loading")->property("visible").toBool());
    // The end page stays loaded behind the start page, so its close button can still be reached.
    press(page("endPage"), "closeButton");
    // Closing hides the window without deleting it, so m_window can still be asked.
    QTRY_VERIFY(!m_window->isVisible());
}

// Only the confirmation of a window's own cancel may lower its count of draws. The test sends a
// foreign cancel while one is awaited, then a late confirmation to a second window that never
// asked for one.
void tst_HxLuckyDrawWindow::cancelsOfOthersCountNothing()
{
    // A window finds a draw left open among three and cancels it; the
    // confirmation does not come while the window is open.
    m_holdCancels = true;
    m_server.answer("GET", "api/v1/lottery",
                    Json {{"active", true}, {"lottery", QJsonArray {Json(), Json(), Json()}}});
    QVERIFY(openWindow(students(2)));
    QTRY_COMPARE(m_server.http().requestCount("POST", "/api/v1/lottery_cancel"), 1);
    QObject *start = page("startPage");
    // Still the full three, because the confirmation is being held back.
    QCOMPARE(start->property("playCount").toInt(), 3);
    // Someone else's cancel, while this one is awaited.
    m_server.publish("live/lottery_cancel", Json {{"is_cancel", 1}, {"uuid", "student-7"}});
    QVERIFY(roomIsHeard());
    QCOMPARE(start->property("playCount").toInt(), 3);
    m_window.reset();
    // A new engine brings a new kernel, as when the tool is started afresh; the server and its
    // request log carry on.
    m_engine.reset(new QQmlEngine);
    m_engine->addImportPath(stagedImports());

    // The teacher opens the tool again: nothing is open and none was held.
    m_server.answer("GET", "api/v1/lottery", Json {{"active", false}, {"lottery", QJsonArray()}});
    QVERIFY(openWindow(students(2)));
    start = page("startPage");
    QTRY_VERIFY(hxtest::findIn(start, "startButton")->property("enabled").toBool());
    QCOMPARE(start->property("playCount").toInt(), 0);
    // The first window's confirmation arrives now, and a student's too.
    m_server.publish("live/lottery_cancel", Json {{"is_cancel", 1}});
    m_server.publish("live/lottery_cancel", Json {{"is_cancel", 1}, {"uuid", "student-7"}});
    QVERIFY(roomIsHeard());
    // Neither message may count down, which would take the number from 0 to -1.
    QCOMPARE(start->property("playCount").toInt(), 0);
    QObject *logButton = hxtest::findIn(start, "logButton");
    QVERIFY(!logButton->property("visible").toBool());
    // Just the first window's request: the second found no open draw and had nothing to cancel.
    QCOMPARE(m_server.http().requestCount("POST", "/api/v1/lottery_cancel"), 1);
}

// Types into the number field with real key events. It accepts 1 to 10 and refuses a key that
// would lead outside that range.
void tst_HxLuckyDrawWindow::winnerField()
{
    QVERIFY(openWindow(students(3)));
    // Key events reach the focused item only in an active window.
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window.data()));
    QObject *start = page("startPage");
    QTRY_VERIFY(hxtest::findIn(start, "startButton")->property("enabled").toBool());
    auto *field = qobject_cast<QQuickItem *>(hxtest::findIn(start, "winnerField"));
    QVERIFY(field && field->isEnabled());
    QCOMPARE(field->property("text").toString(), QStringLiteral("1"));
    field->forceActiveFocus();
    QVERIFY(field->hasActiveFocus());

    // Typed keys, text left in the field, resulting count, and whether a draw can start. In "11"
    // the second 1 is refused because 11 exceeds 10, leaving "1"; in "-3" the minus is dropped,
    // leaving "3"; "0" leaves the field empty.
    const struct
    {
        const char *typed;
        const char *shown;
        int count;
        bool startEnabled;
    } cases[] = {
        {"0", "", 1, false},  {"11", "1", 1, true}, {"7", "7", 7, true},  {"10", "10", 10, true},
        {"x5", "5", 5, true}, {"55", "5", 5, true}, {"-3", "3", 3, true},
    };
    for (const auto &c : cases) {
        // Clears the previous case's text, so each row starts from an empty field, which by itself
        // disables the start button.
        QMetaObject::invokeMethod(field, "selectAll");
        QTest::keyClick(m_window.data(), Qt::Key_Backspace);
        QVERIFY(!hxtest::findIn(start, "startButton")->property("enabled").toBool());
        for (const char *key = c.typed; *key; ++key)
            QTest::keyClick(m_window.data(), *key);
        QCOMPARE(field->property("text").toString(), QString::fromLatin1(c.shown));
        // With an empty field the count is not compared, so the 1 in the "0" row has no effect.
        if (*c.shown)
            QCOMPARE(start->property("winnerCount").toInt(), c.count);
        QCOMPARE(hxtest::findIn(start, "startButton")->property("enabled").toBool(), c.startEnabled);
    }
}

void tst_HxLuckyDrawWindow::noStudents()
{
    QVERIFY(openWindow(QVariantList()));
    QObject *start = page("startPage");
    QTRY_COMPARE(m_server.http().requestCount("GET", "/api/v1/lottery"), 1);
    QTRY_VERIFY(!hxtest::findIn(start, "loading")->property("visible").toBool());
    // Gives a late binding or answer time to enable the controls wrongly before they are checked.
    QTest::qWait(200);
    QVERIFY(!hxtest::findIn(start, "winnerField")->property("enabled").toBool());
    QVERIFY(!hxtest::findIn(start, "startButton")->property("enabled").toBool());
    // Students handed in later enable them.
    m_window->setProperty("studentList", QVariant::fromValue(m_engine->toScriptValue(students(2))));
    QTRY_VERIFY(hxtest::findIn(start, "winnerField")->property("enabled").toBool());

    // The texts in the teacher's language, by the file each stands in.
    QTranslator translator;
    QVERIFY(translator.load(":/translations/HxLuckyDraw_zh.qm"));
    QCoreApplication::installTranslator(&translator);
    // Makes the bindings evaluate their translated texts again, so the page already open changes
    // its language.
    m_engine->retranslate();
    QCOMPARE(hxtest::findIn(start, "startButton")->property("text").toString(),
             QString::fromUtf8("开始抽奖"));
    QCOMPARE(hxtest::findIn(start, "logButton")->property("text").toString(),
             QString::fromUtf8("抽奖记录（0次）"));
    QCoreApplication::removeTranslator(&translator);
}

// While the query fails the loading overlay stays up and finally offers a restart; one click after
// the server recovers must bring the page to its normal state.
void tst_HxLuckyDrawWindow::failedQueryRetries()
{
    m_server.answer("GET", "api/v1/lottery", HxTestHttpResponse(503));
    QVERIFY(openWindow(students(2)));
    QObject *loading = hxtest::findIn(page("startPage"), "loading");
    QTRY_VERIFY_WITH_TIMEOUT(loading->property("failureShown").toBool(), 10000);
    QVERIFY(loading->property("visible").toBool());
    // Exactly six requests: the first and five repeats, after which the page waits for the user.
    QCOMPARE(m_server.http().requestCount("GET", "/api/v1/lottery"), 6);
    m_server.answer("GET", "api/v1/lottery", Json {{"active", false}, {"lottery", QJsonArray {Json()}}});
    QVERIFY(QMetaObject::invokeMethod(hxtest::findIn(loading, "restartButton"), "clicked"));
    QTRY_VERIFY(!loading->property("visible").toBool());
    // The answer holds one past draw and none open, so the count is 1 and nothing is cancelled.
    QCOMPARE(page("startPage")->property("playCount").toInt(), 1);
    QVERIFY(hxtest::findIn(page("startPage"), "startButton")->property("enabled").toBool());
}

// A nickname is whatever a student typed: it must never be read as markup
// (AutoText would fetch the picture).
void tst_HxLuckyDrawWindow::peerNamesArePlainText()
{
    const QString name = "<img src=\"http://127.0.0.1:1/x.png\"><b>Zed</b> and a much longer tail";
    QVERIFY(openWindow(students(1)));
    // The running page's listener, as during a draw.
    QQmlComponent listening(m_engine.data());
    listening.setData("import HxQuick.LuckyDraw 1.0\nHxEndMessageInterface {}\n", QUrl());
    // Has to exist before the message is published, since it is what receives the winners. The end
    // page is created only afterwards and still shows them.
    QScopedPointer<QObject> listener(listening.create());
    QVERIFY(listener);
    m_server.publish("live/lottery_end",
                     Json {{"winners",
                            QJsonArray {Json {{"nickname", "a"}}, Json {{"nickname", "b"}},
                                        Json {{"nickname", "c"}}, Json {{"nickname", name}}}}});
    QVERIFY(roomIsHeard());
    QQmlComponent ending(m_engine.data(), QUrl("qrc:/HxQuick/LuckyDraw/1.0/qml/HxEnd.qml"));
    QScopedPointer<QObject> end(ending.create());
    QVERIFY2(end, qPrintable(ending.errorString()));
    // Sets the visual parent only, which puts the page into a window; the scoped pointer still
    // owns it and deletes it before cleanup() deletes the window.
    qobject_cast<QQuickItem *>(end.data())->setParentItem(m_window->contentItem());
    QObject *grid = hxtest::findIn(end.data(), "winnerGrid");
    QTRY_COMPARE(gridNames(grid).size(), 4);
    QObject *cell = hxtest::findIn(grid, "name_3");
    QObject *text = hxtest::findIn(cell, "nameText");
    // The markup has to come through character for character, tags included.
    QCOMPARE(text->property("text").toString(), name);
    QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));

    // The tip stays inside the grid, above the name.
    QVERIFY(QMetaObject::invokeMethod(grid, "showTip", Q_ARG(QVariant, QVariant::fromValue(cell)),
                                      Q_ARG(QVariant, name), Q_ARG(QVariant, 60)));
    QObject *tip = hxtest::findIn(end.data(), "nameTip");
    QVERIFY(tip);
    QTRY_VERIFY(tip->property("opened").toBool());
    const qreal tipX = tip->property("x").toReal();
    const qreal tipWidth = tip->property("width").toReal();
    QVERIFY(tipX >= 0);
    // The tip keeps 5 pixels from the grid's right edge, with half a pixel allowed for rounding.
    // In a grid 300 wide, a tip 100 wide may start at 195.5 at most.
    QVERIFY2(tipX <= grid->property("width").toReal() - tipWidth - 5 + 0.5,
             qPrintable(QString::number(tipX)));
    // The tip's lower edge meets the cell's upper edge.
    QCOMPARE(tip->property("y").toReal(),
             cell->property("y").toReal() - tip->property("implicitHeight").toReal());
    QCOMPARE(tip->property("contentString").toString(), name);
}

QTEST_MAIN(tst_HxLuckyDrawWindow)
#include "tst_hxluckydrawwindow.moc"
