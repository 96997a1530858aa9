/*
 * Tests how a chat board fills its list from three sources: history pages of the web API, live
 * rows, and the SQLite room cache. ChatBoardFixture supplies the HTTP server, the kernel, the
 * board handlers and the database queries. A test sets the server's answer, makes a new kernel and
 * gives it a password, which starts the first page request of both boards. It then drives the
 * student handler's slots and compares row ids, signals, requests and table counts.
 */
#include "chatboardfixture.h"
#include "hxchatglobal.h"
#include "hxtesthttprequest.h"
#include "hxtesthttpresponse.h"
#include <hxtestlogcapture.h>

#include <QGuiApplication>

// History pages from the web API, the room cache's batches, trimming and
// paging back from the cache.
class tst_ChatHistory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(f.start()); }
    // Runs before each test function and each data row. It clears only the server, so the previous
    // kernel is still there until newKernel() is called.
    void init()
    {
        f.m_web.clearRoutes();
        f.m_web.clearRequests();
    }
    void cleanupTestCase() { f.kernel.reset(); }

    void passwordAsksBothFirstPages();
    void historyPageShowsOldestOnTop_data();
    void historyPageShowsOldestOnTop();
    void emptyFirstPageEndsHistory();
    void failedPageIsAskedAgain_data();
    void failedPageIsAskedAgain();
    void imageListsRunNewestFirst();
    void fiftiethLiveRowWritesTheBatch();
    void trimAndReloadAtTheBottom();
    void pagingBackShowsNoRowTwice();

private:
    // The code goes into the JSON body, apart from the HTTP status. page(..., 500) is thus a
    // readable answer that reports a failure.
    static HxTestHttpResponse page(const QJsonValue &data, int code = 200)
    {
        return HxTestHttpResponse::json(QJsonObject {{"code", code}, {"msg", "m"}, {"data", data}});
    }
    // Builds records newest first, as the descending sort asks for. The message id is ten times
    // the record id, so a mix-up of the two shows: records(500, 20) has record ids 500 down to 481
    // and message ids 5000 down to 4810.
    static QJsonArray records(int first, int count)
    {
        QJsonArray array;
        for (int id = first; id > first - count; --id) {
            const QJsonObject data = ChatBoardFixture::boardData(id * 10, "2020-03-11 08:00:00",
                                                                 ChatBoardFixture::text(QString::number(id)));
            array << QJsonObject {{"id", id}, {"content", QJsonObject {{"path", "p"}, {"data", data}}}};
        }
        return array;
    }
    QList<HxTestHttpRequest> historyRequests() const { return f.m_web.requests("GET", "/api/user/getChats"); }
    // Hands rows straight to the student handler without MQTT. The call is direct, so tests can
    // read the table and the list right after it. Ids run from "from" to from + count - 1.
    void liveRows(int from, int count)
    {
        for (int i = from; i < from + count; ++i)
            f.student()->slotAppendData(true,
                                        QVariantMap {{"userName", "Wang"},
                                                     {"userID", "s1"},
                                                     {"messageID", i},
                                                     {"userType", "student"},
                                                     {"time", "09:00:00"},
                                                     {"isSpecialMessage", 0},
                                                     {"messageBody", QString::number(i)}});
    }
    // Returns the message ids from the top row to the bottom one, so comparing with range(), which
    // includes both ends, checks order, gaps and duplicates at once.
    QList<qlonglong> ids(HxDiscussListViewHandler *handler) const
    {
        QList<qlonglong> result;
        for (int row = 0; row < f.rows(handler)->size(); ++row)
            result << f.rows(handler)->at(row)->messageID();
        return result;
    }
    static QList<qlonglong> range(int first, int last)
    {
        QList<qlonglong> result;
        for (int i = first; i <= last; ++i)
            result << i;
        return result;
    }

    ChatBoardFixture f;
};

