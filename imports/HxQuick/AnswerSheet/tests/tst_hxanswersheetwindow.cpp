// The answer sheet window driven end to end against the classroom server
// peer: an open older question is ended first, the new one is posted and
// runs, answers published to the room show as counts and percentages, the
// end freezes them, and the detail table lists who answered what.
#include "hxanswersheetwindowtest.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QTranslator>

using Json = QJsonObject;

// The server and the translator live for the whole run, while init and cleanup give each test its
// own engine and window. State the tests leave on the server, such as recorded requests and a
// replaced answer, is set back in init.
class tst_HxAnswerSheetWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void choiceQuestionEndToEnd();
    void limitedQuestionEndsItself();
    void composingGrowsTheWindow();
    void failedQueryShowsFailureView();
    void peerTextIsPlain();

private:
    QQuickWindow *openWindow();
    QObject *find(const char *name) const;
    QString textOf(QObject *lineParent, const char *line, const char *child) const;
    void press(const char *button);
    void startChoice(const QList<int> &marked);

    HxTestClassroomServer m_server;
    QTranslator m_translator;
    // Declared before m_window, so the window is destroyed first even if cleanup has not run:
    // members go in reverse order.
    QScopedPointer<QQmlEngine> m_engine;
    QScopedPointer<QQuickWindow> m_window;
    // The id the server gives the next question. Nothing counts it up, so a test that checks ids
    // sets it before starting its question.
    int m_nextTopic = 100;
};

void tst_HxAnswerSheetWindow::initTestCase()
{
    QVERIFY2(hxtest::setUpClassroom(m_server), qPrintable(m_server.errorString()));
    // The expected texts in the tests are the Chinese ones, so the catalogue has to be installed
    // before a window is made.
    QVERIFY(m_translator.load(":/translations/HxAnswerSheet_zh.qm"));
    QCoreApplication::installTranslator(&m_translator);
    // The server as it behaves: each start and end is confirmed in the room.
    m_server.answerThenPublish("POST", "api/v1/topic_end", "live/topic_end", [](const Json &body) {
        // The room message echoes the is_end of the request, so it is 1 when the question was
        // ended by hand and 2 when its time ran out.
        return Json {{"is_end", body.value("is_end")}};
    });
    // The member is read when the request arrives, not when the handler is set, so each test can
    // choose its own id.
    m_server.answerThenPublish("POST", "api/v1/topic_add", "live/topic_add", [this](const Json &) {
        return Json {{"topic", Json {{"topic_id", m_nextTopic}}}};
    });
    QVERIFY(hxtest::roomIsHeard(m_server));
}

