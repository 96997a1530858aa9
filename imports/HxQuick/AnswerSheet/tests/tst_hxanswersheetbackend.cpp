// The answer sheet's back-end against the classroom server peer: the request
// bodies the server receives, the replies and messages it sends back, and
// what the kernel shows of the answers.
#include "hxanswersheettest.h"

#include <hxaddanswermessageinterface.h>
#include <hxaddquestionmessageinterface.h>
#include <hxanswerdatahandler.h>
#include <hxanswerkernel.h>
#include <hxendquestionmessageinterface.h>
#include <hxhttphandler.h>

#include <QJsonArray>
#include <QSignalSpy>
#include <QTranslator>

using Json = QJsonObject;

// One server and one MQTT connection serve all the tests, while handlers, kernels and listeners
// are created inside each test. An answer can thus only reach the objects of the test that is
// running, provided that test waits until its messages have been handled.
class tst_HxAnswerSheetBackend : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void questionBody_data();
    void questionBody();
    void endBody();
    void questionReply_data();
    void questionReply();
    void failureAfterRetries();
    void announcingReplyEmitsNothing();
    void handlerGoneBeforeReply();

    void questionMessages_data();
    void questionMessages();
    void endMessages_data();
    void endMessages();
    void answerStatistics();
    void badAnswersDoNotCrash();
    void strayAnswerOfAnotherQuestion();
    void stopAddFreezes();
    void clearWithoutSignals();
    void kernelPointer();
    void brokerRestartMidQuestion();

private:
    void publishAndSettle(const QList<Json> &answers);

    HxTestClassroomServer m_server;
    QTranslator m_translator;
};

void tst_HxAnswerSheetBackend::initTestCase()
{
    // Has to come first: the tests below create handlers and listeners that use the web and MQTT
    // services configured here.
    QVERIFY2(hxtest::setUpClassroom(m_server), qPrintable(m_server.errorString()));
    // The server receives the texts of the teacher's language.
    QVERIFY(m_translator.load(":/translations/HxAnswerSheet_zh.qm"));
    QCoreApplication::installTranslator(&m_translator);
    // Connecting to the broker is asynchronous, so a message published too early could be lost.
    // Hearing the probe once shows that the connection and the subscription both work before the
    // first test relies on them.
    QVERIFY(hxtest::roomIsHeard(m_server));
}

void tst_HxAnswerSheetBackend::init()
{
    // Runs before each test function and before each data row, so that request counts such as
    // "exactly 1" or "6 attempts" start from zero. The replies are set by the tests themselves.
    m_server.http().clearRequests();
}

void tst_HxAnswerSheetBackend::questionBody_data()
{
    QTest::addColumn<QStringList>("optionList");
    QTest::addColumn<int>("optionCount");
    QTest::addColumn<bool>("rightAnswer");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("answerList");
    QTest::addColumn<QStringList>("rightKey");
    // One slot per option: the letter marks a right option, "0" a wrong one. With a count of 4
    // only the first four slots matter, which gives the right key B, D; two right options make
    // type 2, a single one type 1.
    const QStringList eight = {"0", "B", "0", "D", "0", "0", "0", "0"};
    QTest::newRow("two right of four")
        << eight << 4 << false << 2 << QStringList {"A", "B", "C", "D"} << QStringList {"B", "D"};
    QTest::newRow("one right of six") << QStringList {"0", "0", "C", "0", "0", "0", "0", "0"} << 6 << false
                                      << 1 << QStringList {"A", "B", "C", "D", "E", "F"} << QStringList {"C"};
    // A count of 0 means a true-false question, type 3. The marks for B and D in the option list
    // are then ignored, and the right key comes from rightAnswer alone.
    QTest::newRow("true-false yes") << eight << 0 << true << 3 << QStringList {"是", "否"}
                                    << QStringList {"是"};
    QTest::newRow("true-false no") << eight << 0 << false << 3 << QStringList {"是", "否"}
                                   << QStringList {"否"};
    // Only zero selects true-false: a count of -2 is expected to stay type 1 with no options and
    // no right key.
    QTest::newRow("negative count") << eight << -2 << false << 1 << QStringList() << QStringList();
    // A list shorter than the count: the missing options are wrong ones.
    QTest::newRow("short list") << QStringList {"A", "0"} << 4 << false << 1
                                << QStringList {"A", "B", "C", "D"} << QStringList {"A"};
}