void tst_ChatHistory::passwordAsksBothFirstPages()
{
    f.m_web.addRoute("GET", "/api/user/getChats", page(QJsonArray()));
    HxTestLogCapture log;
    // The password holds characters with a meaning in a query: a bare "&" would end the parameter
    // and "+" can be read as a space. The log capture is already running, so lines written while
    // the password is set are checked too.
    f.newKernel(QStringLiteral("p&w d+1"));
    QVERIFY(f.m_web.waitForRequests(2));
    QList<HxTestHttpRequest> requests = historyRequests();
    QCOMPARE(requests.size(), 2);
    QStringList types;
    for (const HxTestHttpRequest &request : requests) {
        const QUrlQuery &query = request.query;
        QCOMPARE(query.queryItemValue("last_id"), "0");
        QCOMPARE(query.queryItemValue("size"), "20");
        QCOMPARE(query.queryItemValue("sort"), "desc");
        // The password reaches the server whole, whatever it holds.
        QCOMPARE(query.queryItemValue("code", QUrl::FullyDecoded), "p&w d+1");
        types << query.queryItemValue("type");
    }
    // The two boards' requests may arrive in either order.
    types.sort();
    QCOMPARE(types, (QStringList {"1", "2"}));
    // Gives late log lines time to appear before the search for the password, in plain and in
    // percent-encoded form.
    QTest::qWait(50);
    for (const QString &line : log.lines()) {
        QVERIFY2(!line.contains("p&w") && !line.contains("p%26w"), qPrintable(line));
    }
}

void tst_ChatHistory::historyPageShowsOldestOnTop_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("headVisible");
    QTest::newRow("full page") << 20 << true;
    // With the broken record the test adds, this page has 20 entries, yet the head item must be
    // hidden. What counts is the number of usable rows, not the length of the list.
    QTest::newRow("short page") << 19 << false;
}

void tst_ChatHistory::historyPageShowsOldestOnTop()
{
    QFETCH(int, count);
    QFETCH(bool, headVisible);
    QJsonArray first = records(500, count);
    // A record without its message still moves the next last id.
    first << QJsonObject {{"id", 300}, {"content", "broken"}};
    f.m_web.addRoute("GET", "/api/user/getChats", page(first));
    f.newKernel();
    // The spies are set up before the password, because the password starts the request whose
    // signals they count.
    QSignalSpy finished(f.student(), &HxDiscussListViewHandler::signalLoadMoreFinished);
    QSignalSpy head(f.student(), &HxDiscussListViewHandler::signalHeadItemVisible);
    f.kernel->setPassword("pw");
    QTRY_COMPARE(head.size(), 1);
    QCOMPARE(head.first().first().toBool(), headVisible);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
    QList<qlonglong> expected;
    for (int id = 500 - count + 1; id <= 500; ++id)
        expected << id * 10;
    QCOMPARE(ids(f.student()), expected);
    HxDiscussListViewData *top = f.rows(f.student())->at(0);
    QCOMPARE(top->time(), "08:00:00");
    QCOMPARE(top->messageBody(), QString::number(500 - count + 1));

    // The teacher board's first page may still be on its way.
    QVERIFY(f.m_web.waitForRequests(2));
    f.m_web.clearRequests();
    f.m_web.addRoute("GET", "/api/user/getChats", page(records(299, 1)));
    // A short page hides the head item but does not end the history, so this request goes out in
    // both rows. It asks from 300, the id of the broken record, and not from the oldest shown one,
    // which is 481 in the full page.
    f.student()->slotLoadMoreData(true);
    QVERIFY(f.m_web.waitForRequests(1));
    QCOMPARE(historyRequests().first().query.queryItemValue("last_id"), "300");
    QCOMPARE(historyRequests().first().query.queryItemValue("type"), "1");
    QTRY_COMPARE(f.rows(f.student())->size(), count + 1);
    QCOMPARE(f.rows(f.student())->at(0)->messageID(), 2990);
}

