/*
 * Drives the chat's announcements, questions and answers from both ends: slots of the message
 * interfaces are called and the HTTP requests they cause are compared, and server messages are
 * published and the resulting list rows inspected. The two directions are separate, as a sent
 * announcement adds no row until a broadcast brings it. Broadcasts arrive asynchronously, so a
 * test publishes, waits for a list to reach its expected size and then reads the rows directly.
 * init() clears the web server's routes and requests and builds a new kernel, so counts and lists
 * start afresh. The last test uses a question handler on its own, without kernel or server.
 */
#include "chatboardfixture.h"
#include <hxtestlogcapture.h>
#include "hxannouncementlistviewdata.h"
#include "hxannouncementlistviewhandler.h"
#include "hxanswerlistviewdata.h"
#include "hxanswermessageinterface.h"
#include "hxchatglobal.h"
#include "hxcreateannouncementmessageinterface.h"
#include "hxdeleteannouncementmessageinterface.h"
#include "hxquestionanswerlistviewhandler.h"
#include "hxquestionlistviewdata.h"
#include "hxtesthttprequest.h"
#include "hxtesthttpresponse.h"

#include <QGuiApplication>

// Announcements, questions and answers: the web calls out, the server's
// broadcasts into the announcement list, the board and the question lists.
class tst_ChatQa : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(f.start()); }
    void init()
    {
        // waitForRequests() and the request lists count what has been recorded, so leftovers of an
        // earlier test would satisfy a wait too soon.
        f.m_web.clearRoutes();
        f.m_web.clearRequests();
        f.newKernel();
    }
    void cleanupTestCase() { f.kernel.reset(); }

    void announcementCallsTheWebApi();
    void announcementBroadcastsFillAndEmptyBothLists();
    void questionsAreNumberedInBothLists();
    void answerBodyIsExact_data();
    void answerBodyIsExact();
    void answersJoinTheirQuestionOnce();
    void questionListOperations();

private:
    // The usual success envelope. The code inside the JSON matters to the caller: the announcement
    // test sends 403 there and finds it in the log as a failure.
    static HxTestHttpResponse ok()
    {
        return HxTestHttpResponse::json(QJsonObject {{"code", 200}, {"data", QJsonObject()}});
    }
    bool publish(const QString &path, const QJsonObject &data) { return f.publish("chat_r1", path, data); }
    // Ids go into the JSON as doubles, which hold whole numbers exactly up to 2^53. Millisecond
    // timestamps, used as answer ids below, are far smaller.
    static QJsonObject question(qint64 id, const QString &text)
    {
        return QJsonObject {{"nickname", "Wang"},
                            {"uuid", "s1"},
                            {"id", double(id)},
                            {"time", "2020-03-11 09:00:00"},
                            {"content", ChatBoardFixture::text(text)}};
    }
    // The status of 1 is what the list item later reports as isPrivateAnswered.
    static QJsonObject answer(qint64 id, qint64 questionID)
    {
        return QJsonObject {{"nickname", "Li"},
                            {"uuid", "t2"},
                            {"id", double(id)},
                            {"question_id", double(questionID)},
                            {"time", "2020-03-11 09:01:00"},
                            {"status", 1},
                            {"content", ChatBoardFixture::text("a")}};
    }
    // The handlers hand out their models under a more general type. The cast is unchecked, so the
    // item type named here has to be the one the handler really stores; the same holds for the two
    // helpers below.
    HxListModel<HxAnnouncementListViewData> *announcements() const
    {
        return static_cast<HxListModel<HxAnnouncementListViewData> *>(
            f.kernel->announcementListViewHandler()->announcementDatas());
    }
    static HxListModel<HxQuestionListViewData> *questions(HxQuestionAnswerListViewHandler *handler)
    {
        return static_cast<HxListModel<HxQuestionListViewData> *>(handler->questionDatas());
    }
    static HxListModel<HxAnswerListViewData> *answers(HxQuestionListViewData *question)
    {
        return static_cast<HxListModel<HxAnswerListViewData> *>(question->answerDatas());
    }

    ChatBoardFixture f;
};

