// The lesson download queue against the HTTP peer: two transfers at a time,
// the names of the saved files, the download row and its learning record,
// failures, and cancelling.
#include "hxdbmanager.h"
#include "hxdbmanager_p.h"
#include "hxdownloadlist.h"
#include "hxlessonnode.h"
#include "hxtestffmpeg.h"
#include "hxwebapi.h"
#include "playertestsupport.h"

#include <QtTest>

using namespace playertest;

namespace {

// One updateDownloadState signal, reduced to the two arguments the tests compare.
struct StateChange
{
    QString id;
    // In the sequences below 1 is a lesson waiting for a slot, 2 one being transferred, 3
    // complete, 4 failed and 0 cancelled; downloadState() answers -1 for a lesson the list no
    // longer holds.
    int state;
};

// Reads the recorded arguments by position, so the signal has to carry the lesson id first and the
// state second. The order of emission is kept, because the tests check order as well as values.
QList<StateChange> states(const QSignalSpy &spy)
{
    QList<StateChange> list;
    for (const QList<QVariant> &args : spy)
        list << StateChange {args.at(0).toString(), args.at(1).toInt()};
    return list;
}

// Turns the changes into one line such as "a=2 b=2 c=1", so a single comparison covers ids, states
// and order, and a failed check prints the whole sequence.
QString describe(const QList<StateChange> &changes)
{
    QStringList parts;
    for (const StateChange &c : changes)
        parts << c.id + "=" + QString::number(c.state);
    return parts.join(' ');
}

} // namespace

// The slots share one HxDownloadList, one HTTP peer and one store that is opened only once. Lesson
// rows stay in that store from test to test, so each test uses ids of its own, and init() waits
// for the shared queue to run empty before the next test sets up its routes.
class TestPlayerDownloads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void targetNames_data();
    void targetNames();
    void twoAtATimeAndTheRowOfEach();
    void failureFreesTheSlot();
    void serverNameIsTaken();
    void cancelling();

private:
    HxLessonNode *lesson(const QString &id, const QString &path, const QString &parentId = "c_p_9");

    HxTestHttpServer m_server;
    QTemporaryDir m_dir;
    // Bytes of a generated clip, served as the body of the downloads and compared with the file
    // that is saved.
    QByteArray m_video;
};

void TestPlayerDownloads::initTestCase()
{
    configure(m_server, m_dir.filePath("machine-id"));
    QVERIFY(m_server.start());
    // The application object owns the instance; the tests reach it through HxWebApi::instance().
    new HxWebApi(QCoreApplication::instance());
    // The same "T" is expected later in the mivon-ticket header of the learning record.
    HxWebApi::instance()->setTicket("T");
    const QString file = m_dir.filePath("lesson.mp4");
    HxTestMediaOptions options;
    options.seconds = 1;
    QString error;
    QVERIFY2(HxTestFfmpeg::makeMediaFile(file, options, &error), qPrintable(error));
    QFile video(file);
    QVERIFY(video.open(QIODevice::ReadOnly));
    m_video = video.readAll();
    HxDBManagerPrivate::reopen("downloader");
    QDir().mkpath(dataFolder() + "/files");
}

void TestPlayerDownloads::init()
{
    // hasDownloadTash() is true when nothing is queued or running, the opposite of how it reads.
    // Waiting for it keeps a transfer left over from the previous test from meeting routes that
    // have just been cleared.
    QTRY_VERIFY_WITH_TIMEOUT(HxDownloadList::instance()->hasDownloadTash(), 15000);
    m_server.clearRoutes();
    m_server.clearRequests();
    // A completed download posts its learning record here, so the route is put back after each
    // clearing.
    m_server.addRoute("POST", "/rec/api/v1/course/learn/save", reply(QJsonObject()));
}

// Makes a node ready for downloadFile() and a matching store row that is not yet downloaded. The
// node belongs to the test object and not to the calling test, so it outlives a transfer that is
// still running when the test function returns.
HxLessonNode *TestPlayerDownloads::lesson(const QString &id, const QString &path, const QString &parentId)
{
    auto *node = new HxLessonNode(id, this);
    node->setLessonId(id);
    node->setName("Lesson " + id);
    node->setType("0");
    node->setCourseType("2");
    // 45 * 60 + 10 = 2710 seconds, the figure expected both in the download row and in the
    // learning record.
    node->setDuration("00:45:10");
    // The third part of the default "c_p_9" comes back as the cid "9" of the record.
    node->setParentId(parentId);
    node->setDownloadUrl(m_server.url(path).toString());
    HxDBManager::instance()->insertLesson({{"lesson_id", id}, {"is_download", 0}});
    return node;
}

