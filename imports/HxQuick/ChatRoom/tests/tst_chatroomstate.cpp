/*
 * Runs a chat kernel against a test broker and a test web API and checks the requests it sends and
 * what its lists, switches and signals show afterwards. The servers are set up once for the whole
 * run; init() drops the routes and recorded requests and makes a new kernel before each test
 * function and data row. A test first installs its routes, then calls a slot or publishes a
 * broadcast, and then waits or polls, since replies arrive through the event loop. servePages()
 * and pagesAsked() are the two ends of the paging tests: one supplies the pages, the other tells
 * which were fetched and in what order.
 */
#include "chatboardfixture.h"
#include "hxactivepusherinfo.h"
#include "hxannouncementlistviewdata.h"
#include "hxannouncementlistviewhandler.h"
#include "hxanswerlistviewdata.h"
#include "hxbanallmessageinterface.h"
#include "hxbanonemessageinterface.h"
#include "hxbanquestionmessageinterface.h"
#include "hxchatglobal.h"
#include "hxgetannouncementdata.h"
#include "hxgetbanalldata.h"
#include "hxgetbanquestiondata.h"
#include "hxgetbasetime.h"
#include "hxgetmemberlistdata.h"
#include "hxgetquestiondata.h"
#include "hxgetspeakintervaldata.h"
#include "hxoustmessageinterface.h"
#include "hxquestionanswerlistviewhandler.h"
#include "hxquestionlistviewdata.h"
#include "hxspeakintervalmessageinterface.h"
#include "hxstudentlistviewdata.h"
#include "hxstudentlistviewhandler.h"
#include "hxteacherlistviewdata.h"
#include "hxteacherlistviewhandler.h"
#include "hxtesthttprequest.h"
#include "hxtesthttpresponse.h"
#include <hxtestlogcapture.h>

#include <QGuiApplication>
#include <QMutex>
#include <QTranslator>

using Students = HxListModel<HxStudentListViewData>;
using Teachers = HxListModel<HxTeacherListViewData>;
using Questions = HxListModel<HxQuestionListViewData>;

namespace {

// The code travels inside the JSON body, separate from the HTTP status. envelope(QJsonObject(),
// 500) is thus a well-formed reply whose body reports a failure, and the kernel logs it as
// "failed: 500".
HxTestHttpResponse envelope(const QJsonValue &data, int code = 200)
{
    return HxTestHttpResponse::json(QJsonObject {{"code", code}, {"msg", "m"}, {"data", data}});
}

// The loaders decide from last_page whether to go on: page(1, 3, ...) announces two more pages.
// perPage is just reported and needn't match the number of records.
QJsonObject page(int current, int last, const QJsonArray &records, int perPage = 10)
{
    return QJsonObject {
        {"current_page", current}, {"last_page", last}, {"per_page", perPage}, {"data", records}};
}

// The uuid "s1" gives the nickname "Ns1". The role is a QJsonValue so that tests can pass null or
// a number. With enabled at 1 the member counts as ousted and gets no row.
QJsonObject member(const QString &uuid, const QJsonValue &role, int enabled = 0)
{
    return QJsonObject {{"nickname", "N" + uuid}, {"uuid", uuid},       {"id", 5},     {"system_type", "iOS"},
                        {"speaking_status", 0},   {"enabled", enabled}, {"role", role}};
}

} // namespace

// Moderation requests and broadcasts, and the loaders that fill the lists
// and switches from the web API: against the broker and the web API.
class tst_ChatRoomState : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(f.start()); }
    // Qt Test calls this before each data row too, so rows can't see one another's routes,
    // requests or list contents.
    void init()
    {
        f.m_web.clearRoutes();
        f.m_web.clearRequests();
        f.newKernel();
    }
    // Runs after the last test, so the kernel is gone before the fixture's own members are
    // destroyed.
    void cleanupTestCase() { f.kernel.reset(); }

    void moderationRequestsCarryOneKey_data();
    void moderationRequestsCarryOneKey();
    void failedModerationLogsOnce();
    void broadcastsApplyAsTabled();

    void pagesAreWalkedOneAtATime_data();
    void pagesAreWalkedOneAtATime();
    void memberRecordsFillTheLists();
    void questionsNumberOnAndKeepTheirAnswers();
    void reloadResetsQuestionCounts();
    void singleValuesAndTheServerClock();
    void memberListReloadsAtEveryConnection();
    void newerFullLoadSupersedesAnOlderWalk();
    void reconnectReloadRacesTheFirstLoad();
    void failedWalkRestartsAtPageOne();
    void badPagesDoNoHarm_data();
    void badPagesDoNoHarm();