void tst_ChatQa::announcementCallsTheWebApi()
{
    f.m_web.addRoute("POST", "/api/v1/announce", ok());
    // The delete is refused on purpose, so that one call succeeds and one fails and the log can be
    // checked for both.
    f.m_web.addRoute("DELETE", "/api/v1/announce/77",
                     HxTestHttpResponse::json(QJsonObject {{"code", 403}, {"msg", "no"}}));
    HxTestLogCapture log;
    const QString content = R"([{"type":"text","data":"exam"}])";
    f.kernel->createAnnouncementMessageInterface()->slotSendMessage(content);
    f.kernel->deleteAnnouncementMessageInterface()->slotSendMessage(77);
    // Both calls return before their requests have reached the server, so the bodies can be read
    // only after this wait.
    QVERIFY(f.m_web.waitForRequests(2));
    const QList<HxTestHttpRequest> posts = f.m_web.requests("POST", "/api/v1/announce");
    QCOMPARE(posts.size(), 1);
    // The slot takes the content as JSON text, but the request has to carry it as a real array
    // under "content", not as a quoted string.
    QCOMPARE(QJsonDocument::fromJson(posts.first().body).object(),
             (QJsonObject {{"content", QJsonDocument::fromJson(content.toUtf8()).array()}}));
    const QList<HxTestHttpRequest> deletes = f.m_web.requests("DELETE", "/api/v1/announce/77");
    QCOMPARE(deletes.size(), 1);
    QVERIFY(deletes.first().body.isEmpty());
    // The failure is logged under the path without the id, and it comes later than the request
    // itself, hence the wait.
    QTRY_COMPARE(log.count("httpDelete api/v1/announce failed: 403"), 1);
    QCOMPARE(log.count("httpPost api/v1/announce failed:"), 0);
    // Nothing shows until the server broadcasts it.
    QCOMPARE(announcements()->size(), 0);
}

void tst_ChatQa::announcementBroadcastsFillAndEmptyBothLists()
{
    QJsonObject data = ChatBoardFixture::boardData(
        42, "2020-03-11 10:00:00",
        QJsonArray {QJsonObject {{"type", "text"}, {"data", "see"}},
                    QJsonObject {{"type", "image"}, {"data", "http://s/ChatPictures/p1_small.png,10,20"}}});
    // An announcement needs no user type in the broadcast: the board row below still reports
    // "announcement".
    data.remove("user_type");
    QVERIFY(publish("chat/announcement_create", data));
    QTRY_COMPARE(announcements()->size(), 1);
    QTRY_COMPARE(f.rows(f.student())->size(), 1);
    HxAnnouncementListViewData *item = announcements()->at(0);
    QCOMPARE(item->messageID(), 42);
    // The list keeps just the time of day from "2020-03-11 10:00:00".
    QCOMPARE(item->time(), "10:00:00");
    QCOMPARE(item->userName(), "Wang");
    QCOMPARE(item->messageBody(),
             "see<br /><img src=\"" + QUrl::fromLocalFile(chatPicturesPath() + "/p1_small.png").toString()
                 + "\" />");
    QCOMPARE(f.rows(f.student())->at(0)->userType(), "announcement");
    // The body shows the thumbnail p1_small.png, while the viewer's list names the full picture
    // p1.png.
    QCOMPARE(f.kernel->announcementImageList(), QStringList {chatPicturesPath() + "/p1.png"});

    // No entry has the id 41. Deleting it must do no harm and must not keep the following delete
    // of 42 from emptying both lists.
    QVERIFY(publish("chat/announcement_delete", QJsonObject {{"id", 41}}));
    QVERIFY(publish("chat/announcement_delete", QJsonObject {{"id", 42}}));
    QTRY_COMPARE(announcements()->size(), 0);
    QTRY_COMPARE(f.rows(f.student())->size(), 0);
}