// Each row gives the file name expected inside the folder: id, underscore, cleaned name, then an
// ending that depends on the type. Type 0 gets ".mp4" whatever the URL says, while type 1 takes
// the ending from the URL.
void TestPlayerDownloads::targetNames_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("file");
    QTest::newRow("video") << "12"
                           << "Intro" << 0 << "http://h/v"
                           << "12_Intro.mp4";
    QTest::newRow("document") << "3"
                              << "Notes" << 1 << "http://h/a/notes.pdf"
                              << "3_Notes.pdf";
    // Type 3 gets no ending, even though its URL has one.
    QTest::newRow("recorded class") << "4"
                                    << "Live" << 3 << "http://h/x.mp4"
                                    << "4_Live";
    // Slashes and backslashes become underscores while dots stay. With the separators gone,
    // "../.." is plain text in one file name and cannot lead out of the folder.
    QTest::newRow("separators in the name") << "5"
                                            << "../../etc/x\\y" << 0 << ""
                                            << "5_.._.._etc_x_y.mp4";
    QTest::newRow("control characters") << "6" << QString("a\nb\tc") << 0 << ""
                                        << "6_a_b_c.mp4";
    // The text after the last dot of this URL is "/evil". Taken as an ending it would bring a
    // slash into the file name, so none is added.
    QTest::newRow("path in the ending") << "7"
                                        << "D" << 6 << "http://h/f.pdf/../../evil"
                                        << "7_D";
    // An ending of nine letters is dropped, not shortened.
    QTest::newRow("long ending") << "8"
                                 << "D" << 1 << "http://h/f.abcdefghi"
                                 << "8_D";
    QTest::newRow("no dot") << "9"
                            << "D" << 1 << "http://h/file"
                            << "9_D";
}

void TestPlayerDownloads::targetNames()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QString, url);
    QFETCH(QString, file);
    // targetPath() is static and is called without the queue, so these rows need neither server
    // nor store.
    QCOMPARE(HxDownloadList::targetPath("/dl", id, name, type, url), "/dl/" + file);
    // The character takes three bytes in UTF-8, so the name starts at 900 bytes. The limit is
    // checked in bytes, since 204 such characters would still be 612 bytes long.
    const QString long_ = HxDownloadList::targetPath("/dl", "1", QString(300, QChar(0x4e2d)), 0, "");
    QVERIFY(QFileInfo(long_).fileName().toUtf8().size() <= 204);
    QCOMPARE(QFileInfo(long_).path(), QString("/dl"));
}