private:
    // Answers "<path>?page=N" with pages[N - 1] (the last one repeats).
    void servePages(const QString &path, const QList<HxTestHttpResponse> &pages)
    {
        // The handler keeps its own copy of the pages, because callers pass temporary lists and
        // requests come in long after this returns.
        f.m_web.addHandler("GET", path, [pages](const HxTestHttpRequest &request) {
            const int n = request.query.queryItemValue("page").toInt();
            // Clamps the number: with three pages, page=5 gets the third. A request without a page
            // number reads as 0 and gets the first.
            return pages.value(qBound(1, n, pages.size()) - 1);
        });
    }
    // Lists the page numbers in the order the web API recorded them. Repeated requests for a page,
    // such as retries, appear again.
    QList<int> pagesAsked(const QString &path) const
    {
        QList<int> pages;
        for (const HxTestHttpRequest &request : f.m_web.requests("GET", path))
            pages << request.query.queryItemValue("page").toInt();
        return pages;
    }
    Students *students() const
    {
        // The handler hands out its list under another type. The cast is unchecked, so the alias
        // must name the row type this list really holds; the same goes for the casts below.
        return static_cast<Students *>(f.kernel->studentListViewHandler()->studentDatas());
    }
    static QStringList ids(Teachers *teachers)
    {
        QStringList list;
        for (int row = 0; row < teachers->size(); ++row)
            list << teachers->at(row)->userID();
        return list;
    }
    QStringList studentIds() const
    {
        QStringList list;
        for (int row = 0; row < students()->size(); ++row)
            list << students()->at(row)->userID();
        return list;
    }
    Teachers *teachers() const
    {
        return static_cast<Teachers *>(f.kernel->teacherListViewHandler()->teacherDatas());
    }
    // The teacher list offered for mentions. Unlike teachers(), it leaves out the user of this
    // kernel.
    Teachers *mentions() const
    {
        return static_cast<Teachers *>(f.kernel->teacherListViewHandlerWhenAt()->teacherDatas());
    }
    static Questions *questions(HxQuestionAnswerListViewHandler *handler)
    {
        return static_cast<Questions *>(handler->questionDatas());
    }
    void act(const QString &action);

    ChatBoardFixture f;
};

// "banAll:1", "banOne:s1:0", "banOne:s1", "banQuestion", "interval:30", "oust:s1:0", "oust:s1".
void tst_ChatRoomState::act(const QString &action)
{
    // The number of parts selects the overload. "banOne:s1:0" passes the state along, while
    // "banOne:s1" leaves the kernel to look it up in the student list. A user id in an action
    // can't contain a colon.
    const QStringList part = action.split(':');
    const QString what = part.value(0);
    if (what == "banAll")
        f.kernel->banAllMessageInterface()->slotSendMessage(
            part.size() > 1 ? QVariantMap {{"isBanAll", part.at(1).toInt()}} : QVariantMap());
    else if (what == "interval")
        f.kernel->speakIntervalMessageInterface()->slotSendMessage({{"speakInterval", part.at(1).toInt()}});
    else if (what == "banQuestion")
        f.kernel->banQuestionMessageInterface()->slotSendMessage();
    else if (what == "banOne" && part.size() == 3)
        f.kernel->banOneMessageInterface()->slotSendMessage(part.at(1), part.at(2).toInt());
    else if (what == "banOne")
        f.kernel->banOneMessageInterface()->slotSendMessage(part.at(1));
    else if (what == "oust" && part.size() == 3)
        f.kernel->oustMessageInterface()->slotSendMessage(part.at(1), part.at(2).toInt());
    else if (what == "oust")
        f.kernel->oustMessageInterface()->slotSendMessage(part.at(1));
    else
        QFAIL(qPrintable("unknown action " + action));
}

void tst_ChatRoomState::moderationRequestsCarryOneKey_data()
{
    QTest::addColumn<QString>("action");
    // The path as it was sent, still percent-encoded.
    QTest::addColumn<QByteArray>("rawPath");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("ban all") << "banAll:1" << QByteArray("/api/v1/banned_status")
                             << QByteArray(R"({"is_banned":1})");
    QTest::newRow("ban all, no key") << "banAll" << QByteArray("/api/v1/banned_status")
                                     << QByteArray(R"({"is_banned":0})");
    QTest::newRow("interval") << "interval:30" << QByteArray("/api/v1/banned_time")
                              << QByteArray(R"({"banned_time":30})");
    // The number in the action is the present state, and the request asks for the opposite: 0, not
    // banned, sends speaking_status 1, and 1 sends 0.
    QTest::newRow("ban one") << "banOne:s1:0" << QByteArray("/api/v1/users/s1")
                             << QByteArray(R"({"speaking_status":1})");
    QTest::newRow("unban one") << "banOne:s1:1" << QByteArray("/api/v1/users/s1")
                               << QByteArray(R"({"speaking_status":0})");
    // Without a number the state comes from the student list. The test enters s1 as banned, so
    // this sends 0; s2 is entered without "isBan", counts as free and sends 1.
    QTest::newRow("ban listed, banned")
        << "banOne:s1" << QByteArray("/api/v1/users/s1") << QByteArray(R"({"speaking_status":0})");
    QTest::newRow("ban listed, free")
        << "banOne:s2" << QByteArray("/api/v1/users/s2") << QByteArray(R"({"speaking_status":1})");
    // For an id that isn't listed the request still goes out, with the value 0.
    QTest::newRow("ban unlisted") << "banOne:ghost" << QByteArray("/api/v1/users/ghost")
                                  << QByteArray(R"({"speaking_status":0})");
    // The id holds characters with a meaning in URLs. Encoded as %2F, %3F and %23 they stay inside
    // one path segment; left raw, they would start a new segment, a query and a fragment.
    QTest::newRow("one segment") << "banOne:a/b?c#d:0" << QByteArray("/api/v1/users/a%2Fb%3Fc%23d")
                                 << QByteArray(R"({"speaking_status":1})");
    // Ousting follows the same pattern with another key: state 0, or a listed member, sends
    // enabled 1, and an unlisted one sends 0.
    QTest::newRow("oust") << "oust:s1:0" << QByteArray("/api/v1/users/s1") << QByteArray(R"({"enabled":1})");
    QTest::newRow("oust listed") << "oust:s2" << QByteArray("/api/v1/users/s2")
                                 << QByteArray(R"({"enabled":1})");
    QTest::newRow("oust unlisted") << "oust:ghost" << QByteArray("/api/v1/users/ghost")
                                   << QByteArray(R"({"enabled":0})");
    QTest::newRow("ban questions") << "banQuestion" << QByteArray("/api/v1/ask_status")
                                   << QByteArray(R"({"is_ask":1})");
}