void tst_HxAnswerSheetBackend::questionBody()
{
    QFETCH(QStringList, optionList);
    QFETCH(int, optionCount);
    QFETCH(bool, rightAnswer);
    QFETCH(int, type);
    QFETCH(QStringList, answerList);
    QFETCH(QStringList, rightKey);
    m_server.answer("POST", "api/v1/topic_add", QJsonObject());
    HxHttpHandler handler;
    handler.setOptionList(optionList);
    handler.setOptionCount(optionCount);
    handler.setRightAnswer(rightAnswer);
    handler.setLimitMinute(2);
    handler.setLimitSecond(30);
    handler.setIsLimited(true);
    // The spies start after the setters, so they see only what addQuestion() itself emits.
    QSignalSpy typeChanged(&handler, &HxHttpHandler::questionTypeChanged);
    QSignalSpy failed(&handler, &HxHttpHandler::failed);
    handler.addQuestion();
    QTRY_COMPARE(m_server.bodies("POST", "api/v1/topic_add").size(), 1);
    const Json body = m_server.bodies("POST", "api/v1/topic_add").first();

    // QJsonObject returns its keys sorted, hence the alphabetical list. Comparing the whole list
    // also catches a field too many.
    QCOMPARE(body.keys(),
             (QStringList {"answer_list", "limit_i", "limit_s", "limited", "right_key", "type"}));
    // The types matter as well as the values: isDouble() is false for true and for "2", so
    // "limited" has to be sent as the number 1 although the property is a bool.
    for (const char *number : {"type", "limit_i", "limit_s", "limited"})
        QVERIFY2(body.value(number).isDouble(), number);
    QCOMPARE(body.value("type").toInt(), type);
    QCOMPARE(body.value("limit_i").toInt(), 2);
    QCOMPARE(body.value("limit_s").toInt(), 30);
    QCOMPARE(body.value("limited").toInt(), 1);
    QCOMPARE(body.value("answer_list").toVariant().toStringList(), answerList);
    QCOMPARE(body.value("right_key").toVariant().toStringList(), rightKey);
    QCOMPARE(handler.questionType(), type);
    QCOMPARE(typeChanged.count(), 0);
    // The request is seen by the server before its reply reaches the handler. The short wait lets
    // a wrongly emitted failed() arrive before it is counted.
    QTest::qWait(50);
    QCOMPARE(failed.count(), 0);
}

void tst_HxAnswerSheetBackend::endBody()
{
    m_server.answer("POST", "api/v1/topic_end", QJsonObject());
    HxHttpHandler handler;
    handler.endQuestion(41, 2);
    QTRY_COMPARE(m_server.bodies("POST", "api/v1/topic_end").size(), 1);
    const Json body = m_server.bodies("POST", "api/v1/topic_end").first();
    // Comparing the whole object makes an additional or renamed field fail too.
    QCOMPARE(body, (Json {{"topic_id", 41}, {"is_end", 2}}));
    QVERIFY(body.value("topic_id").isDouble() && body.value("is_end").isDouble());
}

void tst_HxAnswerSheetBackend::questionReply_data()
{
    QTest::addColumn<QJsonValue>("data");
    QTest::addColumn<QVariantList>("expected"); // empty: no signal at all

    // No topic is reported as question 0, already ended, so a receiver gets a definite "nothing is
    // open" instead of silence.
    QTest::newRow("empty object") << QJsonValue(Json()) << QVariantList {0, 1};
    QTest::newRow("open question") << QJsonValue(Json {{"topic", Json {{"topic_id", 17}, {"is_end", 0}}}})
                                   << QVariantList {17, 0};
    QTest::newRow("ended question") << QJsonValue(Json {{"topic", Json {{"topic_id", 17}, {"is_end", 1}}}})
                                    << QVariantList {17, 1};
    // A missing is_end reads as 0, so the question counts as still open.
    QTest::newRow("topic without is_end")
        << QJsonValue(Json {{"topic", Json {{"topic_id", 3}}}}) << QVariantList {3, 0};
    // A topic of the wrong type is treated like a missing one and gives 0, 1 again, not the 17 in
    // the text.
    QTest::newRow("topic not an object") << QJsonValue(Json {{"topic", "17"}}) << QVariantList {0, 1};
    // Data that is not an object gives neither getQuestionSuccessed() nor failed().
    QTest::newRow("array data") << QJsonValue(QJsonArray {1, 2}) << QVariantList();
}