void tst_ChatHistory::emptyFirstPageEndsHistory()
{
    f.m_web.addRoute("GET", "/api/user/getChats", page(QJsonArray()));
    f.newKernel();
    QSignalSpy finished(f.student(), &HxDiscussListViewHandler::signalLoadMoreFinished);
    QSignalSpy head(f.student(), &HxDiscussListViewHandler::signalHeadItemVisible);
    f.kernel->setPassword("pw");
    QTRY_COMPARE(head.size(), 1);
    QCOMPARE(head.first().first().toBool(), false);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(f.m_web.waitForRequests(2));
    f.m_web.clearRequests();
    f.student()->slotLoadMoreData(true);
    // The signal comes during the call itself, since no request is needed to know that there is
    // nothing more. The wait below gives a wrong request time to arrive; only type 1, the student
    // board, is ruled out.
    QCOMPARE(head.size(), 2);
    QCOMPARE(head.last().first().toBool(), false);
    QTest::qWait(200);
    for (const HxTestHttpRequest &request : historyRequests())
        QVERIFY(request.query.queryItemValue("type") != "1");
}

void tst_ChatHistory::failedPageIsAskedAgain_data()
{
    QTest::addColumn<HxTestHttpResponse>("failure");
    QTest::newRow("server code 500") << page(QJsonArray(), 500);
    QTest::newRow("body no json (800)") << HxTestHttpResponse(200, "not json");
    // No list: without a signal the board's spinner would never stop.
    QTest::newRow("data no list") << page(QJsonObject {{"a", 1}});
}

void tst_ChatHistory::failedPageIsAskedAgain()
{
    QFETCH(HxTestHttpResponse, failure);
    // Records 80 down to 61 are loaded first, so 61 is the id that the failed request and the
    // repeated one must both send.
    f.m_web.addRoute("GET", "/api/user/getChats", page(records(80, 20)));
    f.newKernel("pw");
    QTRY_COMPARE(f.rows(f.student())->size(), 20);
    // Both boards must have asked for their first page before the route changes, or the teacher
    // board would get the failure instead.
    QVERIFY(f.m_web.waitForRequests(2));
    f.m_web.addRoute("GET", "/api/user/getChats", failure);
    QSignalSpy finished(f.student(), &HxDiscussListViewHandler::signalLoadMoreFinished);
    f.m_web.clearRequests();
    f.student()->slotLoadMoreData(true);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(f.rows(f.student())->size(), 20);
    f.m_web.addRoute("GET", "/api/user/getChats", page(records(60, 1)));
    f.student()->slotLoadMoreData(true);
    QTRY_COMPARE(f.rows(f.student())->size(), 21);
    // The web service's own retries included, every attempt asks for the same page.
    QVERIFY(historyRequests().size() >= 2);
    for (const HxTestHttpRequest &request : historyRequests())
        QCOMPARE(request.query.queryItemValue("last_id"), "61");
}

// Both boards receive the same page, with h2 ahead of h1, and must keep that order. The names lose
// their "_small" because the lists hold the full-size files.
void tst_ChatHistory::imageListsRunNewestFirst()
{
    const auto picture = [](const QString &name) {
        return QJsonArray {
            QJsonObject {{"type", "image"}, {"data", "http://h/ChatPictures/" + name + ",1,1"}}};
    };
    QJsonArray history;
    for (const QString &name : {QStringLiteral("h2_small.png"), QStringLiteral("h1_small.png")}) {
        const QJsonObject data = ChatBoardFixture::boardData(7, "2020-03-11 08:00:00", picture(name));
        history << QJsonObject {{"id", 5}, {"content", QJsonObject {{"path", "p"}, {"data", data}}}};
    }
    f.m_web.addRoute("GET", "/api/user/getChats", page(history));
    f.newKernel("pw");
    const QString pics = chatPicturesPath();
    QTRY_COMPARE(f.kernel->studentImageList(), (QStringList {pics + "/h2.png", pics + "/h1.png"}));
    QTRY_COMPARE(f.kernel->teacherImageList(), (QStringList {pics + "/h2.png", pics + "/h1.png"}));
    // Live pictures go in front, older pages behind.
    QVERIFY(f.publishStudent(ChatBoardFixture::boardData(8, "2020-03-11 09:00:00", picture("l1_small.png"))));
    QTRY_COMPARE(f.kernel->studentImageList(),
                 (QStringList {pics + "/l1.png", pics + "/h2.png", pics + "/h1.png"}));
    QVERIFY(f.publishTeacher(ChatBoardFixture::boardData(9, "2020-03-11 09:00:00", picture("l2_small.png"))));
    QTRY_COMPARE(f.kernel->teacherImageList().first(), pics + "/l2.png");
    // Still three entries: the teacher's picture must not end up in the student list.
    QCOMPARE(f.kernel->studentImageList().size(), 3);
}