void tst_ChatRoomState::moderationRequestsCarryOneKey()
{
    QFETCH(QString, action);
    QFETCH(QByteArray, rawPath);
    QFETCH(QByteArray, body);
    // Every PUT succeeds, so a state change seen afterwards couldn't be blamed on a failed
    // request.
    f.m_web.addRoute("PUT", "/*", envelope(QJsonObject()));
    QVariantMap banned {{"userID", "s1"}, {"userName", "A"}, {"isBan", 1}};
    // These two rows feed the look-up behind the "listed" data rows; "ghost" is missing from them
    // on purpose.
    f.kernel->studentListViewHandler()->slotAppendData(
        QVariantList {banned, QVariantMap {{"userID", "s2"}, {"userName", "B"}}});
    act(action);
    QVERIFY(f.m_web.waitForRequests(1));
    const HxTestHttpRequest request = f.m_web.requests().first();
    QCOMPARE(request.method, QByteArray("PUT"));
    QCOMPARE(request.rawPath, rawPath);
    // Comparing parsed objects ignores spacing and key order, while a second key in the body would
    // still fail.
    QCOMPARE(QJsonDocument::fromJson(request.body).object(), QJsonDocument::fromJson(body).object());
    // The state changes only with the server's broadcast.
    QTest::qWait(50);
    QCOMPARE(students()->at(0)->isBan(), 1);
    QCOMPARE(students()->at(1)->isBan(), 0);
    QCOMPARE(students()->size(), 2);
    QCOMPARE(f.kernel->allQuestionListViewHandler()->isBanQuestion(), 0);
}

void tst_ChatRoomState::failedModerationLogsOnce()
{
    // Three kinds of failure are mixed here: a body that reports 500, a 200 reply that isn't JSON,
    // logged as 800, and a dropped connection, logged as 900.
    f.m_web.addRoute("PUT", "/api/v1/banned_status", envelope(QJsonObject(), 500));
    f.m_web.addRoute("PUT", "/api/v1/ask_status", HxTestHttpResponse(200, "not json", "application/json"));
    f.m_web.addRoute("PUT", "/api/v1/banned_time", HxTestHttpResponse::hangUp());
    f.m_web.addRoute("PUT", "/api/v1/users/*", envelope(QJsonObject(), 500));
    f.kernel->studentListViewHandler()->slotAppendData(QVariantMap {{"userID", "s1"}});
    // Must be in place before the first request goes out, or an early failure line would be
    // missed.
    HxTestLogCapture log;
    act("banAll:1");
    act("banQuestion");
    act("interval:5");
    act("banOne:s1");
    act("oust:s1");
    // Generous, because a failure line may appear only after the request has been tried again.
    const int wait = 20000;
    QTRY_COMPARE_WITH_TIMEOUT(log.count("httpPut api/v1/banned_status failed: 500"), 1, wait);
    QTRY_COMPARE_WITH_TIMEOUT(log.count("httpPut api/v1/ask_status failed: 800"), 1, wait);
    QTRY_COMPARE_WITH_TIMEOUT(log.count("httpPut api/v1/banned_time failed: 900"), 1, wait);
    // Ban and oust go to the same kind of path, so their log lines carry the action's name and can
    // be counted apart.
    QTRY_COMPARE_WITH_TIMEOUT(log.count("httpPut api/v1/users ban failed: 500"), 1, wait);
    QTRY_COMPARE_WITH_TIMEOUT(log.count("httpPut api/v1/users oust failed: 500"), 1, wait);
    // A failed oust leaves the row in place, and failed bans leave both switches as they were.
    QCOMPARE(students()->size(), 1);
    QCOMPARE(students()->at(0)->isBan(), 0);
    QCOMPARE(f.kernel->allQuestionListViewHandler()->isBanQuestion(), 0);
}

