// A chapter's lesson titles and lessons: the mixedlesson reply, the stored
// rows and the offline load, the collectors, and the viewing record.
#include "hxdbmanager.h"
#include "hxdbmanager_p.h"
#include "hxlessoninfo.h"
#include "hxlessoninfoitem.h"
#include "hxlessonnode.h"
#include "hxlessonrows.h"
#include "hxlistmodel.h"
#include "hxofflineplayer.h"
#include "hxwebapi.h"
#include "playertestsupport.h"

#include <QUrlQuery>
#include <QtTest>

using namespace playertest;

namespace {

// Builds one lesson of a reply from defaults, all text but the sequence. Entries of extra go in
// last, and QJsonObject::insert() replaces a key already present, so a caller can override a
// default: {"video_length", 3725} turns the text "3725" into a number.
QJsonObject lessonJson(const QString &id, const QString &type, int sequence, const QJsonObject &extra = {})
{
    QJsonObject object {{"lesson_id", id},
                        {"lesson_name", "L" + id},
                        {"lesson_type", type},
                        {"course_type", "2"},
                        {"course_id", "10"},
                        {"parent_id", "20"},
                        {"cid", "30"},
                        {"sequence", sequence},
                        {"video_length", "3725"},
                        {"url_download", "http://files/" + id + ".mp4"},
                        {"url_link", "http://link/" + id},
                        {"url_liveshow", "http://live/" + id},
                        {"url_online", "http://online/" + id}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// Title 10 is listed before title 9, and v2 before v1, so the tests can tell an ordering from a
// plain copy. k carries three lessons under sub_files while bare7 has the same type and none; rec
// and plain9 differ in whether extend_brisek holds JSON or an address; n gives its length as a
// number.
QByteArray mixedReply()
{
    const QJsonArray first = {
        lessonJson("v2", "0", 2),
        lessonJson("v1", "0", 1),
        lessonJson(
            "k", "7", 3,
            {{"sub_files",
              QJsonArray {lessonJson("s1", "0", 1), lessonJson("s2", "1", 2), lessonJson("s3", "0", 3)}}}),
        lessonJson("bare7", "7", 4),
        lessonJson("rec", "9", 5, {{"extend_brisek", R"({"lesson_id":"55&x=1","cid":"7"})"}}),
        lessonJson("plain9", "9", 6, {{"extend_brisek", "http://elsewhere/study"}}),
        lessonJson("n", "0", 7, {{"video_length", 3725}}),
    };
    const QJsonArray titles
        = {QJsonObject {{"course_id", "10"}, {"catalog_name", "Ten"}, {"list", first}},
           QJsonObject {{"course_id", "9"}, {"catalog_name", "Nine"}, {"list", QJsonArray()}}};
    return QJsonDocument(QJsonObject {{"code", 0}, {"data", QJsonObject {{"lesson_list", titles}}}}).toJson();
}

template<class T> QList<T *> itemsOf(const QAbstractListModel *model)
{
    QList<T *> items;
    // Testing model in the condition makes a null model read as an empty list, so a title without
    // lessons needs no special case.
    for (int row = 0; model && row < model->rowCount(); ++row)
        items << model->index(row, 0).data(Internals::HxListModel::ModelDataRole).value<T *>();
    return items;
}

// Searches title by title and returns the first node with that id, or null. Most callers use the
// result at once, so an id missing from the titles ends the run with a crash and not with a failed
// comparison.
HxLessonNode *find(const HxLessonInfo &info, const QString &id)
{
    for (HxlessonInfoItem *title : itemsOf<HxlessonInfoItem>(info.lessonTitlesModel())) {
        for (HxLessonNode *lesson : title->lessons()) {
            if (lesson->lessonId() == id)
                return lesson;
        }
    }
    return nullptr;
}

} // namespace

// Qt Test runs the slots in the order declared. The server's requests are not cleared between
// them, so rowsAreStoredAndLoadOffline() and the start of viewingRecord(), which expect a count of
// 0, also depend on the slots before them sending nothing.
class TestPlayerLessons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pageRowsFollowTheTitles();
    void replyBecomesTitlesAndLessons();
    void rowsAreStoredAndLoadOffline();
    void collectorsResetMissingFiles();
    void viewingRecord();
    void durationsReadAsTheKernelWritesThem();
    void storedRowsFollowEachLesson_data();
    void storedRowsFollowEachLesson();

private:
    HxTestHttpServer m_server;
    QTemporaryDir m_dir;
};

void TestPlayerLessons::initTestCase()
{
    configure(m_server, m_dir.filePath("machine-id"));
    QVERIFY(m_server.start());
    // The application owns the object, so it outlives the test object and the lists and nodes made
    // inside the slots.
    new HxWebApi(QCoreApplication::instance());
    // The slots that check stored rows reopen the store under a name of their own, so that rows
    // written by another slot do not take part.
    HxDBManagerPrivate::reopen("lessons");
}

void TestPlayerLessons::replyBecomesTitlesAndLessons()
{
    HxLessonInfo info;
    // Names the chapter the next reply belongs to; it comes back below as the parent id of the
    // titles.
    info.downloadLessonTitles("chapter-1");
    info.handleReplyBody(mixedReply());
    const QList<HxlessonInfoItem *> titles = itemsOf<HxlessonInfoItem>(info.lessonTitlesModel());
    QCOMPARE(titles.size(), 2);
    // The reply had 10 first. Comparing the ids as text would also put "10" before "9", so this
    // order needs the numbers.
    QCOMPARE(titles.at(0)->id(), QString("9"));
    QCOMPARE(titles.at(1)->id(), QString("10"));
    QCOMPARE(titles.at(1)->parentId(), QString("chapter-1"));
    // A title whose list is empty has no lessons model at all, not an empty one.
    QVERIFY(!titles.at(0)->lessonsModel());
    QStringList ids;
    for (HxLessonNode *lesson : titles.at(1)->lessons())
        ids << lesson->lessonId();
    // The order follows the sequence, with the lessons of k raised to the level of the others and
    // k itself gone. Where two share a sequence, the one listed earlier stays ahead: v1 and s1
    // both have 1, v2 and s2 both have 2.
    QCOMPARE(ids, QStringList({"v1", "s1", "v2", "s2", "s3", "bare7", "rec", "plain9", "n"}));

    // The parent id joins course_id, parent_id and cid with underscores; a lesson from sub_files
    // also gets the id of the lesson that held it, here k.
    QCOMPARE(find(info, "s2")->parentId(), QString("10_20_30_k"));
    QCOMPARE(find(info, "s2")->courseType(), QString("2"));
    QCOMPARE(find(info, "s2")->downloadUrl(), QString("http://files/s2.mp4"));
    QCOMPARE(find(info, "v1")->parentId(), QString("10_20_30"));
    // 3725 seconds are 1 * 3600 + 2 * 60 + 5.
    QCOMPARE(find(info, "v1")->duration(), QString("01:02:05"));
    // The length is taken from text only: the same 3725 sent as a JSON number counts as zero.
    QCOMPARE(find(info, "n")->duration(), QString("00:00:00"));
    QCOMPARE(find(info, "bare7")->downloadUrl(), QString());
    // An extend_brisek that is not JSON is used as the address itself, in place of url_download.
    QCOMPARE(find(info, "plain9")->downloadUrl(), QString("http://elsewhere/study"));
    // For rec the JSON in extend_brisek supplies the ids of a study page address. Only the path is
    // compared with the server's, then the query items one by one, so the order of the items is
    // free.
    const QUrl study(find(info, "rec")->downloadUrl());
    QCOMPARE(study.path(), m_server.url("/api/index/study.html").path());
    const QUrlQuery query(study);
    // The id contains "&x=1", which must travel percent-encoded. FullyDecoded is needed to get the
    // & back, since the default decoding leaves it as %26; unencoded, it would have split off an
    // item named x, which the last check rules out.
    QCOMPARE(query.queryItemValue("lid", QUrl::FullyDecoded), QString("55&x=1"));
    QCOMPARE(query.queryItemValue("cid", QUrl::FullyDecoded), QString("7"));
    QCOMPARE(query.queryItemValue("action"), QString("getlive"));
    QCOMPARE(query.queryItemValue("course_live"), QString("1"));
    QVERIFY(!query.hasQueryItem("x"));
}

void TestPlayerLessons::rowsAreStoredAndLoadOffline()
{
    HxDBManagerPrivate::reopen("lessons-offline");
    {
        // The block destroys the online list before the store is read, so the checks below cannot
        // lean on its nodes.
        HxLessonInfo online;
        online.downloadLessonTitles("chapter-2");
        online.handleReplyBody(mixedReply());
    }
    HxDBManager *store = HxDBManager::instance();
    const QJsonObject v1 = store->getLesson("v1");
    // The stored type joins lesson_type and course_type, "0" and "2", in one column; loading has
    // to split them again. The length is stored as a number although the reply had text.
    QCOMPARE(v1.value("lesson_type").toString(), QString("0_2"));
    QCOMPARE(v1.value("video_length").toInt(), 3725);
    QCOMPARE(v1.value("parent_id").toString(), QString("10_20_30"));
    QCOMPARE(store->getLessonTitleList("chapter-2").size(), 2);
    QJsonObject nine;
    // If no title 9 is stored, nine stays empty and the comparison of its lesson_count fails, so
    // the loop needs no check of its own.
    for (const QJsonValue &v : store->getLessonTitleListJson()) {
        if (v.toObject().value("catalog_id") == "9")
            nine = v.toObject();
    }
    // The count is stored as text: toString() on a JSON number would give an empty string here.
    QCOMPARE(nine.value("lesson_count").toString(), QString("0"));
    // A row without the joined forms: a type with no course part and a parent id of the course
    // alone. It must still load under a title, with an empty course type.
    store->insertLesson(
        {{"lesson_id", "alone"}, {"lesson_type", "0"}, {"parent_id", "10"}, {"sequence", 99}});

    // No reply is handed to this list, so its titles and lessons can come only from the rows
    // stored above.
    HxLessonInfo offline;
    offline.downloadLessonTitles("chapter-2");
    const QList<HxlessonInfoItem *> titles = itemsOf<HxlessonInfoItem>(offline.lessonTitlesModel());
    QCOMPARE(titles.size(), 2);
    QCOMPARE(titles.at(1)->name(), QString("Ten"));
    HxLessonNode *loaded = find(offline, "v1");
    QVERIFY(loaded);
    QCOMPARE(loaded->type(), QString("0"));
    QCOMPARE(loaded->courseType(), QString("2"));
    QCOMPARE(loaded->duration(), QString("01:02:05"));
    QCOMPARE(find(offline, "alone")->courseType(), QString());
    QVERIFY(find(offline, "s1"));
    QCOMPARE(m_server.requestCount(), 0);
}

// Each lesson marked as downloaded is checked against the file at its save_path. v1 has that file
// and v2 does not, so v2 has to fall back to Ready wherever the lists are gathered.
void TestPlayerLessons::collectorsResetMissingFiles()
{
    HxDBManagerPrivate::reopen("collectors");
    HxDBManager *store = HxDBManager::instance();
    const QString kept = m_dir.filePath("v1.mp4");
    // Opening for writing creates the file, and the temporary closes it at once; an empty file is
    // enough to count as present.
    QFile(kept).open(QIODevice::WriteOnly);
    for (const QString &id : {"v1", "v2"}) {
        store->insertLesson({{"lesson_id", id}, {"is_download", 3}});
        store->insertDownload(
            {{"lesson_id", id}, {"save_path", id == QString("v1") ? kept : m_dir.filePath("gone")}});
    }
    HxLessonInfo info;
    info.downloadLessonTitles("c");
    info.handleReplyBody(mixedReply());
    QCOMPARE(find(info, "v1")->downloadState(), HxLessonNode::Complete);
    QCOMPARE(find(info, "v2")->downloadState(), HxLessonNode::Ready);
    // Handling the reply corrects the stored row as well as the node, so the stale 3 does not
    // return on the next load.
    QCOMPARE(store->getLesson("v2").value("is_download").toInt(), 0);

    // The reply has already reset v2, so it is set to Complete again before each collector to show
    // that each one does the check itself.
    find(info, "v2")->setDownloadState(HxLessonNode::Complete);
    QCOMPARE(info.getVideoPlaylist(), QStringList({"v1"}));
    QCOMPARE(find(info, "v2")->downloadState(), HxLessonNode::Ready);
    find(info, "v2")->setDownloadState(HxLessonNode::Complete);
    // Asked for a lesson whose file is gone, the collector returns an empty list and resets the
    // node, while v1 below gets a list holding itself.
    QCOMPARE(info.getVideoPlaylistViaId("v2"), QStringList());
    QCOMPARE(find(info, "v2")->downloadState(), HxLessonNode::Ready);
    QCOMPARE(info.getVideoPlaylistViaId("v1"), QStringList({"v1"}));

    // Of the five lessons of type 0, v1 is complete and s1 has now failed, which leaves v2, s3 and
    // n waiting. Those of type 1, 7 and 9 are not gathered.
    find(info, "s1")->setDownloadState(HxLessonNode::Failed);
    QStringList waiting;
    for (const QVariant &entry : info.getListToBeDownloaded())
        waiting << entry.toMap().value("lesson_id").toString();
    QCOMPARE(waiting, QStringList({"v2", "s3", "n"}));
    const QVariantMap v2 = info.getListToBeDownloaded().first().toMap();
    QCOMPARE(v2.value("duration").toString(), QString("01:02:05"));
    QCOMPARE(v2.value("is_download").toInt(), 0);
    // The result is the folder that holds the file, not the path of the file.
    QCOMPARE(find(info, "v1")->getFilePath("v1"), m_dir.path());
}

void TestPlayerLessons::viewingRecord()
{
    // The delay keeps the first upload unanswered while the second is asked for below.
    m_server.addRoute("POST", "/rec/api/v1/course/learn/save", reply(QJsonObject()).withDelay(200));
    HxWebApi::instance()->setTicket(QString());
    HxLessonNode node("l", nullptr);
    node.setLessonId("l");
    node.setType("2");
    node.setCourseType("5");
    node.setParentId("11_22_33");
    node.uploadViewRecord();
    // Lets the event loop run, so that a request sent in spite of the empty ticket would have time
    // to arrive and be counted.
    QTest::qWait(50);
    QCOMPARE(m_server.requestCount(), 0);

    HxWebApi::instance()->setTicket("T");
    node.uploadViewRecord();
    // The first record is still under way, so this call must send nothing.
    node.uploadViewRecord();
    QTRY_COMPARE(m_server.requestCount(), 1);
    // Longer than the 200 ms delay: the answer arrives meanwhile, and a second record that was
    // merely queued would show up in the count.
    QTest::qWait(300);
    QCOMPARE(m_server.requestCount(), 1);
    const QJsonObject record
        = bodyOf(m_server.lastRequest()).value("local_records").toArray().at(0).toObject();
    // cid is the last part of the parent id, "33" of "11_22_33"; a parent id without underscores,
    // as "11" below, is used whole.
    QCOMPARE(record.value("cid").toString(), QString("33"));
    QCOMPARE(record.value("action").toString(), QString("1"));
    QCOMPARE(record.value("is_online").toString(), QString("1"));
    QCOMPARE(record.value("length").toString(), QString("0"));
    QCOMPARE(record.value("lesson_type").toString(), QString("2"));
    QCOMPARE(record.value("course_type").toString(), QString("5"));
    // With the first record answered, the node may send again, which makes this the second
    // request.
    node.setParentId("11");
    node.uploadViewRecord();
    QTRY_COMPARE(m_server.requestCount(), 2);
    QCOMPARE(bodyOf(m_server.lastRequest())
                 .value("local_records")
                 .toArray()
                 .at(0)
                 .toObject()
                 .value("cid")
                 .toString(),
             QString("11"));
}

// The page formats lengths itself, for speed: the text must stay the
// kernel's.
void TestPlayerLessons::durationsReadAsTheKernelWritesThem()
{
    // The values sit on both sides of each change of form: 59 and 60, 3599 and 3600, 35999 and
    // 36000 where the hours reach two digits, 359999 and 360000 where they reach three. The lowest
    // int is written as a subtraction because 2147483648 does not fit an int, and a list of mixed
    // types would not compile in this loop.
    for (int seconds : {0, 5, 59, 60, 61, 2710, 3599, 3600, 3725, 35999, 36000, 359999, 360000, 2147483647,
                        -1, -59, -61, -3725, -2147483647 - 1})
        QCOMPARE(HxLessonNode::durationText(seconds), HxOfflinePlayer::timeText(seconds));
}

namespace {
QJsonObject title(const QString &id, const QJsonArray &list)
{
    return {{"course_id", id}, {"catalog_name", "T" + id}, {"list", list}};
}

QByteArray replyOf(const QJsonArray &titles)
{
    return QJsonDocument(QJsonObject {{"code", 0}, {"data", QJsonObject {{"lesson_list", titles}}}}).toJson();
}
} // namespace

// A reply's lessons share texts with their neighbours and their rows are
// written after the nodes are made: each lesson, node and row, keeps its
// own values, and a lesson met again keeps the last ones.
void TestPlayerLessons::storedRowsFollowEachLesson_data()
{
    // before is a reply handled ahead of the one under test, or empty for none. kind is the stored
    // type, lesson and course type joined; place is the stored parent id, joined from course_id,
    // parent_id and cid.
    QTest::addColumn<QJsonArray>("before");
    QTest::addColumn<QJsonArray>("titles");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("place");
    QTest::addColumn<int>("length");
    // b differs from both neighbours in type, course and length, while a and c agree. Anything
    // carried over from the previous lesson shows either in b or in c.
    const QJsonArray mixed {
        lessonJson("a", "0", 1),
        lessonJson("b", "1", 2, {{"course_type", "3"}, {"course_id", "11"}, {"video_length", "60"}}),
        lessonJson("c", "0", 3)};
    // Same id as the default v1, with another name and a length of 61.
    const QJsonObject again = lessonJson("v1", "0", 1, {{"lesson_name", "again"}, {"video_length", "61"}});
    QTest::newRow("twice in a title")
        << QJsonArray() << QJsonArray {title("10", {lessonJson("v1", "0", 1), again})} << "v1"
        << "again"
        << "0_2"
        << "10_20_30" << 61;
    // The second copy sits in title 11 but keeps course_id 10, so its place is "10_21_30": the ids
    // come from the lesson, not from the title around it.
    QTest::newRow("in two titles")
        << QJsonArray()
        << QJsonArray {title("10", {lessonJson("v1", "0", 1)}),
                       title("11",
                             {lessonJson("v1", "0", 1, {{"lesson_name", "later"}, {"parent_id", "21"}})})}
        << "v1"
        << "later"
        << "0_2"
        << "10_21_30" << 3725;
    QTest::newRow("changed in a later reply")
        << QJsonArray {title("10", {lessonJson("v1", "0", 1)})} << QJsonArray {title("10", {again})} << "v1"
        << "again"
        << "0_2"
        << "10_20_30" << 61;
    QTest::newRow("between others") << QJsonArray() << QJsonArray {title("10", mixed)} << "b"
                                    << "Lb"
                                    << "1_3"
                                    << "11_20_30" << 60;
    QTest::newRow("after another kind") << QJsonArray() << QJsonArray {title("10", mixed)} << "c"
                                        << "Lc"
                                        << "0_2"
                                        << "10_20_30" << 3725;
}

void TestPlayerLessons::storedRowsFollowEachLesson()
{
    QFETCH(QJsonArray, before);
    QFETCH(QJsonArray, titles);
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, place);
    QFETCH(int, length);
    // One store per data row, named after its tag, such as "rows-in-two-titles", so that v1 from
    // one row is not found by the next.
    HxDBManagerPrivate::reopen(QString("rows-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
    HxLessonInfo info;
    info.downloadLessonTitles("chapter-rows");
    // Both replies go to the same list, so the second has to replace nodes as well as stored rows.
    if (!before.isEmpty())
        info.handleReplyBody(replyOf(before));
    info.handleReplyBody(replyOf(titles));

    const QJsonObject row = HxDBManager::instance()->getLesson(id);
    QCOMPARE(row.value("lesson_name").toString(), name);
    QCOMPARE(row.value("lesson_type").toString(), kind);
    QCOMPARE(row.value("parent_id").toString(), place);
    QCOMPARE(row.value("video_length").toInt(), length);
    // The node of the last title that holds the lesson.
    HxLessonNode *node = nullptr;
    // The loop does not stop at a match, so a later title, or a later lesson in the same title,
    // wins. That matches the stored row, where the last copy is expected too.
    for (HxlessonInfoItem *item : itemsOf<HxlessonInfoItem>(info.lessonTitlesModel())) {
        for (HxLessonNode *lesson : item->lessons())
            node = lesson->lessonId() == id ? lesson : node;
    }
    QVERIFY(node);
    QCOMPARE(node->name(), name);
    QCOMPARE(node->type() + '_' + node->courseType(), kind);
    QCOMPARE(node->parentId(), place);
    QCOMPARE(node->duration(), HxOfflinePlayer::timeText(length));
}

// The lesson page's flat rows: a screenful at once, the rest in steps;
// closing and opening a title moves only its own rows, during the filling
// as after it.
void TestPlayerLessons::pageRowsFollowTheTitles()
{
    // Two titles of 300 lessons each give 602 rows when both are open: title 1 at row 0, its
    // lessons at 1 to 300, title 2 at 301, its lessons at 302 to 601.
    QJsonArray titles;
    for (const QString &id : {"1", "2"}) {
        QJsonArray lessons;
        for (int i = 1; i <= 300; ++i)
            lessons << lessonJson(id + "-" + QString::number(i), "0", i);
        titles << QJsonObject {{"course_id", id}, {"catalog_name", "T" + id}, {"list", lessons}};
    }
    HxLessonInfo info;
    QSignalSpy loading(&info, &HxLessonInfo::loadingChanged);
    info.handleReplyBody(
        QJsonDocument(QJsonObject {{"code", 0}, {"data", QJsonObject {{"lesson_list", titles}}}}).toJson());
    QAbstractListModel *rows = info.lessonRowsModel();
    const auto kindAt = [rows](int row) {
        return rows->data(rows->index(row, 0), HxLessonRows::KindRole).toString();
    };
    // A row without a lesson object reads as an empty name instead of dereferencing null.
    const auto nameAt = [rows](int row) {
        QObject *object = rows->data(rows->index(row, 0), HxLessonRows::LessonRole).value<QObject *>();
        return object ? object->property("name").toString() : QString();
    };
    // Checked before the event loop runs again: the first rows must be there as soon as the reply
    // is handled, with the rest still loading.
    QCOMPARE(rows->rowCount(), int(HxLessonRows::FirstStep));
    QVERIFY(info.isLoading());
    QCOMPARE(kindAt(0), QString("title"));
    QCOMPARE(nameAt(1), QString("L1-1"));

    // Closed while its rows are still coming: the second title follows the first.
    const QList<HxlessonInfoItem *> items = itemsOf<HxlessonInfoItem>(info.lessonTitlesModel());
    QCOMPARE(items.size(), 2);
    items.at(0)->setIsOpen(false);
    QTRY_VERIFY(!info.isLoading());
    // Title 1 closed, title 2, and the 300 lessons of title 2. The steps still to come must not
    // add rows for the closed title.
    QCOMPARE(rows->rowCount(), 1 + 1 + 300);
    QCOMPARE(kindAt(1), QString("title"));
    QCOMPARE(nameAt(2), QString("L2-1"));
    // The last role marks the final lesson of a title, here row 301, and not its first at row 2.
    QVERIFY(rows->data(rows->index(rows->rowCount() - 1, 0), HxLessonRows::LastRole).toBool());
    QVERIFY(!rows->data(rows->index(2, 0), HxLessonRows::LastRole).toBool());

    // Opened again once everything is shown: its 300 rows come back below it.
    QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
    // All 300 rows must arrive at once in a single insertion; a reset would make a view rebuild
    // the rows it already shows.
    items.at(0)->setIsOpen(true);
    QCOMPARE(rows->rowCount(), 602);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(nameAt(300), QString("L1-300"));
    QCOMPARE(kindAt(301), QString("title"));
    items.at(1)->setIsOpen(false);
    // Title 1 with its 300 lessons, and title 2 alone at row 301.
    QCOMPARE(rows->rowCount(), 302);
    QCOMPARE(kindAt(301), QString("title"));
    // Loading is off before and after, so its changes must come in pairs.
    QCOMPARE(loading.count() % 2, 0);
}

// The models are read directly, without a view, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TestPlayerLessons)
#include "tst_player_lessons.moc"
