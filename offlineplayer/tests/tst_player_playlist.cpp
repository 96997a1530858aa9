// The player window's play list: items from the store, positions saved on
// leaving an item and on closing, one record per left item, and a close that
// always gets its answer.
#include "hxdbmanager.h"
#include "hxdbmanager_p.h"
#include "hxlearnrecordlist.h"
#include "hxplayervideoitem.h"
#include "hxplayervideolist.h"
#include "hxwebapi.h"
#include "playertestsupport.h"

#include <QtTest>
#include <QNetworkReply>

using namespace playertest;

namespace {
const char kRecords[] = "/rec/api/v1/course/learn/save";

// Takes the first record of the request; these tests expect one record per upload.
QJsonObject recordOf(const HxTestHttpRequest &request)
{
    return bodyOf(request).value("local_records").toArray().at(0).toObject();
}
} // namespace

class TestPlayerPlaylist : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void itemsComeFromTheStore();
    void leavingAndClosingSaveAndReport();
    void closeWhileALeftItemIsPending();
    void closeAlwaysAnswers_data();
    void closeAlwaysAnswers();

private:
    HxTestHttpServer m_server;
    QTemporaryDir m_dir;
};

// The rows are written once for all slots, and positions saved by one slot stay for the next.
// itemsComeFromTheStore() expects the position 7 written here, so it has to run before the slots
// that play p1.
void TestPlayerPlaylist::initTestCase()
{
    configure(m_server, m_dir.filePath("machine-id"));
    QVERIFY(m_server.start());
    new HxWebApi(QCoreApplication::instance());
    HxDBManagerPrivate::reopen("player");
    HxDBManager *store = HxDBManager::instance();
    for (const QString &id : {"p1", "p2", "p3"}) {
        store->insertDownload({{"lesson_id", id},
                               {"lesson_name", "N" + id},
                               {"save_path", "/v/" + id + ".mp4"},
                               {"current_postion", 7},
                               {"totle_time", 2710},
                               {"parent_id", "a_b_c"}});
        store->insertLesson({{"lesson_id", id},
                             {"lesson_type", id == QString("p2") ? "0" : "0_2"},
                             {"parent_id", "a_b_c"},
                             {"video_length", 2710}});
    }
}

// Runs before each slot and each data row, so request counts start at 0 and a ticket or route
// changed by one case does not reach the next.
void TestPlayerPlaylist::init()
{
    HxWebApi::instance()->setTicket("T");
    m_server.clearRoutes();
    m_server.clearRequests();
    m_server.addRoute("POST", kRecords, reply(QJsonObject()));
}

void TestPlayerPlaylist::itemsComeFromTheStore()
{
    HxPlayerVideoList list;
    QSignalSpy current(&list, &HxPlayerVideoList::currentItemChanged);
    // "none" is not in the store and is left out, so the three others close ranks. The first
    // becomes current, with a single change signal for the whole load.
    list.getListModelData({"p1", "none", "p2", "p3"});
    QCOMPARE(list.count(), 3);
    QCOMPARE(list.currentIndex(), 0);
    QCOMPARE(list.currentItem()->lessonId(), QString("p1"));
    QCOMPARE(list.currentItem()->postion(), 7);
    QCOMPARE(list.currentItem()->duration(), 2710);
    QCOMPARE(list.currentItem()->url(), QString("/v/p1.mp4"));
    QCOMPARE(current.count(), 1);
    // With no known id the list becomes empty, yet the current item stays p1: a caller must not
    // take a current item as proof that the list has rows.
    list.getListModelData({"none"});
    QCOMPARE(list.currentItem()->lessonId(), QString("p1"));
    QCOMPARE(list.count(), 0);
}