void tst_ChatRoomState::broadcastsApplyAsTabled()
{
    HxStudentListViewHandler *list = f.kernel->studentListViewHandler();
    list->slotAppendData(QVariantList {QVariantMap {{"userID", "s1"}}, QVariantMap {{"userID", "s2"}}});
    HxQuestionAnswerListViewHandler *all = f.kernel->allQuestionListViewHandler();
    // Set before the spy below exists, so the spy counts the broadcast's change from 1 to 0 and
    // not this one.
    all->setIsBanQuestion(1);
    QSignalSpy banAll(f.kernel->banAllMessageInterface(), &HxBanAllMessageInterface::signalMessageReceived);
    QSignalSpy interval(f.kernel->speakIntervalMessageInterface(),
                        &HxSpeakIntervalMessageInterface::signalMessageReceived);
    QSignalSpy askFlag(all, &HxQuestionAnswerListViewHandler::isBanQuestionChanged);
    QVERIFY(f.publish("chat_r1", "chat/ban_one_update", {{"uuid", "s1"}, {"status", 1}}));
    // A ban for somebody who isn't listed must neither add a row nor touch another one.
    QVERIFY(f.publish("chat_r1", "chat/ban_one_update", {{"uuid", "ghost"}, {"status", 1}}));
    QVERIFY(f.publish("chat_r1", "chat/oust_update", {{"uuid", "s2"}, {"status", 0}}));
    // The broadcast lacks the expected key, which counts as 0 and switches the question ban off.
    QVERIFY(f.publish("chat_r1", "chat/ban_quize_update", {{"other", 1}}));
    QVERIFY(f.publish("chat_r1", "chat/ban_all_update", {{"is_banned", 1}}));
    QVERIFY(f.publish("chat_r1", "chat/ban_all_update", {}));
    QVERIFY(f.publish("chat_r1", "chat/speak_interval_update", {{"banned_time", 30}}));
    // A "data" that is no object acts like empty data.
    QVERIFY(f.m_peer.publish("chat_r1", R"({"path":"chat/ban_all_update","data":5})", 1));
    QVERIFY(f.m_peer.publish("chat_r1", R"({"path":"chat/ban_one_update","data":"x"})", 1));
    // Text that doesn't parse must be dropped without a signal and without disturbing the messages
    // around it.
    QVERIFY(f.m_peer.publish("chat_r1", "{not json", 1));
    // Three signals: one with the key, one from empty data and one from the numeric "data". The
    // latter two arrive as empty maps, leaving it to the receiver what a missing value means.
    QTRY_COMPARE(banAll.size(), 3);
    QTRY_COMPARE(interval.size(), 1);
    QCOMPARE(banAll.at(0).at(0).toMap(), (QVariantMap {{"isBanAll", 1}}));
    QCOMPARE(banAll.at(1).at(0).toMap(), QVariantMap());
    QCOMPARE(banAll.at(2).at(0).toMap(), QVariantMap());
    QCOMPARE(interval.at(0).at(0).toMap(), (QVariantMap {{"speakInterval", 30}}));
    QCOMPARE(studentIds(), QStringList {"s1"}); // ousted whatever its status
    // The later ban broadcast whose "data" is a string names no user and leaves the ban on s1 as
    // it is.
    QCOMPARE(students()->at(0)->isBan(), 1);
    QCOMPARE(all->isBanQuestion(), 0);
    QCOMPARE(askFlag.size(), 1);
}

// The three loaders share one paging rule, so one test body serves them all.
void tst_ChatRoomState::pagesAreWalkedOneAtATime_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("members") << "/api/v1/users";
    QTest::newRow("announcements") << "/api/v1/announce";
    QTest::newRow("questions") << "/api/v1/questions";
}

void tst_ChatRoomState::pagesAreWalkedOneAtATime()
{
    QFETCH(QString, path);
    // Each reply is held back this long. If a loader asked for page 2 without waiting for page 1,
    // the two requests would arrive closer together than the delay.
    const int delay = 150;
    QList<HxTestHttpResponse> pages;
    // One record carries the fields of all three loaders, so the same pages can be served at any
    // of the paths. The uuids u1 to u3 show which page a row came from.
    for (int n = 1; n <= 3; ++n)
        pages << envelope(page(n, 3,
                               {QJsonObject {{"nickname", "n"},
                                             {"uuid", QString("u%1").arg(n)},
                                             {"id", n},
                                             {"role", "student"},
                                             {"content", QJsonArray()},
                                             {"question", QJsonArray()}}}))
                     .withDelay(delay);
    servePages(path, pages);
    QSignalSpy announced(f.kernel->announcementListViewHandler(),
                         &HxAnnouncementListViewHandler::signalDatasAdded);
    QSignalSpy asked(f.kernel->allQuestionListViewHandler(),
                     &HxQuestionAnswerListViewHandler::signalDataAdded);
    const auto start = [this, path] {
        if (path.endsWith("users"))
            f.kernel->getMemberListData()->slotGetMemberListData();
        else if (path.endsWith("announce"))
            f.kernel->getAnnouncementData()->slotGetAnnouncementData();
        else
            f.kernel->getQuestionData()->slotGetQuestionData();
    };
    start();
    QVERIFY(f.m_web.waitForRequests(3));
    // waitForRequests() returns while page 3 is still unanswered. The extra time lets that reply
    // in and would also reveal a request for a fourth page.
    QTest::qWait(2 * delay);
    const QList<HxTestHttpRequest> requests = f.m_web.requests("GET", path);
    QCOMPARE(pagesAsked(path), (QList<int> {1, 2, 3}));
    // Arrival times must lie at least 130 ms apart: the delay of 150 less 20 for timer tolerance.
    for (int i = 1; i < requests.size(); ++i)
        QVERIFY2(requests.at(i).receivedMs - requests.at(i - 1).receivedMs >= delay - 20,
                 "a page was asked for before the previous one was answered");
    // Members are checked by their rows from all three pages. The other two loaders must emit
    // their signal once for the whole walk, not once per page.
    if (path.endsWith("users"))
        QCOMPARE(studentIds(), (QStringList {"u1", "u2", "u3"}));
    else if (path.endsWith("announce"))
        QTRY_COMPARE(announced.size(), 1);
    else
        QTRY_COMPARE(asked.size(), 1);
    // A new full load walks from page 1 again.
    f.m_web.clearRequests();
    // The position of the finished walk must not linger: a loader that remembered page 3 would
    // have nothing left to fetch or start in the wrong place.
    start();
    QVERIFY(f.m_web.waitForRequests(3));
    QTest::qWait(2 * delay);
    QCOMPARE(pagesAsked(path), (QList<int> {1, 2, 3}));
}