void tst_ChatHistory::fiftiethLiveRowWritesTheBatch()
{
    f.newKernel();
    liveRows(1, 49);
    QCOMPARE(f.sqlite("SELECT COUNT(*) FROM discuss_tbl"), "0");
    liveRows(50, 1);
    QCOMPARE(f.sqlite("SELECT COUNT(*) FROM discuss_tbl"), "50");
    QCOMPARE(f.sqlite("SELECT MIN(messageID) || ',' || MAX(messageID) FROM discuss_tbl"), "1,50");
    QCOMPARE(f.sqlite("SELECT COUNT(*) FROM administration_tbl"), "0");
    liveRows(51, 3);
    // Clearing empties the list on screen but first writes the three pending rows, so the table
    // grows from 50 to 53.
    f.student()->slotClear(true);
    QCOMPARE(f.sqlite("SELECT COUNT(*) FROM discuss_tbl"), "53");
    QCOMPARE(f.rows(f.student())->size(), 0);
}

// Rows reach the cache in batches of 50, so of 101 live rows 100 are stored and one is pending. A
// reset trims the list to the newest 100 rows.
void tst_ChatHistory::trimAndReloadAtTheBottom()
{
    f.m_web.addRoute("GET", "/api/user/getChats", page(QJsonArray()));
    f.newKernel();
    QSignalSpy head(f.student(), &HxDiscussListViewHandler::signalHeadItemVisible);
    liveRows(1, 101);
    // 100 rows cached, 101 shown: the oldest goes.
    f.student()->slotResetData(true);
    QCOMPARE(ids(f.student()), range(2, 101));
    QCOMPARE(head.size(), 1);
    QCOMPARE(head.first().first().toBool(), true);
    // The 100 rows kept count as five cache pages of 20, so paging back goes on after them.
    QCOMPARE(f.student()->page(), 5);
    liveRows(102, 2);
    f.student()->slotResetData(true);
    // 102 rows: the newest 100 cached ones, pending rows written first.
    QCOMPARE(ids(f.student()), range(4, 103));
    QCOMPARE(f.sqlite("SELECT COUNT(*) FROM discuss_tbl"), "103");
    // The cache pages go on below what is shown.
    f.student()->slotLoadMoreData(true);
    QCOMPARE(ids(f.student()), range(1, 103));
}

// A cache page must skip rows that are already shown. After the first 60 rows, loading more adds
// nothing, although 50 of them are in the table.
void tst_ChatHistory::pagingBackShowsNoRowTwice()
{
    f.m_web.addRoute("GET", "/api/user/getChats", page(QJsonArray()));
    f.newKernel("pw");
    QVERIFY(f.m_web.waitForRequests(2));
    liveRows(1, 60);
    f.student()->slotLoadMoreData(true);
    QCOMPARE(ids(f.student()), range(1, 60));
    f.student()->slotClear(true);
    liveRows(61, 5);
    // The clear has stored all 60 rows, and 61 to 65 are new and pending. One page of 20 brings
    // back 41 to 60; the next two calls add 21 to 40 and 1 to 20, and the last finds nothing left.
    f.student()->slotLoadMoreData(true);
    QCOMPARE(ids(f.student()), range(41, 65));
    f.student()->slotLoadMoreData(true);
    f.student()->slotLoadMoreData(true);
    f.student()->slotLoadMoreData(true);
    QCOMPARE(ids(f.student()), range(1, 65));
}

int main(int argc, char *argv[])
{
    // The application is created before the test object and so destroyed after it, which keeps it
    // alive while the fixture is taken down.
    QGuiApplication app(argc, argv);
    tst_ChatHistory test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_chathistory.moc"