void tst_HxAnswerSheetBackend::questionReply()
{
    QFETCH(QJsonValue, data);
    QFETCH(QVariantList, expected);
    m_server.answer("GET", "api/v1/topic", data);
    HxHttpHandler handler;
    QSignalSpy succeeded(&handler, &HxHttpHandler::getQuestionSuccessed);
    QSignalSpy failed(&handler, &HxHttpHandler::failed);
    handler.getQuestion();
    QVERIFY(m_server.http().waitForRequests(1));
    // A signal that must not come cannot be waited for, so this branch allows a fixed 300 ms. The
    // other branch goes on as soon as the signal arrives, and compares its two arguments, the
    // question ID and is_end, with the expected list.
    if (expected.isEmpty()) {
        QTest::qWait(300);
        QCOMPARE(succeeded.count(), 0);
    } else {
        QTRY_COMPARE(succeeded.count(), 1);
        QCOMPARE(succeeded.first(), expected);
    }
    QCOMPARE(failed.count(), 0);
    QVERIFY(m_server.http().lastRequest().body.isEmpty());
}

void tst_HxAnswerSheetBackend::failureAfterRetries()
{
    // Two kinds of failure: a bare HTTP 500 for the GET, and an envelope carrying 500 and "busy"
    // for the POST. Both have to end in failed().
    m_server.answer("GET", "api/v1/topic", HxTestHttpResponse(500));
    m_server.answer("POST", "api/v1/topic_end", m_server.envelope(Json(), 500, "busy"));
    HxHttpHandler handler;
    QSignalSpy failed(&handler, &HxHttpHandler::failed);
    QSignalSpy succeeded(&handler, &HxHttpHandler::getQuestionSuccessed);
    handler.getQuestion();
    handler.endQuestion(5, 1);
    // failed() comes once per request after its last attempt, not once per attempt: twelve
    // requests in total, but two signals. The longer limit leaves room for all the retries.
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 2, 15000);
    // The core library's own attempts: one and five retries, each.
    QCOMPARE(m_server.http().requestCount("GET", "/api/v1/topic"), 6);
    QCOMPARE(m_server.http().requestCount("POST", "/api/v1/topic_end"), 6);
    QCOMPARE(succeeded.count(), 0);
}

void tst_HxAnswerSheetBackend::announcingReplyEmitsNothing()
{
    // A 200 of any shape to a start or end request: the outcome comes as a message.
    m_server.answer("POST", "api/v1/topic_add", QJsonArray {"unexpected"});
    HxHttpHandler handler;
    // A count of 0 makes this a true-false question, so no option list has to be set.
    handler.setOptionCount(0);
    QSignalSpy failed(&handler, &HxHttpHandler::failed);
    QSignalSpy succeeded(&handler, &HxHttpHandler::getQuestionSuccessed);
    handler.addQuestion();
    QVERIFY(m_server.http().waitForRequests(1));
    QTest::qWait(300);
    QCOMPARE(failed.count() + succeeded.count(), 0);
}

void tst_HxAnswerSheetBackend::handlerGoneBeforeReply()
{
    // The delay keeps the reply on its way while the handler is deleted.
    m_server.answer("GET", "api/v1/topic", m_server.envelope(Json()).withDelay(300));
    auto *handler = new HxHttpHandler;
    int heard = 0;
    connect(handler, &HxHttpHandler::getQuestionSuccessed, this, [&] { ++heard; });
    handler->getQuestion();
    // The server must have the request before the handler goes; otherwise the test might only show
    // that nothing was sent.
    QVERIFY(m_server.http().waitForRequests(1));
    delete handler;
    // Waits well past the 300 ms delay, so the late reply really arrives. It must neither emit the
    // signal nor touch the deleted handler.
    QTest::qWait(600);
    QCOMPARE(heard, 0);
}