void tst_ChatRoomState::memberRecordsFillTheLists()
{
    QTranslator translator;
    QVERIFY(translator.load(":/translations/HxChatRoom_zh.qm"));
    // Needed before the load, since the role names are translated while the rows are made. The
    // translator is removed before the texts are compared, and they stay Chinese, so the rows
    // store the translated text.
    QCoreApplication::installTranslator(&translator);
    // Set before the load, so that t2 is already known as the active pusher when its record
    // arrives.
    f.kernel->setActivePusher("t2");
    QJsonObject roleless = member("t3", QJsonValue());
    // Removes the key altogether: a member without a role goes to the teachers with an empty type,
    // whereas the unknown role "janitor" and the numeric role 3 are dropped.
    roleless.remove("role");
    QJsonObject banned = member("s1", "student");
    banned["speaking_status"] = 1;
    // Nine entries give four rows. s1 is the one student, as s2 is ousted; t1, t2 and t3 become
    // teachers; x1 and x2 have no usable role, and the last two entries aren't objects.
    const QJsonArray records {banned,
                              member("s2", "student", 1),
                              member("t1", "teacher"), // this user
                              member("t2", "assistant"),
                              member("x1", "janitor"),
                              member("x2", 3),
                              roleless,
                              5,
                              "text"};
    servePages("/api/v1/users", {envelope(page(1, 1, records))});
    f.kernel->getMemberListData()->slotGetMemberListData();
    QTRY_COMPARE(students()->size(), 1);
    QTRY_COMPARE(teachers()->size(), 3);
    QCoreApplication::removeTranslator(&translator);
    HxStudentListViewData *student = students()->at(0);
    QCOMPARE(student->userID(), "s1");
    QCOMPARE(student->userName(), "Ns1");
    QCOMPARE(student->systemType(), "iOS");
    QCOMPARE(student->messageID(), 5);
    QCOMPARE(student->isBan(), 1);
    QCOMPARE(student->isOust(), 0);
    // The records come as t1, t2, t3. The active pusher moves to the front and the others keep
    // their order.
    QCOMPARE(ids(teachers()), (QStringList {"t2", "t1", "t3"})); // the active pusher on top
    QCOMPARE(ids(mentions()), (QStringList {"t2", "t3"})); // without this user
    QCOMPARE(teachers()->at(0)->userType(), "助教");
    QCOMPARE(teachers()->at(1)->userType(), "讲师");
    QCOMPARE(teachers()->at(2)->userType(), QString());
    HxActivePusherInfo *pusher = f.kernel->activePusherInfo();
    // The load also fills in the pusher's details: only the id was known before, and name and type
    // come from the record of t2.
    QCOMPARE(pusher->userID(), "t2");
    QCOMPARE(pusher->userName(), "Nt2");
    QCOMPARE(pusher->userType(), "助教");
}

void tst_ChatRoomState::questionsNumberOnAndKeepTheirAnswers()
{
    const QJsonArray content {QJsonObject {{"type", "text"}, {"data", "why"}}};
    // question_id says 12, yet the answer sits inside question 13. It must be filed under the
    // question that contains it, while the number is kept as sent.
    const QJsonObject answer {{"teacher", "Li"},
                              {"question_id", 12},
                              {"answer_created", "09:10"},
                              {"private", 1},
                              {"answer", QJsonArray {QJsonObject {{"type", "text"}, {"data", "because"}}}}};
    // Builds a question record the way the web API sends it. It has no user id for the questioner,
    // so one has to be generated on loading.
    const auto question = [&](int id, const QJsonArray &answers) {
        return QJsonObject {{"questioner", "Wang"},
                            {"id", id},
                            {"question_time", "09:00"},
                            {"question", content},
                            {"answer", answers}};
    };
    // Page 2 of 10 each: the answers belong to the second question, whatever
    // came live between the pages.
    servePages("/api/v1/questions",
               {envelope(page(1, 2, {question(11, {})})).withDelay(100),
                envelope(page(2, 2, {question(12, {}), question(13, {answer})})).withDelay(400)});
    // The counter isn't reset with the kernel, so its start depends on earlier tests. Taking a
    // number fixes the base: if this call yields 7, the next question shows 8.
    const int next = takeQuestionNumber() + 1;
    HxQuestionAnswerListViewHandler *all = f.kernel->allQuestionListViewHandler();
    HxQuestionAnswerListViewHandler *open = f.kernel->noAnswerQuestionListViewHandler();
    f.kernel->getQuestionData()->slotGetQuestionData();
    // Page 1 must be in before the live question is published. Page 2 is held back 400 ms, which
    // leaves room for the live one to land between them.
    QTRY_COMPARE(questions(all)->size(), 1);
    QVERIFY(
        f.publish("chat_r1", "chat/question_create",
                  {{"nickname", "Live"}, {"uuid", "s9"}, {"id", 99}, {"time", "t"}, {"content", content}}));
    QTRY_COMPARE(questions(all)->size(), 4);
    // Numbers follow arrival, not the page: with next at 8, question 11 shows 8, the live one 9,
    // and questions 12 and 13 from page 2 show 10 and 11.
    QCOMPARE(questions(all)->at(0)->messageBody(), QString("%1. why").arg(next));
    QCOMPARE(questions(all)->at(1)->messageID(), 99); // the live one
    QCOMPARE(questions(all)->at(1)->messageBody(), QString("%1. why").arg(next + 1));
    QCOMPARE(questions(all)->at(3)->messageBody(), QString("%1. why").arg(next + 3));
    HxQuestionListViewData *answered = questions(all)->at(3);
    QCOMPARE(answered->messageID(), 13);
    QCOMPARE(answered->isAnswered(), 1);
    auto *answers = static_cast<HxListModel<HxAnswerListViewData> *>(answered->answerDatas());
    QCOMPARE(answers->size(), 1);
    QCOMPARE(answers->at(0)->userName(), "Li");
    // Loaded questions have no user id, so question and answer share a generated UUID that links
    // them.
    QCOMPARE(answers->at(0)->userID(), answered->userID()); // the question's generated id
    QVERIFY(!QUuid::fromString(answered->userID()).isNull());
    QCOMPARE(answers->at(0)->destMessageID(), 12);
    QCOMPARE(answers->at(0)->isPrivateAnswered(), 1);
    QCOMPARE(answers->at(0)->messageBody(), "because");
    QCOMPARE(questions(all)->at(2)->isAnswered(), 0);
    // The unanswered list holds 11, 99 and 12; question 13 is left out because it came with its
    // answer.
    QCOMPARE(questions(open)->size(), 3);
    QCOMPARE(all->allQuestionCount(), 4); // 3 loaded + 1 live
    QCOMPARE(open->noAnswerQuestionCount(), 3); // 2 loaded + 1 live
}