void tst_ChatQa::questionsAreNumberedInBothLists()
{
    HxQuestionAnswerListViewHandler *all = f.kernel->allQuestionListViewHandler();
    HxQuestionAnswerListViewHandler *open = f.kernel->noAnswerQuestionListViewHandler();
    // A question without content still takes a row in both lists and counts as one, but its body
    // is empty and it uses up no number. So the third row carries the number right after the
    // first.
    QJsonObject incomplete = question(2, "x");
    incomplete.remove("content");
    QVERIFY(publish("chat/question_create", question(1, "why?")));
    QVERIFY(publish("chat/question_create", incomplete));
    QVERIFY(publish("chat/question_create", question(3, "how?")));
    QTRY_COMPARE(questions(all)->size(), 3);
    QCOMPARE(questions(open)->size(), 3);
    QCOMPARE(all->allQuestionCount(), 3);
    QCOMPARE(open->noAnswerQuestionCount(), 3);
    // Both handlers have both counters, but the list of all questions leaves its unanswered
    // counter at 0.
    QCOMPARE(all->noAnswerQuestionCount(), 0);
    const QString first = questions(all)->at(0)->messageBody();
    // The numbering need not begin at 1, so the first number is read from the text, "7. why?"
    // giving 7, and the later one is compared with it. Text without a number gives 0 and fails the
    // next check.
    const int number = first.section(". ", 0, 0).toInt();
    QVERIFY(number >= 1);
    QCOMPARE(first, QString("%1. why?").arg(number));
    QCOMPARE(questions(all)->at(1)->messageBody(), QString());
    QCOMPARE(questions(all)->at(2)->messageBody(), QString("%1. how?").arg(number + 1));
    QCOMPARE(questions(open)->at(2)->messageBody(), QString("%1. how?").arg(number + 1));
    QCOMPARE(questions(all)->at(0)->time(), "2020-03-11 09:00:00");
    // Each list has its own items.
    QVERIFY(questions(all)->at(0) != questions(open)->at(0));
}

// The message names the addressee in one row, but the request carries just the question's id, the
// private flag and the answer. A missing flag is sent as 0.
void tst_ChatQa::answerBodyIsExact_data()
{
    QTest::addColumn<QVariantMap>("message");
    QTest::addColumn<int>("isPrivate");
    const QString body = R"([{"type":"text","data":"yes"}])";
    QTest::newRow("private") << QVariantMap {{"destUserName", "Wang"},
                                             {"destUserID", "s1"},
                                             {"destMessageID", 9},
                                             {"isPrivateAnswered", 1},
                                             {"messageBody", body}}
                             << 1;
    QTest::newRow("no private key") << QVariantMap {{"destMessageID", 9}, {"messageBody", body}} << 0;
}

void tst_ChatQa::answerBodyIsExact()
{
    QFETCH(QVariantMap, message);
    QFETCH(int, isPrivate);
    f.m_web.addRoute("POST", "/api/v1/answer", ok());
    f.kernel->answerMessageInterface()->slotSendMessage(message);
    QVERIFY(f.m_web.waitForRequests(1));
    // Whole objects are compared, so an additional key in the request would fail the test as well
    // as a missing one.
    QCOMPARE(QJsonDocument::fromJson(f.m_web.requests().first().body).object(),
             (QJsonObject {{"id", 9},
                           {"private", isPrivate},
                           {"answer", QJsonArray {QJsonObject {{"type", "text"}, {"data", "yes"}}}}}));
}

void tst_ChatQa::answersJoinTheirQuestionOnce()
{
    HxQuestionAnswerListViewHandler *all = f.kernel->allQuestionListViewHandler();
    HxQuestionAnswerListViewHandler *open = f.kernel->noAnswerQuestionListViewHandler();
    QVERIFY(publish("chat/question_create", question(10, "q")));
    QVERIFY(publish("chat/question_create", question(11, "r")));
    QTRY_COMPARE(questions(open)->size(), 2);
    // Ids taken from the clock do not repeat those of an earlier run, so a last answer id left
    // from then could not make the first broadcast look like a repeat.
    const qint64 base = QDateTime::currentMSecsSinceEpoch();
    QVERIFY(publish("chat/answer_create", answer(base + 1, 10)));
    QVERIFY(publish("chat/answer_create", answer(base + 1, 10))); // the same again: ignored
    QVERIFY(publish("chat/answer_create", answer(base + 2, 10)));
    QVERIFY(publish("chat/answer_create", answer(base + 1, 10))); // after another: shown again
    // Four broadcasts give three rows, because an answer is compared with the one directly before
    // it and not with the whole history: +1 is shown, +1 dropped, +2 shown, +1 shown.
    QTRY_COMPARE(answers(questions(all)->at(0))->size(), 3);
    // Gives a wrongly accepted fourth answer time to arrive; the wait above ends as soon as the
    // size is three.
    QTest::qWait(100);
    QCOMPARE(answers(questions(all)->at(0))->size(), 3);
    HxAnswerListViewData *first = answers(questions(all)->at(0))->at(0);
    QCOMPARE(first->destMessageID(), 10);
    QCOMPARE(first->isPrivateAnswered(), 1);
    QCOMPARE(first->messageBody(), "a");
    QCOMPARE(questions(all)->at(0)->isAnswered(), 1);
    QCOMPARE(questions(all)->at(1)->isAnswered(), 0);
    // The first answer took the question out of the unanswered list, once.
    QCOMPARE(questions(open)->size(), 1);
    QCOMPARE(questions(open)->at(0)->messageID(), 11);
    QCOMPARE(open->noAnswerQuestionCount(), 1);
    // This is the id of the latest answer, not the highest one: base + 2 came in between.
    QCOMPARE(lastAnswerID(), base + 1);
    // Pictures of answers feed the question board's viewer, once per answer shown.
    QJsonObject pictured = answer(base + 3, 11);
    pictured["content"]
        = QJsonArray {QJsonObject {{"type", "image"}, {"data", "http://h/ChatPictures/z_small.png,1,1"}}};
    // Sent twice to show that a dropped repeat adds no second picture. It also answers question
    // 11, the last open one, which brings the unanswered counter to 0.
    QVERIFY(publish("chat/answer_create", pictured));
    QVERIFY(publish("chat/answer_create", pictured));
    QTRY_COMPARE(f.kernel->questionAnswerImageList(), QStringList {chatPicturesPath() + "/z.png"});
    QTest::qWait(100);
    QCOMPARE(f.kernel->questionAnswerImageList().size(), 1);
    QCOMPARE(open->noAnswerQuestionCount(), 0);
}