void tst_HxAnswerSheetBackend::questionMessages_data()
{
    QTest::addColumn<Json>("data");
    QTest::addColumn<int>("questionID"); // -1: no signal
    QTest::newRow("topic") << Json {{"topic", Json {{"topic_id", 23}}}} << 23;
    // An ID beside the topic object instead of inside it is not accepted.
    QTest::newRow("no topic") << Json {{"topic_id", 23}} << -1;
    QTest::newRow("topic not an object") << Json {{"topic", 23}} << -1;
    QTest::newRow("topic without id") << Json {{"topic", Json {{"id", 23}}}} << -1;
}

void tst_HxAnswerSheetBackend::questionMessages()
{
    QFETCH(Json, data);
    QFETCH(int, questionID);
    HxAddQuestionMessageInterface listener;
    QSignalSpy spy(&listener, &HxAddQuestionMessageInterface::addQuestionSuccessed);
    QVERIFY(m_server.publish("live/topic_add", data));
    // The path differs only in case and must not match. If it did, ID 99 would add a signal and
    // break the counts of 0 and 1 below.
    QVERIFY(m_server.publish("live/topic_ADD", Json {{"topic", Json {{"topic_id", 99}}}}));
    QVERIFY(hxtest::roomIsHeard(m_server));
    if (questionID < 0) {
        QCOMPARE(spy.count(), 0);
    } else {
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toInt(), questionID);
    }
}

// Any end type given here other than 0 emits the signal once; 0 or a missing is_end means the
// question goes on.
void tst_HxAnswerSheetBackend::endMessages_data()
{
    QTest::addColumn<Json>("data");
    QTest::addColumn<int>("emitted");
    QTest::newRow("ended by teacher") << Json {{"is_end", 1}} << 1;
    QTest::newRow("ended by time") << Json {{"is_end", 2}} << 1;
    QTest::newRow("still open") << Json {{"is_end", 0}} << 0;
    QTest::newRow("no is_end") << Json {{"topic_id", 4}} << 0;
}

void tst_HxAnswerSheetBackend::endMessages()
{
    QFETCH(Json, data);
    QFETCH(int, emitted);
    HxEndQuestionMessageInterface listener;
    QSignalSpy spy(&listener, &HxEndQuestionMessageInterface::endQuestionSuccessed);
    QVERIFY(m_server.publish("live/topic_end", data));
    QVERIFY(hxtest::roomIsHeard(m_server));
    QCOMPARE(spy.count(), emitted);
}

// Returns once the listeners have handled the answers, so the caller can check at once. A failed
// QVERIFY in here marks the test as failed but leaves only this function.
void tst_HxAnswerSheetBackend::publishAndSettle(const QList<Json> &answers)
{
    for (const Json &answer : answers)
        QVERIFY(m_server.publish("live/answer_add", answer));
    QVERIFY(hxtest::roomIsHeard(m_server));
}

// Builds the data of a "live/answer_add" message. The order of the options is kept and matters: A,
// C and C, A are counted as different combinations.
static Json answer(int topic, const QString &uuid, const QString &name, int useTime,
                   const QJsonArray &options)
{
    return Json {
        {"topic_id", topic}, {"uuid", uuid}, {"nickname", name}, {"use_time", useTime}, {"answer", options}};
}