void tst_ChatRoomState::reloadResetsQuestionCounts()
{
    // The same question is served twice under one id and must still give two rows, so loading
    // doesn't merge by id.
    const QJsonObject question {{"questioner", "Wang"}, {"id", 1}, {"question", QJsonArray()}};
    servePages("/api/v1/questions", {envelope(page(1, 1, {question, question}))});
    HxQuestionAnswerListViewHandler *all = f.kernel->allQuestionListViewHandler();
    HxQuestionAnswerListViewHandler *open = f.kernel->noAnswerQuestionListViewHandler();
    // The second round is the point: rows and counts must be 2 again, not 4, so a reload starts
    // them from nothing.
    for (int load = 0; load < 2; ++load) {
        // Without this the wait below would be met at once by the request of the previous round.
        f.m_web.clearRequests();
        f.kernel->getQuestionData()->slotGetQuestionData();
        QVERIFY(f.m_web.waitForRequests(1));
        QTRY_COMPARE(questions(all)->size(), 2);
        QTRY_COMPARE(all->allQuestionCount(), 2);
        QCOMPARE(open->noAnswerQuestionCount(), 2);
        QCOMPARE(questions(open)->size(), 2);
    }
}

void tst_ChatRoomState::singleValuesAndTheServerClock()
{
    f.m_web.addRoute("GET", "/api/v1/banned_status", envelope(QJsonObject {{"is_banned", 1}}));
    f.m_web.addRoute("GET", "/api/v1/banned_time", envelope(QJsonObject {{"banned_time", 45}}));
    f.m_web.addRoute("GET", "/api/v1/ask_status", envelope(QJsonObject {{"is_ask", 0}}));
    f.m_web.addRoute("GET", "/api/user/getTime", envelope(QJsonObject {{"time", 1600000000}}));
    QSignalSpy banAll(f.kernel->getBanAllData(), &HxGetBanAllData::signalBanAllData);
    QSignalSpy interval(f.kernel->getSpeakIntervalData(), &HxGetSpeakIntervalData::signalSpeakIntervalData);
    QSignalSpy askFlag(f.kernel->allQuestionListViewHandler(),
                       &HxQuestionAnswerListViewHandler::isBanQuestionChanged);
    // The four queries are independent and may be answered in any order, so each result is polled
    // for on its own.
    f.kernel->getBanAllData()->slotQueryBanAllData();
    f.kernel->getSpeakIntervalData()->slotQuerySpeakIntervalData();
    f.kernel->getBanQuestionData()->slotQueryBanQuestionData();
    f.kernel->getBaseTime()->slotQueryBaseTime();
    QTRY_COMPARE(banAll.size(), 1);
    QTRY_COMPARE(interval.size(), 1);
    QTRY_COMPARE(askFlag.size(), 1); // notified though it was 0 already
    QTRY_COMPARE(f.kernel->baseTime(), 1600000000);
    // The first argument of the first signal recorded.
    QCOMPARE(banAll.first().first().toInt(), 1);
    QCOMPARE(interval.first().first().toInt(), 45);

    // Without "time" nothing changes; a failure falls back to the local clock.
    f.m_web.addRoute("GET", "/api/user/getTime", envelope(QJsonObject {{"other", 1}}));
    // A route added again for the same path takes the place of the earlier one. This reply
    // succeeds but lacks "is_banned", and no signal may follow.
    f.m_web.addRoute("GET", "/api/v1/banned_status", envelope(QJsonObject()));
    f.m_web.clearRequests();
    f.kernel->getBaseTime()->slotQueryBaseTime();
    f.kernel->getBanAllData()->slotQueryBanAllData();
    QVERIFY(f.m_web.waitForRequests(2));
    // Nothing is expected to change, so there is nothing to poll for; a fixed wait gives a wrong
    // update time to show.
    QTest::qWait(100);
    QCOMPARE(f.kernel->baseTime(), 1600000000);
    QCOMPARE(banAll.size(), 1);
    f.m_web.addRoute("GET", "/api/user/getTime", envelope(QJsonObject(), 500));
    HxTestLogCapture log;
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    f.kernel->getBaseTime()->slotQueryBaseTime();
    QTRY_COMPARE_WITH_TIMEOUT(log.count("httpGet api/user/getTime failed: 500"), 1, 15000);
    // The fallback happens at some moment between the request and this check, possibly after
    // retries, so the result is held between two readings of the local clock and not compared with
    // one value.
    QVERIFY(f.kernel->baseTime() >= before && f.kernel->baseTime() <= QDateTime::currentSecsSinceEpoch());
}