void TestPlayerPlaylist::leavingAndClosingSaveAndReport()
{
    HxPlayerVideoList list;
    QSignalSpy finished(&list, &HxPlayerVideoList::uploadRecordFinished);
    list.getListModelData({"p1", "p2", "p3"});
    // Neither call leaves the item: 0 is already current, and 3 is one past the last index of
    // three items. So no record is sent.
    list.setCurrentPlayItem(0);
    list.setCurrentPlayItem(3);
    QCOMPARE(m_server.requestCount(), 0);
    // Positions are cut to whole seconds, not rounded: 125.7 is reported and stored as 125.
    list.updatePostion(125.7);
    list.setCurrentPlayItem(1);
    QCOMPARE(list.currentItem()->lessonId(), QString("p2"));
    QTRY_COMPARE(m_server.requestCount("POST", kRecords), 1);
    QJsonObject record = recordOf(m_server.lastRequest());
    QCOMPARE(record.value("current_position").toInt(), 125);
    // The position travels as a JSON number, while the length beside it is text.
    QVERIFY(record.value("current_position").isDouble());
    QCOMPARE(record.value("length").toString(), QString("2710"));
    // The stored type "0_2" is split into lesson type 0 and course type 2, and cid is the last
    // part of "a_b_c".
    QCOMPARE(record.value("lesson_type").toString(), QString("0"));
    QCOMPARE(record.value("course_type").toString(), QString("2"));
    QCOMPARE(record.value("cid").toString(), QString("c"));
    QCOMPARE(record.value("is_online").toString(), QString("0"));
    QCOMPARE(HxDBManager::instance()->getPlayItem({"p1"}).value(0).toMap().value("postion").toInt(), 125);
    // Leaving an item sends its record silently; uploadRecordFinished is kept for closing, so the
    // player window cannot close on the wrong answer.
    QTest::qWait(100);
    QCOMPARE(finished.count(), 0);

    list.updatePostion(42.9);
    list.closePlayer();
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    // Read after the signal, when the last request is the one sent by closing, for p2.
    record = recordOf(m_server.lastRequest());
    QCOMPARE(record.value("lesson_type").toString(), QString("0"));
    // p2 is stored with type "0" and no course part, and the record then reports course type 1.
    QCOMPARE(record.value("course_type").toString(), QString("1"));
    QCOMPARE(record.value("current_position").toInt(), 42);

    HxLearnRecordList history;
    history.getListModelData();
    // All three downloads are listed, p3 included although this slot never made it current; p2,
    // the last one saved, comes first.
    QCOMPARE(history.recordModel()->rowCount(), 3);
    const QVariant first = history.recordModel()->index(0, 0).data(Qt::UserRole + 2);
    QCOMPARE(first.value<QObject *>()->property("lessonId").toString(), QString("p2"));
}

// Closing while the record of p1 is still unanswered gives its answer at once, with false, instead
// of waiting. The position of p2 is still saved, but no record is sent for it.
void TestPlayerPlaylist::closeWhileALeftItemIsPending()
{
    m_server.addRoute("POST", kRecords, reply(QJsonObject()).withDelay(500));
    HxPlayerVideoList list;
    QSignalSpy finished(&list, &HxPlayerVideoList::uploadRecordFinished);
    list.getListModelData({"p1", "p2"});
    list.updatePostion(3);
    list.setCurrentPlayItem(1);
    list.updatePostion(9);
    list.closePlayer();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(HxDBManager::instance()->getPlayItem({"p2"}).value(0).toMap().value("postion").toInt(), 9);
    // Longer than the 500 ms delay: the late answer for p1 must neither start another request nor
    // give a second signal.
    QTest::qWait(700);
    QCOMPARE(m_server.requestCount(), 1);
    QCOMPARE(finished.count(), 1);
}

void TestPlayerPlaylist::closeAlwaysAnswers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("success");
    QTest::newRow("no current item") << "empty" << false;
    QTest::newRow("no ticket") << "ticket" << false;
    QTest::newRow("not json") << "html" << false;
    QTest::newRow("network error") << "hangup" << false;
    QTest::newRow("no answer") << "silent" << false;
}

void TestPlayerPlaylist::closeAlwaysAnswers()
{
    QFETCH(QString, kind);
    QFETCH(bool, success);
    // init() has just set a ticket, so this case has to take it away again.
    if (kind == "ticket")
        HxWebApi::instance()->setTicket(QString());
    if (kind == "html")
        m_server.addRoute("POST", kRecords, HxTestHttpResponse(200, "<html>"));
    if (kind == "hangup")
        m_server.addRoute("POST", kRecords, HxTestHttpResponse::hangUp());
    if (kind == "silent")
        m_server.addRoute("POST", kRecords, HxTestHttpResponse::noAnswer());
    {
        HxPlayerVideoList list;
        // Shortened so that the case where the server never answers ends soon; the wait of 5000 ms
        // below leaves ample room for it.
        list.setCloseTimeout(1000);
        QSignalSpy finished(&list, &HxPlayerVideoList::uploadRecordFinished);
        // An unknown id leaves the list without a current item, and closing must answer even then.
        list.getListModelData(kind == "empty" ? QStringList {"none"} : QStringList {"p3"});
        list.closePlayer();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
        QCOMPARE(finished.at(0).at(0).toBool(), success);
        // Time for a second signal, for instance from the timeout after a failed reply, to show
        // itself.
        QTest::qWait(200);
        QCOMPARE(finished.count(), 1);
    }
    // The list gone, no request of its own stays open, answered or not.
    QTRY_VERIFY(HxWebApi::instance()->findChildren<QNetworkReply *>().isEmpty());
}

QTEST_GUILESS_MAIN(TestPlayerPlaylist)
#include "tst_player_playlist.moc"