void tst_HxAnswerSheetBackend::answerStatistics()
{
    // Nothing here connects the two objects: a new kernel makes itself HxAnswerKernel::current(),
    // and the listener's answers show up there. The kernel must therefore exist before the answers
    // come.
    HxAnswerKernel kernel;
    HxAddAnswerMessageInterface listener;
    QSignalSpy statisticsChanged(&kernel, &HxAnswerKernel::statisticsChanged);
    publishAndSettle({answer(8, "u1", "Ann", 12, {"A", "C"}), answer(8, "u2", "Bo", 5, {"C"}),
                      answer(8, "u3", "Cy", 30, {}), answer(8, "u4", "Di", 7, {"C", "A"})});

    // Each option counts on its own, and an answer with several options also counts under its
    // joined text. Ann and Di give A 2; with Bo, C gets 3; AC and CA get 1 each. Bo's single C is
    // not counted a second time as a combination.
    const QVariantMap expected {{"A", 2}, {"C", 3}, {"AC", 1}, {"CA", 1}};
    QCOMPARE(kernel.statistics(), expected);
    QCOMPARE(kernel.answeredCount(), 4);
    // The empty answer changed nothing in the statistics: no signal for it.
    QCOMPARE(statisticsChanged.count(), 3);
    HxListModel<HxAnswerData> *list = kernel.answerDataHandler()->list();
    QCOMPARE(list->size(), 4);
    QCOMPARE(list->at(0)->answer(), QStringLiteral("AC"));
    QCOMPARE(list->at(0)->userName(), QStringLiteral("Ann"));
    QCOMPARE(list->at(0)->userID(), QStringLiteral("u1"));
    QCOMPARE(list->at(0)->useTime(), 12);
    QCOMPARE(list->at(0)->questionID(), 8);
    QCOMPARE(list->at(2)->answer(), QString());
    QCOMPARE(list->at(3)->answer(), QStringLiteral("CA"));
    // The items belong to the data handler, so a test must not delete them.
    QCOMPARE(list->at(0)->parent(), kernel.answerDataHandler());
}

void tst_HxAnswerSheetBackend::badAnswersDoNotCrash()
{
    HxAnswerKernel kernel;
    HxAddAnswerMessageInterface listener;
    // The third message holds three entries, read as "", "" and "B". That counts "" twice and "B"
    // once, and the joined text "B" raises "B" to 2.
    publishAndSettle(
        {Json(), Json {{"answer", "A"}}, Json {{"answer", QJsonArray {1, Json {{"x", 1}}, "B"}}},
         Json {{"uuid", Json {{"nested", true}}}, {"use_time", "slow"}, {"nickname", QJsonArray {"x"}}}});
    // Text that is not JSON has no path and is dropped uncounted, so the total is 4 objects plus
    // the 2 raw messages below.
    QVERIFY(m_server.publishRaw("not json at all"));
    QVERIFY(m_server.publishRaw(R"({"path":"live/answer_add","data":[1,2]})"));
    QVERIFY(m_server.publishRaw(R"({"path":"live/answer_add","data":"text"})"));
    QVERIFY(hxtest::roomIsHeard(m_server));

    // Non-string options count under the empty text, and the three texts
    // join to "B" again; a non-array answer adds nothing.
    QCOMPARE(kernel.statistics(), (QVariantMap {{"", 2}, {"B", 2}}));
    // Every message of the path counts, also the two with non-object data.
    QCOMPARE(kernel.answeredCount(), 6);
    QCOMPARE(kernel.answerDataHandler()->list()->size(), 6);
    // Index 3 is the message with wrong field types: "slow" reads as 0 and the array given as
    // nickname as an empty name.
    QCOMPARE(kernel.answerDataHandler()->list()->at(3)->useTime(), 0);
    QCOMPARE(kernel.answerDataHandler()->list()->at(3)->userName(), QString());
}

void tst_HxAnswerSheetBackend::strayAnswerOfAnotherQuestion()
{
    HxAnswerKernel kernel;
    HxAddAnswerMessageInterface listener;
    // Once an ID is set, answers to other questions are dropped; until then, as in the other
    // tests, any topic_id is taken. An answer without topic_id still counts, so Ann and u2 give A
    // 2 while the late B is left out.
    listener.setQuestionID(12);
    publishAndSettle({answer(11, "late", "Late", 80, {"B"}), answer(12, "u1", "Ann", 4, {"A"}),
                      Json {{"uuid", "u2"}, {"answer", QJsonArray {"A"}}}});
    QCOMPARE(kernel.statistics(), (QVariantMap {{"A", 2}}));
    QCOMPARE(kernel.answeredCount(), 2);
    QCOMPARE(kernel.answerDataHandler()->list()->size(), 2);
}