void tst_ChatQa::questionListOperations()
{
    HxQuestionAnswerListViewHandler handler;
    QVariantList page;
    // The id 2 is there twice on purpose: appending does not filter duplicates, and the calls
    // below that look up a question by id have to reach both rows.
    for (qint64 id : {1, 2, 2, 4})
        page << QVariantMap {{"messageID", id}, {"userName", "s"}};
    handler.slotAppendQuestionData(page);
    // The counter is set from outside and not derived from the rows, as it can be changed to 5
    // while the list holds four.
    handler.setAllQuestionCount(4);
    handler.setIsBanQuestion(1);
    QCOMPARE(questions(&handler)->size(), 4);
    QVERIFY(handler.setProperty("allQuestionCount", 5));
    QCOMPARE(handler.allQuestionCount(), 5);
    // The answers of a page, keyed by the row of their question.
    handler.slotAddAnswerData(
        QVariantMap {{"3", QVariantList {QVariantMap {{"messageID", 7}}, QVariantMap {{"messageID", 8}}}}});
    QCOMPARE(answers(questions(&handler)->at(3))->size(), 2);
    QCOMPARE(questions(&handler)->at(3)->isAnswered(), 1);
    // Looks the question up by message id: 4 is the question in row 3, which has just received two
    // answers. An unknown id gives -1, which keeps it apart from a question with no answers.
    QCOMPARE(handler.slotGetAnswerCount(4), 2);
    QCOMPARE(handler.slotGetAnswerCount(99), -1);
    handler.slotAppendAnswerData(99, QVariantMap {{"messageID", 1}}); // no such row: nothing
    // The answer goes to both questions with the id 2, in rows 1 and 2.
    handler.slotInsertAnswerData(QVariantMap {{"destMessageID", 2}, {"messageID", 5}});
    QCOMPARE(answers(questions(&handler)->at(1))->size(), 1);
    QCOMPARE(answers(questions(&handler)->at(2))->size(), 1);
    // A visibility written through the property system reads back as 0 or 1.
    HxQuestionListViewData *row = questions(&handler)->at(0);
    QVERIFY(row->setProperty("answerViewVisible", 2));
    QCOMPARE(row->property("answerViewVisible").toInt(), 1);
    // Removes both rows with that id, so four rows become two and the question with id 4 moves up
    // to row 1.
    handler.slotRemoveQuestionData(2);
    QCOMPARE(questions(&handler)->size(), 2);
    QCOMPARE(questions(&handler)->at(1)->messageID(), 4);
    // Clearing drops the rows but leaves the counter and the ban as they were set.
    handler.slotClear();
    QCOMPARE(questions(&handler)->size(), 0);
    QCOMPARE(handler.allQuestionCount(), 5);
    QCOMPARE(handler.isBanQuestion(), 1);
}

int main(int argc, char *argv[])
{
    // The application has to exist before the test object, whose fixture relies on a running event
    // loop for its servers and broadcasts.
    QGuiApplication app(argc, argv);
    tst_ChatQa test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_chatqa.moc"
