// The course catalogue: the courses.html tree into nodes and store rows, the
// rebuild from the store, and replies that must change nothing.
#include "hxcoursenode.h"
#include "hxcoursesinfo.h"
#include "hxdbmanager.h"
#include "hxdbmanager_p.h"
#include "hxlistmodel.h"
#include "hxwebapi.h"
#include "playertestsupport.h"

#include <QtTest>

using namespace playertest;

namespace {

// `sequence` is a QJsonValue so that a caller can pass text, as the other members are, or a
// number. The date is in seconds since 1970 and falls at the start of the year 2100, so these
// nodes do not expire during a run.
QJsonObject node(const QString &id, const QString &name, const QJsonValue &sequence,
                 const QJsonArray &children = {})
{
    return {{"course_id", id},    {"course_name", name},          {"sequence", sequence},
            {"course_type", "t"}, {"expired_date", "4102444800"}, {"is_class", "1"},
            {"live_type", "l"},   {"sub_courses", children}};
}

// c1 has two branches whose chapters interleave by sequence (Q holds 1, P holds 2 and 3). c2 mixes
// chapters directly under the course with one two levels down. c3 has no chapters. The courses
// themselves arrive in the order 2, 1, 0.
QByteArray treeReply()
{
    const QJsonArray c1 = {node("P", "P", "0", {node("ch-a", "A", "2"), node("ch-c", "C", "3")}),
                           node("Q", "Q", "0", {node("ch-b", "B", "1")})};
    const QJsonArray c2
        = {node("ch-e", "E", "4"), node("U", "U", "0", {node("P2", "P2", "0", {node("ch-d", "D", "1")})})};
    // Carries numbers where the other nodes carry text. The tests expect both members to be read
    // as unset: sequence 0 and not a class.
    QJsonObject odd = node("ch-f", "F", 5);
    odd.insert("is_class", 1);
    const QJsonArray courses
        = {node("c1", "Course 1", "2", c1), node("c2", "Course 2", "1", c2 + odd), node("c3", "Empty", "0")};
    return QJsonDocument(
               QJsonObject {{"code", 0}, {"data", QJsonObject {{"course_id", ""}, {"sub_courses", courses}}}})
        .toJson();
}

// "id path" per entry of a course's flat list, or per course.
QStringList describe(const QAbstractListModel *model)
{
    // The loop condition also covers a null model, which gives an empty list. An entry with an
    // empty path keeps the blank after its id, hence expected lines such as "c2 ".
    QStringList lines;
    for (int row = 0; model && row < model->rowCount(); ++row) {
        auto *n = model->index(row, 0).data(Internals::HxListModel::ModelDataRole).value<HxCourseNode *>();
        lines << n->id() + " " + n->path();
    }
    return lines;
}

// `row` counts in the sorted list, not in the order of the reply, and must exist, since callers
// use the pointer unchecked.
HxCourseNode *course(const HxCoursesInfo &courses, int row)
{
    return courses.courseModel()
        ->index(row, 0)
        .data(Internals::HxListModel::ModelDataRole)
        .value<HxCourseNode *>();
}

} // namespace

// All tests share one server and one web API object, but each opens a store under a name of its
// own, so rows written by one test do not reach another.
class TestPlayerCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void treeBecomesNodesTitlesAndRows();
    void offlineRebuildGivesTheSameLists();
    void unusableRepliesChangeNothing_data();
    void unusableRepliesChangeNothing();
    void requestCarriesTheIdAndRunsOnce();
    void expiry_data();
    void expiry();

private:
    HxTestHttpServer m_server;
    QTemporaryDir m_dir;
};

void TestPlayerCatalogue::initTestCase()
{
    configure(m_server, m_dir.filePath("machine-id"));
    QVERIFY(m_server.start());
    // The application owns the object; the tests reach it through HxWebApi::instance().
    new HxWebApi(QCoreApplication::instance());
}

// A ticket left by the network test would let later tests go online, and old requests would spoil
// the counts.
void TestPlayerCatalogue::init()
{
    HxWebApi::instance()->setTicket(QString());
    m_server.clearRequests();
}

void TestPlayerCatalogue::treeBecomesNodesTitlesAndRows()
{
    HxDBManagerPrivate::reopen("tree");
    HxCoursesInfo courses;
    courses.handleReplyBody(treeReply());
    QCOMPARE(describe(courses.courseModel()), QStringList({"c2 ", "c1 "}));
    // Q comes before P because its chapter has sequence 1, while the lowest under P is 2. Each
    // path gets one title row, numbered from 0 within the course, with its chapters in order below
    // it.
    QCOMPARE(describe(course(courses, 1)->courseModel()),
             QStringList({"titleItem0 Q", "ch-b Q", "titleItem1 P", "ch-a P", "ch-c P"}));
    // ch-f counts as sequence 0 and so leads, and ch-e (4) stays in its group ahead of ch-d (1):
    // chapters are sorted inside their path, not across the whole course. The title of chapters
    // directly under the course has an empty path.
    QCOMPARE(describe(course(courses, 0)->courseModel()),
             QStringList({"titleItem0 ", "ch-f ", "ch-e ", "titleItem1 U>P2", "ch-d U>P2"}));
    HxCourseNode *f = course(courses, 0)
                          ->courseModel()
                          ->index(1, 0)
                          .data(Internals::HxListModel::ModelDataRole)
                          .value<HxCourseNode *>();
    // Row 1 is the first chapter, as row 0 is a title. The reply said 5 and 1 as numbers, and
    // neither is taken over.
    QCOMPARE(f->sequence(), 0);
    QVERIFY(!f->isClass());
    HxCourseNode *e = course(courses, 0)
                          ->courseModel()
                          ->index(2, 0)
                          .data(Internals::HxListModel::ModelDataRole)
                          .value<HxCourseNode *>();
    QCOMPARE(e->sequence(), 4);
    QVERIFY(e->isClass());

    HxDBManager *store = HxDBManager::instance();
    // c3 has no chapters, so it is neither shown nor stored.
    QCOMPARE(store->getCourseList().size(), 2);
    const QVariantList chapters = store->getCatalogList("c1");
    // Only the three chapters become rows; the branches P and Q survive as text in catalog_path,
    // and parent_id names the course rather than the branch.
    QCOMPARE(chapters.size(), 3);
    QVariantMap a;
    for (const QVariant &row : chapters) {
        if (row.toMap().value("catalog_id") == "ch-a")
            a = row.toMap();
    }
    QCOMPARE(a.value("catalog_path").toString(), QString("P"));
    QCOMPARE(a.value("parent_id").toString(), QString("c1"));
    QCOMPARE(a.value("expired_date").toString(), QString("4102444800"));
    QCOMPARE(store->getCatalogList("c3").size(), 0);
}