void tst_HxAnswerSheetWindow::init()
{
    // The tests count posted bodies and take the first or the last, so requests of an earlier test
    // must not remain.
    m_server.http().clearRequests();
    // By default no question is open. This is set again for each test because some tests replace
    // the answer with an open question or a failure.
    m_server.answer("GET", "api/v1/topic", Json {{"topic", Json {{"topic_id", 0}, {"is_end", 1}}}});
    m_engine.reset(new QQmlEngine);
    m_engine->addImportPath(qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/imports"));
}

void tst_HxAnswerSheetWindow::cleanup()
{
    // Objects made by an engine must be gone before the engine itself, so this order matters.
    m_window.reset();
    m_engine.reset();
}

QQuickWindow *tst_HxAnswerSheetWindow::openWindow()
{
    QQmlComponent component(m_engine.data());
    // The total of 3 is the second number in "3/3人已作答".
    component.setData("import HxQuick.AnswerSheet 1.0\nHxAnswerSheet { totalCount: 3 }\n", QUrl());
    if (!component.isReady()) {
        qWarning() << component.errors();
        return nullptr;
    }
    // The cast gives null when the root object is not a window, and the caller's QVERIFY then
    // fails. The test keeps ownership; callers only borrow the pointer.
    m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
    if (m_window)
        m_window->show();
    return m_window.data();
}

QObject *tst_HxAnswerSheetWindow::find(const char *name) const
{
    return m_window ? hxtest::findIn(m_window->contentItem(), QString::fromLatin1(name)) : nullptr;
}

QString tst_HxAnswerSheetWindow::textOf(QObject *lineParent, const char *line, const char *child) const
{
    // The search goes by row first, because every row has children of the same names, such as
    // "count". A missing row or child gives a text that no expected value matches, so the
    // comparison fails with a readable message instead of a null access.
    QObject *row = lineParent ? hxtest::findIn(lineParent, QString::fromUtf8(line)) : nullptr;
    QObject *text = row ? hxtest::findIn(row, QString::fromLatin1(child)) : nullptr;
    return text ? text->property("text").toString() : QStringLiteral("<missing>");
}

void tst_HxAnswerSheetWindow::press(const char *button)
{
    QObject *object = find(button);
    QVERIFY2(object, button);
    // Emitting the signal directly works on a disabled button too, so the state a user would be
    // stopped by is checked first. A failed check returns from this helper only: the calling test
    // runs on, already marked as failed.
    QVERIFY2(object->property("enabled").toBool(), button);
    QVERIFY(QMetaObject::invokeMethod(object, "clicked"));
}

void tst_HxAnswerSheetWindow::startChoice(const QList<int> &marked)
{
    QObject *page = find("choicePage");
    QVERIFY(page);
    // Indexes count from zero, so {1, 3} marks B and D. The arguments go as QVariant because that
    // is how a QML function takes untyped parameters.
    for (int index : marked)
        QVERIFY(QMetaObject::invokeMethod(page, "setMarked", Q_ARG(QVariant, index), Q_ARG(QVariant, true)));
    QObject *start = nullptr;
    // The search starts at the choice page, since the judge page has a button of the same name.
    start = hxtest::findIn(page, "startButton");
    QVERIFY(start && start->property("enabled").toBool());
    QVERIFY(QMetaObject::invokeMethod(start, "clicked"));
}

void tst_HxAnswerSheetWindow::choiceQuestionEndToEnd()
{
    m_nextTopic = 8;
    // Question 7 is still open here, so starting question 8 has to end 7 first.
    m_server.answer("GET", "api/v1/topic", Json {{"topic", Json {{"topic_id", 7}, {"is_end", 0}}}});
    QVERIFY(openWindow());
    QObject *buttons = find("windowButtonBox");
    QVERIFY(buttons && buttons->property("closeButtonVisible").toBool());
    startChoice({1, 3});

    QObject *running = find("runningPage");
    // The item stays null until the question runs, so this waits for the whole chain: the query,
    // the end of 7, the post of 8 and their messages in the room.
    QTRY_VERIFY(running && running->property("item").value<QObject *>());
    const QList<Json> ends = m_server.bodies("POST", "api/v1/topic_end");
    QCOMPARE(ends.size(), 1);
    QCOMPARE(ends.first(), (Json {{"topic_id", 7}, {"is_end", 1}}));
    // value(0) gives an empty object when nothing was posted, so the checks below fail instead of
    // reading past the list.
    const Json added = m_server.bodies("POST", "api/v1/topic_add").value(0);
    QCOMPARE(added.value("type").toInt(), 2);
    QCOMPARE(added.value("right_key").toVariant().toStringList(), (QStringList {"B", "D"}));
    QVERIFY(!find("composer")->property("item").value<QObject *>());
    // The window offers no close button while a question runs; it comes back once the question is
    // ended.
    QVERIFY(!buttons->property("closeButtonVisible").toBool());

    auto *page = running->property("item").value<QObject *>();
    // Unlimited: the button counts up from 00:00.
    QTRY_COMPARE(hxtest::findIn(page, "finishButton")->property("text").toString(),
                 QString::fromUtf8("结束答题（00:01）"));
    m_server.publish("live/answer_add",
                     Json {{"topic_id", 8},
                           {"uuid", "u1"},
                           {"nickname", "Ann"},
                           {"use_time", 20},
                           {"answer", QJsonArray {"B", "D"}}});
    m_server.publish("live/answer_add",
                     Json {{"topic_id", 8},
                           {"uuid", "u2"},
                           {"nickname", "Bo"},
                           {"use_time", 5},
                           {"answer", QJsonArray {"A"}}});
    m_server.publish("live/answer_add",
                     Json {{"topic_id", 8},
                           {"uuid", "u3"},
                           {"nickname", "Cy"},
                           {"use_time", 9},
                           {"answer", QJsonArray {"B"}}});
    // A late answer to the question ended before: not counted.
    m_server.publish("live/answer_add",
                     Json {{"topic_id", 7},
                           {"uuid", "u4"},
                           {"nickname", "Late"},
                           {"use_time", 1},
                           {"answer", QJsonArray {"C"}}});
    // The comparisons below do not retry, so the answers published above must have been handled by
    // the time this returns.
    QVERIFY(hxtest::roomIsHeard(m_server));

    QCOMPARE(hxtest::findIn(page, "answeredText")->property("text").toString(),
             QString::fromUtf8("3/3人已作答"));
    // The row for the right answer counts only those who gave exactly B and D, which is Ann alone:
    // 1 of 3, shown as 33%.
    QCOMPARE(textOf(page, "line_BD", "count"), QString::fromUtf8("1人"));
    QCOMPARE(textOf(page, "line_BD", "percent"), QString::fromUtf8("（33%）"));
    // The row for a single option counts everyone who marked it, alone or with others: Ann with B
    // and D, Cy with B. That is 2 of 3, 66.7 rounded to 67%.
    QCOMPARE(textOf(page, "line_B", "count"), QString::fromUtf8("2人"));
    QCOMPARE(textOf(page, "line_B", "percent"), QString::fromUtf8("（67%）"));
    QCOMPARE(textOf(page, "line_C", "count"), QString::fromUtf8("0人"));
    QCOMPARE(textOf(page, "line_C", "percent"), QString::fromUtf8("（0%）"));
    QObject *bar = hxtest::findIn(hxtest::findIn(page, "line_B"), "bar");
    // The bar takes the same share of its parent: with 2 of 3 answers, a parent 300 wide would
    // hold a bar of 200.
    QTRY_COMPARE(bar->property("width").toReal(),
                 qobject_cast<QQuickItem *>(bar)->parentItem()->width() * 2 / 3);

    press("finishButton");
    // Checked without a retry: the close button returns with the click itself, while the page
    // change below may take a moment.
    QVERIFY(buttons->property("closeButtonVisible").toBool());
    QObject *results = find("results");
    QTRY_COMPARE(results->property("currentIndex").toInt(), 1);
    // The list still holds the end of question 7 from the start of the test, so the end of 8 is
    // the last entry.
    QCOMPARE(m_server.bodies("POST", "api/v1/topic_end").last(), (Json {{"topic_id", 8}, {"is_end", 1}}));
    // Frozen: an answer after the end changes nothing.
    m_server.publish("live/answer_add", Json {{"topic_id", 8}, {"uuid", "u5"}, {"answer", QJsonArray {"A"}}});
    QVERIFY(hxtest::roomIsHeard(m_server));
    auto *finished = find("finishedPage")->property("item").value<QObject *>();
    QCOMPARE(hxtest::findIn(finished, "answeredText")->property("text").toString(),
             QString::fromUtf8("3/3人已作答"));
    // Only an option somebody marked leads to details: B has two answers, C has none.
    QVERIFY(hxtest::findIn(hxtest::findIn(finished, "line_B"), "detailLink")->property("visible").toBool());
    QVERIFY(!hxtest::findIn(hxtest::findIn(finished, "line_C"), "detailLink")->property("visible").toBool());

    QVERIFY(QMetaObject::invokeMethod(finished, "signalDetail", Q_ARG(QVariant, QStringLiteral("B"))));
    QTRY_COMPARE(results->property("currentIndex").toInt(), 2);
    auto *proxy = qobject_cast<QAbstractItemModel *>(find("answerProxy"));
    QVERIFY(proxy);
    // The table is filtered to the chosen option, so Ann and Cy remain and Bo, who answered A,
    // drops out.
    QTRY_COMPARE(proxy->rowCount(), 2);
    // The role is given by number and yields the answer object of the row. If the model's roles
    // are renumbered, this has to follow.
    const auto nameAt = [&](int row) {
        return proxy->data(proxy->index(row, 0), Qt::UserRole + 2)
            .value<QObject *>()
            ->property("userName")
            .toString();
    };
    // Sorted by use time: Cy (9 s) before Ann (20 s).
    QCOMPARE(nameAt(0), QStringLiteral("Cy"));
    QCOMPARE(nameAt(1), QStringLiteral("Ann"));
    QVERIFY(find("tab_B"));

    // Closing the window empties the engine's kernel.
    QQmlComponent probe(m_engine.data());
    // The kernel is one per engine, so the probe must use the window's engine to reach the same
    // object.
    probe.setData("import QtQml 2.12\nimport HxQuick.AnswerSheet 1.0\nQtObject { property var kernel: "
                  "HxAnswerKernel }\n",
                  QUrl());
    QScopedPointer<QObject> holder(probe.create());
    auto *kernel = holder->property("kernel").value<QObject *>();
    // Checked before closing as well, so the zero below can only come from the close.
    QCOMPARE(kernel->property("answeredCount").toInt(), 3);
    // Closing hides the window but does not delete it, so the proxy and find can still be used
    // below.
    m_window->close();
    QCOMPARE(kernel->property("answeredCount").toInt(), 0);
    QVERIFY(kernel->property("statistics").toMap().isEmpty());
    QCOMPARE(proxy->rowCount(), 0);
    QVERIFY(!find("tab_C"));
}

void tst_HxAnswerSheetWindow::limitedQuestionEndsItself()
{
    m_nextTopic = 21;
    QVERIFY(openWindow());
    QObject *question = find("question");
    // The window opens on the choice kind; one step further selects the judge question.
    QVERIFY(QMetaObject::invokeMethod(find("kindBox"), "incrementCurrentIndex"));
    QTRY_VERIFY(!question->property("isChoice").toBool());
    QObject *judge = find("judgePage");
    // Index 1 is the second of the two judgements, posted below as "否".
    judge->setProperty("selected", 1);
    judge->setProperty("isLimited", true);
    judge->setProperty("limitSecond", 3);
    QObject *start = hxtest::findIn(judge, "startButton");
    QVERIFY(start && start->property("enabled").toBool());
    QVERIFY(QMetaObject::invokeMethod(start, "clicked"));
    QObject *running = find("runningPage");
    QTRY_VERIFY(running->property("item").value<QObject *>());
    const Json added = m_server.bodies("POST", "api/v1/topic_add").value(0);
    QCOMPARE(added.value("type").toInt(), 3);
    QCOMPARE(added.value("right_key").toVariant().toStringList(), (QStringList {QString::fromUtf8("否")}));
    QCOMPARE(added.value("limited").toInt(), 1);
    QCOMPARE(added.value("limit_s").toInt(), 3);
    // Nothing was open before, so no end was sent at the start, and the limit of 3 seconds has not
    // run out yet.
    QVERIFY(m_server.bodies("POST", "api/v1/topic_end").isEmpty());
    // The wait has to cover the 3 seconds of the limit and the round trip after it.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.bodies("POST", "api/v1/topic_end").size(), 1, 8000);
    // An end by time carries is_end 2, where the finish button sends 1.
    QCOMPARE(m_server.bodies("POST", "api/v1/topic_end").first(), (Json {{"topic_id", 21}, {"is_end", 2}}));
    QTRY_COMPARE(find("results")->property("currentIndex").toInt(), 1);
    QVERIFY(find("windowButtonBox")->property("closeButtonVisible").toBool());
}

void tst_HxAnswerSheetWindow::composingGrowsTheWindow()
{
    QQuickWindow *window = openWindow();
    QVERIFY(window);
    // All heights are compared with this one, so the test does not depend on the window's initial
    // size.
    const int start = window->height();
    QObject *add = find("addButton");
    QVERIFY(QMetaObject::invokeMethod(add, "signalToolButtonClicked"));
    // Compared without a retry: the window has to be resized within the click.
    QCOMPARE(window->height(), start + 54);
    QVERIFY(QMetaObject::invokeMethod(find("removeButton"), "signalToolButtonClicked"));
    QCOMPARE(window->height(), start);
    QObject *limit = hxtest::findIn(find("choicePage"), "limitButton");
    QVERIFY(QMetaObject::invokeMethod(limit, "clicked"));
    QCOMPARE(window->height(), start + 70);
    // The minimum moves along with the height, so the user cannot shrink the window over its
    // content.
    QCOMPARE(window->minimumHeight(), window->height());
    // A limit of 0:00 cannot start, even with a right answer marked.
    QObject *page = find("choicePage");
    QVERIFY(QMetaObject::invokeMethod(page, "setMarked", Q_ARG(QVariant, 0), Q_ARG(QVariant, true)));
    QVERIFY(!hxtest::findIn(page, "startButton")->property("enabled").toBool());
}

void tst_HxAnswerSheetWindow::failedQueryShowsFailureView()
{
    m_server.answer("GET", "api/v1/topic", HxTestHttpResponse(500));
    QVERIFY(openWindow());
    startChoice({0});
    QObject *loading = hxtest::findIn(find("question"), "loading");
    // The long wait is needed because the core library repeats a failing request several times
    // before it reports the failure.
    QTRY_VERIFY_WITH_TIMEOUT(loading->property("failureShown").toBool(), 15000);
    // The retry asks again; this time the server answers.
    m_nextTopic = 31;
    // A reply without a topic counts as no open question, so the start goes straight on to
    // posting.
    m_server.answer("GET", "api/v1/topic", Json());
    QVERIFY(QMetaObject::invokeMethod(hxtest::findIn(loading, "restartButton"), "clicked"));
    QTRY_VERIFY(find("runningPage")->property("item").value<QObject *>());
    // The failed attempt must not have posted anything, and the retry posts the question once,
    // with the mark made before the failure.
    QCOMPARE(m_server.bodies("POST", "api/v1/topic_add").size(), 1);
}

void tst_HxAnswerSheetWindow::peerTextIsPlain()
{
    m_nextTopic = 41;
    QVERIFY(openWindow());
    startChoice({0});
    QTRY_VERIFY(find("runningPage")->property("item").value<QObject *>());
    // Shown as rich text, this name would load an image and turn bold; as plain text its tags are
    // simply visible.
    const QString name = QStringLiteral("<img src=\"http://127.0.0.1:1/x.png\"><b>Eve</b>");
    m_server.publish("live/answer_add",
                     Json {{"topic_id", 41},
                           {"uuid", "u1"},
                           {"nickname", name},
                           {"use_time", 3},
                           {"answer", QJsonArray {"A"}}});
    QVERIFY(hxtest::roomIsHeard(m_server));
    press("finishButton");
    QTRY_COMPARE(find("results")->property("currentIndex").toInt(), 1);
    auto *finished = find("finishedPage")->property("item").value<QObject *>();
    QVERIFY(QMetaObject::invokeMethod(finished, "signalDetail", Q_ARG(QVariant, QStringLiteral("A"))));
    QTRY_COMPARE(find("results")->property("currentIndex").toInt(), 2);
    QQuickItem *shown = nullptr;
    // The macro evaluates the lambda anew on each try, because the table's items may appear only
    // after the page has changed.
    QTRY_VERIFY([&] {
        for (QObject *object : hxtest::descendants(m_window->contentItem())) {
            // Qt Quick's text class is private, so it is matched by its class name.
            if (object->inherits("QQuickText") && object->property("text").toString() == name)
                shown = qobject_cast<QQuickItem *>(object);
        }
        return shown != nullptr;
    }());
    // The text property holds the raw string in either case, so only the format tells how it is
    // drawn. The default format would detect the tags and render them.
    QCOMPARE(shown->property("textFormat").toInt(), int(Qt::PlainText));
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Made after the application and destroyed before it, so its server, engine and window never
    // outlive the application object.
    tst_HxAnswerSheetWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hxanswersheetwindow.moc"