void TestPlayerDownloads::twoAtATimeAndTheRowOfEach()
{
    HxDownloadList *list = HxDownloadList::instance();
    // The delay keeps the first two transfers open long enough to see whether a third request is
    // sent beside them.
    m_server.addRoute("GET", "/v/*", HxTestHttpResponse(200, m_video, "video/mp4").withDelay(700));
    QSignalSpy changes(list, &HxDownloadList::updateDownloadState);
    QSignalSpy idle(list, &HxDownloadList::endAllDownlaod);
    HxLessonNode *a = lesson("a", "/v/a");
    list->downloadFile(a);
    list->downloadFile(lesson("b", "/v/b", "c_p_9_sub_x"));
    list->downloadFile(lesson("c", "/v/c", "solo"));
    // No event loop has run since the calls, so these states are reported from inside
    // downloadFile() itself. The spies therefore have to exist before the first call.
    QCOMPARE(describe(states(changes)), QString("a=2 b=2 c=1"));
    QCOMPARE(list->downloadState("a"), 2);
    QCOMPARE(list->downloadState("c"), 1);
    // A lesson page opened meanwhile shows what the list holds of its
    // lessons, not what the store says.
    for (const QString id : {"a", "c"}) {
        HxLessonNode shown(id, nullptr);
        shown.updateFromJson(QJsonObject {{"lesson_id", id}, {"lesson_type", 0}}, QString(), "c_p_9");
        QCOMPARE(int(shown.downloadState()), list->downloadState(id));
    }
    QVERIFY(!list->hasDownloadTash());
    QTRY_COMPARE(m_server.requestCount("GET", "/v/*"), 2);
    // 300 ms lies well inside the 700 ms delay, so a third transfer started too early would show
    // up in the count.
    QTest::qWait(300);
    QCOMPARE(m_server.requestCount("GET", "/v/*"), 2);
    QTRY_COMPARE(m_server.requestCount("GET", "/v/*"), 3);
    // The third starts only once one of the first two is complete.
    const QString text = describe(states(changes));
    // Either of the first two may finish first, so both orders are accepted.
    QVERIFY2(text.startsWith("a=2 b=2 c=1 a=3") || text.startsWith("a=2 b=2 c=1 b=3"), qPrintable(text));
    // Position in the text stands for order in time: "c=2" has to come after the first "=3". If it
    // were absent, indexOf() would give -1 and the check would fail.
    QVERIFY2(text.indexOf("c=2") > text.indexOf("=3"), qPrintable(text));
    QTRY_COMPARE_WITH_TIMEOUT(idle.count(), 1, 10000);
    // Three changes from the calls, one when c moves from waiting to running, and three
    // completions.
    QCOMPARE(changes.size(), 7);
    QVERIFY(describe(states(changes)).endsWith("c=3"));
    QVERIFY(list->hasDownloadTash());

    HxDBManager *store = HxDBManager::instance();
    const QString dl = dataFolder() + "/files";
    QCOMPARE(store->getSavePath("a"), dl + "/a_Lesson a.mp4");
    QFile saved(dl + "/a_Lesson a.mp4");
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), m_video);
    QCOMPARE(store->getDownloadState("a"), 3);
    QJsonObject row;
    for (const QJsonValue &v : store->getDownloadListJson()) {
        if (v.toObject().value("lesson_id") == "a")
            row = v.toObject();
    }
    QCOMPARE(row.value("totle_time").toInt(), 2710);
    QCOMPARE(row.value("file_name").toString(), QString("a_Lesson a.mp4"));
    QCOMPARE(row.value("parent_id").toString(), QString("c_p_9"));
    QVERIFY(qAbs(row.value("downlaod_time").toDouble() - QDateTime::currentMSecsSinceEpoch()) < 60000);

    // One record per completed file while no earlier one is pending.
    QTRY_VERIFY(m_server.requestCount("POST", "/rec/api/v1/course/learn/save") >= 1);
    const HxTestHttpRequest post = m_server.requests("POST", "/rec/api/v1/course/learn/save").first();
    QCOMPARE(post.header("mivon-ticket"), QByteArray("T"));
    const QJsonObject body = bodyOf(post);
    QCOMPARE(body.value("device_source").toString(), QString("101"));
    QCOMPARE(body.value("Content-Type").toString(), QString("application/json; charset=utf-8"));
    const QJsonObject record = body.value("local_records").toArray().at(0).toObject();
    QCOMPARE(record.value("action").toString(), QString("2"));
    // The length has to be a JSON number, whereas is_online and current_position are sent as
    // strings.
    QVERIFY(record.value("length").isDouble());
    QCOMPARE(record.value("length").toInt(), 2710);
    QCOMPARE(record.value("is_online").toString(), QString("0"));
    QCOMPARE(record.value("current_position").toString(), QString("0"));
    const QString id = record.value("lesson_id").toString();
    QVERIFY(id == "a" || id == "b");
    QCOMPARE(record.value("cid").toString(), QString("9"));
    if (id == "b")
        QCOMPARE(record.value("lesson_id").toString(), QString("sub_x"));
}