// The same reply goes in once, then a second object rebuilds its lists from the store alone. With
// no ticket set, downloadCourses() sends nothing, which the request count confirms.
void TestPlayerCatalogue::offlineRebuildGivesTheSameLists()
{
    HxDBManagerPrivate::reopen("rebuild");
    HxCoursesInfo online;
    online.handleReplyBody(treeReply());
    HxCoursesInfo offline;
    offline.downloadCourses();
    QCOMPARE(describe(offline.courseModel()), describe(online.courseModel()));
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(describe(course(offline, row)->courseModel()), describe(course(online, row)->courseModel()));
        QCOMPARE(course(offline, row)->name(), course(online, row)->name());
        QCOMPARE(course(offline, row)->isClass(), true);
    }
    QCOMPARE(m_server.requestCount(), 0);

    // A store without rows must give an empty list rather than what the previous store held.
    HxDBManagerPrivate::reopen("empty-store");
    HxCoursesInfo empty;
    empty.downloadCourses();
    QCOMPARE(empty.courseModel()->rowCount(), 0);
}

// Each body fails in its own way: a code other than 0, a course_id that is not empty although the
// code is 0, an array on top, and text that does not parse.
void TestPlayerCatalogue::unusableRepliesChangeNothing_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("code") << QByteArray(R"({"code":3,"data":{"sub_courses":[]}})");
    QTest::newRow("named course") << QByteArray(R"({"code":0,"data":{"course_id":"123","sub_courses":[]}})");
    QTest::newRow("array") << QByteArray("[1]");
    QTest::newRow("garbage") << QByteArray("{{");
}

// The list is filled first so that a loss would show. Counting modelReset also catches a rebuild
// that ends with the same contents.
void TestPlayerCatalogue::unusableRepliesChangeNothing()
{
    QFETCH(QByteArray, body);
    HxDBManagerPrivate::reopen("unusable");
    HxCoursesInfo courses;
    courses.handleReplyBody(treeReply());
    const QStringList before = describe(courses.courseModel());
    const int rows = HxDBManager::instance()->getCatalogListJson().size();
    QSignalSpy resets(courses.courseModel(), &QAbstractItemModel::modelReset);
    courses.handleReplyBody(body);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(describe(courses.courseModel()), before);
    QCOMPARE(HxDBManager::instance()->getCatalogListJson().size(), rows);
}

void TestPlayerCatalogue::requestCarriesTheIdAndRunsOnce()
{
    HxDBManagerPrivate::reopen("network");
    HxWebApi::instance()->setTicket("T");
    // The 200 ms delay keeps the first request open while refreshCourseList() is called, so the
    // second call has to be dropped for the count to stay at 1.
    m_server.addRoute("POST", "/api/newapi/courses.html",
                      HxTestHttpResponse(200, treeReply()).withDelay(200));
    HxCoursesInfo courses;
    courses.downloadCourses("123");
    courses.refreshCourseList();
    QTRY_COMPARE(courses.courseModel()->rowCount(), 2);
    QCOMPARE(m_server.requestCount(), 1);
    const QJsonObject body = bodyOf(m_server.lastRequest());
    QCOMPARE(body.value("course_id").toString(), QString("123"));
    QCOMPARE(body.value("get_live").toString(), QString("0"));

    m_server.addRoute("POST", "/api/newapi/courses.html", HxTestHttpResponse::hangUp());
    courses.refreshCourseList();
    // Qt sends a request again once when its connection closes unanswered.
    QTRY_VERIFY(m_server.requestCount() >= 2);
    // Gives the failed reply time to be handled; without the wait the list would be compared
    // before it could have been cleared.
    QTest::qWait(200);
    QCOMPARE(courses.courseModel()->rowCount(), 2);
}

// The offset of the "empty" row is not used. An hour either way is far more than the test takes,
// so the clock cannot cross the limit in between.
void TestPlayerCatalogue::expiry_data()
{
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("expired");
    QTest::newRow("empty") << qint64(0) << true << true;
    QTest::newRow("an hour ahead") << qint64(3600) << false << false;
    QTest::newRow("an hour ago") << qint64(-3600) << false << true;
}

// The date is set as text in seconds. A node that never got a date counts as expired.
void TestPlayerCatalogue::expiry()
{
    QFETCH(qint64, offset);
    QFETCH(bool, empty);
    QFETCH(bool, expired);
    HxCourseNode node("n", nullptr);
    if (!empty)
        node.setExpiredDate(QString::number(QDateTime::currentSecsSinceEpoch() + offset));
    QCOMPARE(node.checkExpiredDate(), expired);
}

QTEST_GUILESS_MAIN(TestPlayerCatalogue)
#include "tst_player_catalogue.moc"