void tst_HxAnswerSheetBackend::stopAddFreezes()
{
    HxAnswerKernel kernel;
    HxAddAnswerMessageInterface listener;
    publishAndSettle({answer(3, "u1", "Ann", 4, {"A"})});
    // What has been counted stays; only later answers are ignored.
    listener.stopAdd();
    QSignalSpy counted(&kernel, &HxAnswerKernel::answeredCountChanged);
    publishAndSettle({answer(3, "u2", "Bo", 6, {"B"})});
    QCOMPARE(counted.count(), 0);
    QCOMPARE(kernel.statistics(), (QVariantMap {{"A", 1}}));
    QCOMPARE(kernel.answerDataHandler()->list()->size(), 1);
}

void tst_HxAnswerSheetBackend::clearWithoutSignals()
{
    HxAnswerKernel kernel;
    HxAddAnswerMessageInterface listener;
    kernel.setTotalCount(30);
    publishAndSettle({answer(3, "u1", "Ann", 4, {"A"})});
    // The QPointer turns null when the item is destroyed. It is checked at the end without running
    // the event loop, so clear() has to delete the items directly and not through deleteLater().
    QPointer<HxAnswerData> item = kernel.answerDataHandler()->list()->at(0);
    QSignalSpy statistics(&kernel, &HxAnswerKernel::statisticsChanged);
    QSignalSpy total(&kernel, &HxAnswerKernel::totalCountChanged);
    QSignalSpy answered(&kernel, &HxAnswerKernel::answeredCountChanged);
    // The model does announce its reset, once, so views drop their rows, while the kernel's own
    // properties change silently. Code that shows those has to read them again after clear().
    QSignalSpy reset(kernel.answerDataHandler()->answerDatas(), &QAbstractItemModel::modelReset);
    kernel.clear();
    QCOMPARE(statistics.count() + total.count() + answered.count(), 0);
    QCOMPARE(reset.count(), 1);
    QVERIFY(kernel.statistics().isEmpty());
    QCOMPARE(kernel.totalCount(), 0);
    QCOMPARE(kernel.answeredCount(), 0);
    QCOMPARE(kernel.answerDataHandler()->answerDatas()->rowCount(), 0);
    QVERIFY(!item);
}

void tst_HxAnswerSheetBackend::kernelPointer()
{
    // Created on the heap because the order of deletion is the point: deleting the older kernel
    // must leave the pointer to the newer one alone, and deleting the current one must set it to
    // null.
    auto *first = new HxAnswerKernel;
    auto *second = new HxAnswerKernel;
    QCOMPARE(HxAnswerKernel::current(), second);
    delete first;
    QCOMPARE(HxAnswerKernel::current(), second);
    delete second;
    QCOMPARE(HxAnswerKernel::current(), nullptr);
    // No kernel: an answer is counted by the listener and shown nowhere.
    HxAddAnswerMessageInterface listener;
    publishAndSettle({answer(3, "u1", "Ann", 4, {"A"})});
}

void tst_HxAnswerSheetBackend::brokerRestartMidQuestion()
{
    HxAnswerKernel kernel;
    HxAddAnswerMessageInterface listener;
    publishAndSettle({answer(5, "u1", "Ann", 4, {"A"})});
    QVERIFY(m_server.restartBroker());
    // Being connected does not prove that the room's subscription is back. The probe does, and the
    // test never subscribes again itself, so the client has to restore it.
    QTRY_VERIFY_WITH_TIMEOUT(HxMqttService::instance()->isConnectedToHost(), 20000);
    QVERIFY(hxtest::roomIsHeard(m_server, 20000));
    publishAndSettle({answer(5, "u2", "Bo", 9, {"B"})});
    // The kernel lives through the restart, so Ann's answer from before it and Bo's from after it
    // add up to 2.
    QCOMPARE(kernel.answeredCount(), 2);
    QCOMPARE(kernel.statistics(), (QVariantMap {{"A", 1}, {"B", 1}}));
}

// Creates only a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(tst_HxAnswerSheetBackend)
#include "tst_hxanswersheetbackend.moc"