// Loses the broker in two ways, by kill() and by an orderly stop(), and expects the same single
// reload after both. No loader is called here; the new connection alone must trigger it.
void tst_ChatRoomState::memberListReloadsAtEveryConnection()
{
    servePages("/api/v1/users", {envelope(page(1, 1, {member("s1", "student")}))});
    for (int round = 0; round < 2; ++round) {
        // Emptied first, so that s1 can only be back because of the reload in this round.
        f.kernel->studentListViewHandler()->slotClear();
        f.m_web.clearRequests();
        if (round == 0)
            f.m_broker.kill();
        else
            QVERIFY(f.m_broker.stop());
        QVERIFY(f.m_broker.restart());
        // The long limit leaves time for the client to notice the loss and connect again.
        QTRY_COMPARE_WITH_TIMEOUT(studentIds(), QStringList {"s1"}, 30000);
        QCOMPARE(pagesAsked("/api/v1/users"), QList<int> {1});
    }
}

void tst_ChatRoomState::newerFullLoadSupersedesAnOlderWalk()
{
    // The window's first load is still walking when the reconnect reload starts.
    const int delay = 300;
    servePages("/api/v1/users",
               {envelope(page(1, 2, {member("s1", "student"), member("t5", "teacher")})).withDelay(delay),
                envelope(page(2, 2, {member("s2", "student")})).withDelay(delay)});
    HxTestLogCapture log;
    f.kernel->getMemberListData()->slotGetMemberListData();
    // Makes sure the first walk is under way, its page 1 asked for but held back, before the
    // second one starts.
    QVERIFY(f.m_web.waitForRequests(1));
    // Called directly to act as a reconnect, which keeps the timing independent of the broker.
    f.kernel->getMemberListData()->slotConnected();
    QTRY_COMPARE(studentIds(), (QStringList {"s1", "s2"}));
    QTest::qWait(2 * delay);
    // After the extra wait a late page of the old walk would show up as doubled rows.
    QCOMPARE(studentIds(), (QStringList {"s1", "s2"}));
    QCOMPARE(ids(teachers()), QStringList {"t5"});
    // Page 1 of the old walk, then pages 1 and 2 of the new one. The old walk never gets to ask
    // for its page 2.
    QCOMPARE(pagesAsked("/api/v1/users"), (QList<int> {1, 1, 2}));
    QCOMPARE(log.count("get member list data when reconnected"), 1);
    // The old walk's page 1 does arrive, but is recognised as outdated and dropped instead of
    // being added to the lists.
    QCOMPARE(log.count("page of a superseded load dropped"), 1);
}