// Two lessons without a route take both slots, so "ok" can only start once a failure has given one
// back.
void TestPlayerDownloads::failureFreesTheSlot()
{
    HxDownloadList *list = HxDownloadList::instance();
    m_server.addRoute("GET", "/v/ok", HxTestHttpResponse(200, m_video).withDelay(300));
    QSignalSpy changes(list, &HxDownloadList::updateDownloadState);
    QSignalSpy idle(list, &HxDownloadList::endAllDownlaod);
    list->downloadFile(lesson("m1", "/v/missing1"));
    list->downloadFile(lesson("m2", "/v/missing2"));
    list->downloadFile(lesson("ok", "/v/ok"));
    QTRY_COMPARE_WITH_TIMEOUT(idle.count(), 1, 15000);
    QString text = describe(states(changes));
    QVERIFY2(text.startsWith("m1=2 m2=2 ok=1"), qPrintable(text));
    // The two failures may come in either order. "ok" ends the sequence because its reply is held
    // back by 300 ms.
    QVERIFY2(text.contains("m1=4") && text.contains("m2=4") && text.endsWith("ok=3"), qPrintable(text));
    // State 4 is only what the signal reports; the store keeps the lesson as not downloaded, with
    // no path.
    QCOMPARE(HxDBManager::instance()->getDownloadState("m1"), 0);
    QCOMPARE(HxDBManager::instance()->getSavePath("m1"), QString());
}

// Without the header the file would be "n_Lesson n.mp4". The name sent by the server replaces it,
// but the folder stays the download folder.
void TestPlayerDownloads::serverNameIsTaken()
{
    HxDownloadList *list = HxDownloadList::instance();
    m_server.addRoute("GET", "/v/named",
                      HxTestHttpResponse(200, m_video)
                          .withHeader("Content-Disposition", "attachment; filename=\"served.mp4\""));
    QSignalSpy idle(list, &HxDownloadList::endAllDownlaod);
    list->downloadFile(lesson("n", "/v/named"));
    QTRY_COMPARE_WITH_TIMEOUT(idle.count(), 1, 10000);
    const QString path = HxDBManager::instance()->getSavePath("n");
    QCOMPARE(QFileInfo(path).path(), dataFolder() + "/files");
    QVERIFY2(QFileInfo(path).fileName().startsWith("served"), qPrintable(path));
    QVERIFY(QFileInfo(path).isFile());
}

void TestPlayerDownloads::cancelling()
{
    HxDownloadList *list = HxDownloadList::instance();
    // The stalled reply never completes, so running lessons hold their slots until they are
    // cancelled.
    m_server.addRoute("GET", "/v/stall", HxTestHttpResponse(200, m_video).withStallAfter(1000));
    QSignalSpy changes(list, &HxDownloadList::updateDownloadState);
    QSignalSpy idle(list, &HxDownloadList::endAllDownlaod);
    QSignalSpy begun(list, &HxDownloadList::beginDownlaod);
    // Cancelling an empty queue reports nothing, not even that all downloads have ended.
    list->cancelAllDownloadOperation();
    QCOMPARE(changes.count() + idle.count(), 0);

    HxLessonNode *x = lesson("x", "/v/stall");
    list->downloadFile(x);
    list->downloadFile(lesson("y", "/v/stall"));
    list->downloadFile(lesson("z", "/v/stall"));
    // A second node with the id of a queued lesson is ignored, just like the same node passed
    // twice: five calls, three beginnings. The waiting z counts as begun too.
    list->downloadFile(lesson("z", "/v/stall"));
    list->downloadFile(x);
    QCOMPARE(begun.count(), 3);
    QTRY_COMPARE(m_server.requestCount("GET", "/v/stall"), 2);
    changes.clear();
    list->cancelDownload("x");
    // Cancelling x hands its slot to z within the same call. The end of all downloads is not
    // reported, because y and z are still running.
    QCOMPARE(describe(states(changes)), QString("x=0 z=2"));
    QCOMPARE(idle.count(), 0);
    QTRY_COMPARE(m_server.requestCount("GET", "/v/stall"), 3);
    // Cleared so that the count below covers only y and z.
    changes.clear();
    list->cancelAllDownloadOperation();
    QCOMPARE(changes.count(), 2);
    QCOMPARE(idle.count(), 1);
    QVERIFY(list->hasDownloadTash());
    QCOMPARE(list->downloadState("y"), -1);
    // What had arrived of x must not be left under its final name.
    QVERIFY(!QFileInfo::exists(dataFolder() + "/files/x_Lesson x.mp4"));
}

QTEST_GUILESS_MAIN(TestPlayerDownloads)
#include "tst_player_downloads.moc"