void tst_ChatRoomState::reconnectReloadRacesTheFirstLoad()
{
    // The broker comes back while the window's first load waits for its pages.
    const int delay = 1500;
    servePages("/api/v1/users",
               {envelope(page(1, 2, {member("s1", "student"), member("t5", "teacher")})).withDelay(delay),
                envelope(page(2, 2, {member("s2", "student")})).withDelay(delay)});
    f.kernel->getMemberListData()->slotGetMemberListData();
    QVERIFY(f.m_web.waitForRequests(1));
    f.m_broker.kill();
    QVERIFY(f.m_broker.restart());
    // The second request for page 1 marks the start of the reload, since a walk asks for it once.
    QTRY_VERIFY_WITH_TIMEOUT(pagesAsked("/api/v1/users").count(1) == 2, 30000);
    // Whichever pages of the first load came first, the reload walks from
    // page 1 and its pages are the ones kept.
    const auto reloadPages = [this] {
        const QList<int> pages = pagesAsked("/api/v1/users");
        // Cuts off whatever the first load fetched: both 1, 2, 1, 2 and 1, 1, 2 leave 1, 2, the
        // part from the last page 1 onwards.
        return pages.mid(pages.lastIndexOf(1));
    };
    QTRY_COMPARE_WITH_TIMEOUT(reloadPages(), (QList<int> {1, 2}), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(studentIds(), (QStringList {"s1", "s2"}), 15000);
    QTest::qWait(500);
    QCOMPARE(studentIds(), (QStringList {"s1", "s2"}));
    QCOMPARE(ids(teachers()), QStringList {"t5"});
    QCOMPARE(reloadPages(), (QList<int> {1, 2}));
}

void tst_ChatRoomState::failedWalkRestartsAtPageOne()
{
    // Page 1 is good and promises three pages; page 2 and everything after it fails.
    servePages("/api/v1/announce",
               {envelope(page(1, 3, {QJsonObject {{"id", 1}, {"create_time", "2020-01-01 08:00:00"}}})),
                envelope(QJsonObject(), 500)});
    auto *rows = static_cast<HxListModel<HxAnnouncementListViewData> *>(
        f.kernel->announcementListViewHandler()->announcementDatas());
    HxTestLogCapture log;
    f.kernel->getAnnouncementData()->slotGetAnnouncementData();
    QTRY_COMPARE_WITH_TIMEOUT(log.count("httpGet api/v1/announce failed: 500"), 1, 15000);
    QCOMPARE(rows->size(), 1); // the page before the failure stays
    // Of "2020-01-01 08:00:00" the row keeps just the time of day.
    QCOMPARE(rows->at(0)->time(), "08:00:00");
    f.m_web.clearRequests();
    f.kernel->getAnnouncementData()->slotGetAnnouncementData();
    // It fails at page 2 again; its retries end before the next test.
    QTRY_COMPARE_WITH_TIMEOUT(log.count("httpGet api/v1/announce failed: 500"), 2, 15000);
    // The new load begins at page 1 and doesn't resume at the page that failed.
    QCOMPARE(pagesAsked("/api/v1/announce").value(0), 1);
    // Still one row: the new load replaces the row kept from the failed walk instead of adding to
    // it.
    QCOMPARE(rows->size(), 1);
}

void tst_ChatRoomState::badPagesDoNoHarm_data()
{
    QTest::addColumn<HxTestHttpResponse>("reply");
    QTest::addColumn<QStringList>("students");
    QTest::addColumn<int>("teachers");
    const QJsonObject one = member("s1", "student");
    // Promises three pages but has no "data" key; the walk must stop here instead of asking for
    // page 2.
    QJsonObject withoutData = page(1, 3, {});
    withoutData.remove("data");
    QTest::newRow("no data") << envelope(withoutData) << QStringList() << 0;
    // A last page of 0 is below the current page 1, yet the record on the page still counts.
    QTest::newRow("last page 0") << envelope(page(1, 0, {one})) << QStringList {"s1"} << 0;
    // Nine pages are announced, but an empty page ends the walk, so a wrong last_page can't keep
    // it going.
    QTest::newRow("empty page of many") << envelope(page(1, 9, {})) << QStringList() << 0;
    QTest::newRow("data not an array")
        << envelope(QJsonObject {{"last_page", 1}, {"data", 7}}) << QStringList() << 0;
    QTest::newRow("no objects") << envelope(page(1, 1, {1, "x", QJsonArray(), QJsonValue()})) << QStringList()
                                << 0;
    QTest::newRow("unknown role") << envelope(page(1, 1, {member("x", "guest"), one})) << QStringList {"s1"}
                                  << 0;
    QTest::newRow("not json") << HxTestHttpResponse(200, "<html>", "text/html") << QStringList() << 0;
    // Here "data" of the envelope is the record array itself and not a page object; the record
    // inside must not be picked up.
    QTest::newRow("data is an array") << envelope(QJsonArray {one}) << QStringList() << 0;
    // Fields of the wrong type don't cost the member its row: the role is valid, so one teacher is
    // expected.
    QJsonObject odd = member("t9", "teacher");
    odd["nickname"] = QJsonArray();
    odd["id"] = "abc";
    QTest::newRow("odd types") << envelope(page(1, 1, {odd})) << QStringList() << 1;
}

void tst_ChatRoomState::badPagesDoNoHarm()
{
    QFETCH(HxTestHttpResponse, reply);
    // These locals hide the member functions of the same names, which is why the teacher list is
    // reached through this-> further down.
    QFETCH(QStringList, students);
    QFETCH(int, teachers);
    HxTestLogCapture log;
    // One and the same reply goes to all three loaders, so the question and announcement loaders
    // also meet records made for members.
    servePages("/api/v1/users", {reply});
    servePages("/api/v1/announce", {reply});
    servePages("/api/v1/questions", {reply});
    f.kernel->getMemberListData()->slotGetMemberListData();
    f.kernel->getAnnouncementData()->slotGetAnnouncementData();
    f.kernel->getQuestionData()->slotGetQuestionData();
    QVERIFY(f.m_web.waitForRequests(3));
    // Only the HTML row starts with '<'. It counts as a failed request and is retried, so the test
    // waits for the final log line; the same row is exempt from the one-page check because retries
    // ask for page 1 again.
    if (reply.body.startsWith('<')) // the web reply's own retries come first
        QTRY_COMPARE_WITH_TIMEOUT(log.count("httpGet api/v1/users failed: 800"), 1, 15000);
    QTest::qWait(300);
    // The walk ends after one page.
    for (const char *path : {"/api/v1/users", "/api/v1/announce", "/api/v1/questions"})
        QVERIFY2(pagesAsked(path) == QList<int> {1} || reply.body.startsWith('<'), path);
    QCOMPARE(studentIds(), students);
    QCOMPARE(this->teachers()->size(), teachers);
    HxQuestionAnswerListViewHandler *all = f.kernel->allQuestionListViewHandler();
    // Whatever the question loader made of the page, its counter must agree with its rows.
    QCOMPARE(all->allQuestionCount(), questions(all)->size());
}

// Provides main() with an application object, which the event loop, timers and translators used
// above depend on.
QTEST_MAIN(tst_ChatRoomState)
#include "tst_chatroomstate.moc"
