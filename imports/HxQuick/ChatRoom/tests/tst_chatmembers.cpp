/*
 * Tests the student and staff lists through the handlers of a kernel that init() builds anew for
 * each test. Records enter as variant maps, the handlers turn them into model rows, and the tests
 * read the rows back, along with the signals a view would get. The two lists follow different
 * rules: the student list looks after call, hand and ban marks, the staff list keeps the active
 * pusher on top. A QAbstractItemModelTester on each model checks meanwhile that its row signals
 * and its contents agree.
 */
#include "hxactivepusherinfo.h"
#include "hxchatkernel.h"
#include "hxlistmodel.h"
#include "hxstudentlistviewdata.h"
#include "hxstudentlistviewhandler.h"
#include "hxteacherlistviewdata.h"
#include "hxteacherlistviewhandler.h"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using Students = HxListModel<HxStudentListViewData>;
using Teachers = HxListModel<HxTeacherListViewData>;

// A view's sorted copy of the student list, ordered by one mark of the item.
class MarkProxy : public QSortFilterProxyModel
{
public:
    // The key gives the item's mark; a higher one sorts nearer to the top.
    explicit MarkProxy(std::function<qlonglong(const HxStudentListViewData *)> key)
        : m_key(std::move(key))
    {
        // The proxy sorts again when the source reports a changed row. A change that is not
        // reported leaves the old order, which the ban test makes use of.
        setDynamicSortFilter(true);
    }

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        const auto item = [](const QModelIndex &index) {
            return index.data(Internals::HxListModel::ModelDataRole).value<HxStudentListViewData *>();
        };
        // Higher marks first, then the list's own order.
        const qlonglong a = m_key(item(left));
        const qlonglong b = m_key(item(right));
        // Being "less" means standing higher: marks 2 and 0 put the 2 first. Equal marks fall back
        // on the source row, so the order is fully determined.
        return a != b ? a > b : left.row() < right.row();
    }

private:
    std::function<qlonglong(const HxStudentListViewData *)> m_key;
};

// The student and staff lists on their own, with the kernel that owns them.
class tst_ChatMembers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    // The lists go with the kernel, so no row or mark survives into the next test.
    void cleanup() { kernel.reset(); }

    void batchDropsOnlyStudentsAlreadyListed();
    void singleAddsAndRemovals();
    void callMarkIsExclusive_data();
    void callMarkIsExclusive();
    void handsAreStampedWhenRaised();
    void onlyHandAndCallChangesReportTheRow();
    void aProxyResortsOnHandsButNotOnBans();
    void countAndStudentList();
    void pinYinFollowsTheName_data();
    void pinYinFollowsTheName();
    void queriesOfUnknownStudents();
    void indexFollowsWritesFromQml();

    void activePusherMovesToTheTopAsARowMove();
    void insertGoesBehindTheFirstRow();
    void currentIndexIsBoundedByTheWrittenCount();
    void buttonTextsAndNames();
    void kernelFillsActivePusherInfo();

private:
    // The record as it would be appended. The message id 7 and the system type are what
    // singleAddsAndRemovals() looks for.
    static QVariantMap student(const QString &id, const QString &name = QStringLiteral("Wang"))
    {
        return {{"userID", id}, {"userName", name}, {"systemType", "Android"}, {"messageID", 7}};
    }
    // The name is built from the id, so "t2" is called "Tt2" in the checks below.
    static QVariantMap teacher(const QString &id, const QString &type = QStringLiteral("teacher"))
    {
        return {{"userID", id}, {"userName", "T" + id}, {"userType", type}, {"messageID", 3}};
    }
    HxStudentListViewHandler *students() const { return kernel->studentListViewHandler(); }
    // The cast is not checked at run time: Students has to match the model type the handler really
    // uses.
    Students *rows() const { return static_cast<Students *>(students()->studentDatas()); }
    HxTeacherListViewHandler *teachers() const { return kernel->teacherListViewHandler(); }
    Teachers *staff() const { return static_cast<Teachers *>(teachers()->teacherDatas()); }
    QStringList ids() const
    {
        QStringList list;
        for (int row = 0; row < rows()->size(); ++row)
            list << rows()->at(row)->userID();
        return list;
    }
    QStringList staffIds() const
    {
        QStringList list;
        for (int row = 0; row < staff()->size(); ++row)
            list << staff()->at(row)->userID();
        return list;
    }

    QTemporaryDir m_data;
    std::unique_ptr<HxChatKernel> kernel;
    std::unique_ptr<QAbstractItemModelTester> m_studentTester;
    std::unique_ptr<QAbstractItemModelTester> m_teacherTester;
};

void tst_ChatMembers::initTestCase()
{
    // Has to precede the first kernel, which init() builds.
    qputenv("HX_DATA_PATH", m_data.path().toUtf8());
}

void tst_ChatMembers::init()
{
    // The kernel comes first, since rows() and staff() reach the models through it.
    kernel = std::make_unique<HxChatKernel>();
    kernel->setUserID("t1");
    // In this mode an inconsistent model fails the running test instead of ending the process.
    m_studentTester = std::make_unique<QAbstractItemModelTester>(
        rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_teacherTester = std::make_unique<QAbstractItemModelTester>(
        staff(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void tst_ChatMembers::batchDropsOnlyStudentsAlreadyListed()
{
    QSignalSpy count(students(), &HxStudentListViewHandler::countChanged);
    QSignalSpy inserted(rows(), &QAbstractItemModel::rowsInserted);
    students()->slotAppendData(QVariantList {student("s1"), student("s2")});
    students()->slotChangeIsBanAtUserID("s1", 1);
    // s1 is listed: dropped, its flags kept; s3 twice in one batch: both stay.
    QVariantMap again = student("s1", "Other");
    again["isBan"] = 0;
    // The batch is compared with the rows listed before it, not with itself. So s1 falls out,
    // while neither s3 was listed yet and both stay.
    students()->slotAppendData(QVariantList {again, student("s3"), student("s3")});
    QCOMPARE(ids(), (QStringList {"s1", "s2", "s3", "s3"}));
    QCOMPARE(rows()->at(0)->isBan(), 1);
    QCOMPARE(rows()->at(0)->userName(), "Wang");
    QCOMPARE(inserted.size(), 2); // one insertion per batch
    // The second and third argument of rowsInserted are the first and last new row, here 2 and 3.
    QCOMPARE(inserted.at(1).at(1).toInt(), 2);
    QCOMPARE(inserted.at(1).at(2).toInt(), 3);
    students()->slotAppendData(QVariantList {});
    QCOMPARE(count.size(), 3); // also for the empty batch
    QCOMPARE(inserted.size(), 2);
    students()->slotRemoveDataAtUserID("s3");
    QCOMPARE(ids(), (QStringList {"s1", "s2"}));
    // Three batches, the empty one included, and the two s3 rows removed one after the other make
    // 5.
    QCOMPARE(count.size(), 5); // once per removed row
}

void tst_ChatMembers::singleAddsAndRemovals()
{
    QSignalSpy count(students(), &HxStudentListViewHandler::countChanged);
    students()->slotAppendData(student("s1"));
    students()->slotAppendData(student("s1")); // no check for a single record
    students()->slotInsertData(student("s0"));
    QCOMPARE(ids(), (QStringList {"s0", "s1", "s1"}));
    // Inserting leaves the system type empty although the record has one; appending takes it over.
    QCOMPARE(rows()->at(0)->systemType(), QString());
    QCOMPARE(rows()->at(1)->systemType(), "Android");
    QCOMPARE(rows()->at(1)->messageID(), 7);
    // No row 5 exists, yet the count signal is sent: three adds and this call make 4. An unknown
    // user id, further down, sends none.
    students()->slotRemoveDataAtIndex(5);
    QCOMPARE(count.size(), 4);
    students()->slotRemoveDataAtIndex(0);
    QCOMPARE(ids(), (QStringList {"s1", "s1"}));
    students()->slotRemoveDataAtUserID("nobody");
    QCOMPARE(count.size(), 5);
    // The index still finds rows after the shift.
    students()->slotChangeIsHandsupAtUserID("s1", 1);
    // A change by user id reaches both rows that share the id, not just the first.
    QCOMPARE(rows()->at(0)->isHandsup(), 1);
    QCOMPARE(rows()->at(1)->isHandsup(), 1);
    students()->slotClear();
    QCOMPARE(rows()->size(), 0);
    QCOMPARE(count.size(), 6);
    QVERIFY(!students()->containsUserID("s1"));
}

// The strings hold one digit per row, s1 to s4. The starting state is calls "1000" and hands
// "0110".
void tst_ChatMembers::callMarkIsExclusive_data()
{
    QTest::addColumn<QString>("userID");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("calls"); // isCall per row
    QTest::addColumn<QString>("hands"); // isHandsup per row
    // Before: s1 called, s2 and s3 with raised hands, s4 quiet. Only the
    // student named and the one called lose their hands.
    QTest::newRow("call s2") << "s2" << 1 << "0100" << "0010";
    QTest::newRow("end s1") << "s1" << 0 << "0000" << "0110";
    // An id that is not listed still ends the running call, and no hand goes down.
    QTest::newRow("nobody") << "x" << 1 << "0000" << "0110";
    QTest::newRow("s1 again") << "s1" << 1 << "1000" << "0110";
}

void tst_ChatMembers::callMarkIsExclusive()
{
    QFETCH(QString, userID);
    QFETCH(int, status);
    QFETCH(QString, calls);
    QFETCH(QString, hands);
    students()->slotAppendData(QVariantList {student("s1"), student("s2"), student("s3"), student("s4")});
    // The call comes before the hands: done the other way round, it could lower a hand the rows
    // below count on.
    students()->slotChangeIsCallAtUserID("s1", 1);
    students()->slotChangeIsHandsupAtUserID("s2", 1);
    students()->slotChangeIsHandsupAtUserID("s3", 1);
    const qlonglong stamp = rows()->at(1)->handsupTime();
    QSignalSpy changed(rows(), &QAbstractItemModel::dataChanged);
    students()->slotChangeIsCallAtUserID(userID, status);
    QString gotCalls, gotHands;
    for (int row = 0; row < 4; ++row) {
        gotCalls += QString::number(rows()->at(row)->isCall());
        gotHands += QString::number(rows()->at(row)->isHandsup());
    }
    QCOMPARE(gotCalls, calls);
    QCOMPARE(gotHands, hands);
    // In the first case the hand of s2 has gone down, yet its time stays: lowering does not clear
    // the stamp.
    QCOMPARE(rows()->at(1)->handsupTime(), stamp);
    // The rows touched are reported in row order.
    QList<int> reported;
    for (const QList<QVariant> &args : changed)
        reported << args.at(0).toModelIndex().row();
    // Equal neighbours pass as sorted, so a row may be reported twice in a row, but not after a
    // later one.
    QVERIFY(std::is_sorted(reported.begin(), reported.end()));
}

void tst_ChatMembers::handsAreStampedWhenRaised()
{
    students()->slotAppendData(QVariantList {student("s1"), student("s2")});
    // Called so that the last check can show that putting all hands down leaves the call alone.
    students()->slotChangeIsCallAtUserID("s2", 1);
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    students()->slotChangeIsHandsupAtUserID("s1", 1);
    const qlonglong first = rows()->at(0)->handsupTime();
    QVERIFY(first >= before && first <= QDateTime::currentMSecsSinceEpoch());
    // The stamps count milliseconds; without the pause both could be equal and the comparison
    // below would fail.
    QTest::qWait(5); // a distinct hands-up time
    // The hand is already up, and raising it again still renews the stamp.
    students()->slotChangeIsHandsupAtUserID("s1", 1);
    const qlonglong second = rows()->at(0)->handsupTime();
    QVERIFY(second > first);
    students()->slotChangeIsHandsupAtUserID("s1", 0);
    QCOMPARE(rows()->at(0)->handsupTime(), second);
    students()->slotChangeIsHandsupAtUserID("s1", 1);
    students()->slotPutAllHandsDown();
    QCOMPARE(rows()->at(0)->isHandsup(), 0);
    // The hand was raised once more before all went down, so the time may equal the second stamp
    // or be later, but not earlier.
    QVERIFY(rows()->at(0)->handsupTime() > second - 1);
    QCOMPARE(rows()->at(1)->isCall(), 1);
}

void tst_ChatMembers::onlyHandAndCallChangesReportTheRow()
{
    students()->slotAppendData(QVariantList {student("s1"), student("s2")});
    QSignalSpy changed(rows(), &QAbstractItemModel::dataChanged);
    // Listens to the item itself: a ban is announced there, while the model stays silent.
    QSignalSpy banned(rows()->at(1), &HxStudentListViewData::isBanChanged);
    students()->slotChangeIsBanAtUserID("s2", 1);
    students()->slotChangeIsOustAtUserID("s2", 1);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(banned.size(), 1);
    QCOMPARE(rows()->at(1)->isOust(), 1);
    students()->slotChangeIsHandsupAtUserID("s2", 1);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
    students()->slotPutAllHandsDown();
    QCOMPARE(changed.size(), 2);
    students()->slotPutAllHandsDown(); // no raised hand left
    QCOMPARE(changed.size(), 2);
    // Neither a hand nor another call is left to clear, so the row of s1 is the one report added.
    students()->slotChangeIsCallAtUserID("s1", 1);
    QCOMPARE(changed.size(), 3);
}

void tst_ChatMembers::aProxyResortsOnHandsButNotOnBans()
{
    students()->slotAppendData(QVariantList {student("s1"), student("s2"), student("s3")});
    // A raised hand counts 2 and a call 1, so a hand outranks a call. In the steps below s3 gets
    // 2, then s2 gets 1 and stays behind it, and once s3 drops to 0 the 1 of s2 leads.
    MarkProxy byHand([](const HxStudentListViewData *s) { return s->isHandsup() * 2 + s->isCall(); });
    MarkProxy byBan([](const HxStudentListViewData *s) { return s->isBan(); });
    byHand.setSourceModel(rows());
    byBan.setSourceModel(rows());
    byHand.sort(0);
    byBan.sort(0);
    const auto first = [](QSortFilterProxyModel &proxy) {
        return proxy.index(0, 0)
            .data(Internals::HxListModel::ModelDataRole)
            .value<HxStudentListViewData *>()
            ->userID();
    };
    students()->slotChangeIsHandsupAtUserID("s3", 1);
    QCOMPARE(first(byHand), "s3");
    students()->slotChangeIsCallAtUserID("s2", 1); // lowers nobody's hand but s2's
    QCOMPARE(first(byHand), "s3");
    students()->slotChangeIsHandsupAtUserID("s3", 0);
    QCOMPARE(first(byHand), "s2");
    // A ban changes no sort key the boards use: the proxy is not told.
    students()->slotChangeIsBanAtUserID("s3", 1);
    // s3 now has the higher ban mark, but without a dataChanged signal the proxy keeps its earlier
    // order with s1 on top.
    QCOMPARE(first(byBan), "s1");
}

void tst_ChatMembers::countAndStudentList()
{
    QCOMPARE(students()->studentList(), QVariantList());
    QCOMPARE(students()->count(), 0);
    students()->slotAppendData(QVariantList {student("s1", "张三"), student("s2", "Tom")});
    QCOMPARE(students()->count(), 2);
    QCOMPARE(students()->property("count").toInt(), 2);
    // The exported list carries the id and the name alone, in row order; the other fields of the
    // record are left out.
    const QVariantList expected {QVariantMap {{"userID", "s1"}, {"userName", "张三"}},
                                 QVariantMap {{"userID", "s2"}, {"userName", "Tom"}}};
    QCOMPARE(students()->studentList(), expected);
    // Read once more by property name, the way QML reaches it.
    QCOMPARE(students()->property("studentList").toList(), expected);
}

// Hanzi are replaced by their reading, and other characters pass through unchanged: "Tom张" gives
// "Tomzhang". A character with several readings gets them all, joined by a slash.
void tst_ChatMembers::pinYinFollowsTheName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pinYin");
    QTest::newRow("hanzi") << "张三" << "zhangsan";
    QTest::newRow("ascii") << "Tom42" << "Tom42";
    QTest::newRow("mixed") << "Tom张" << "Tomzhang";
    QTest::newRow("polyphone") << "长" << "chang/zhang";
    QTest::newRow("empty") << "" << "";
}

void tst_ChatMembers::pinYinFollowsTheName()
{
    QFETCH(QString, name);
    QFETCH(QString, pinYin);
    students()->slotAppendData(student("s1", name));
    QCOMPARE(rows()->at(0)->pinYin(), pinYin);
    // Writing the pinyin alone leaves the name.
    rows()->at(0)->setPinYin("x");
    // The link runs one way, from the name to the pinyin.
    QCOMPARE(rows()->at(0)->userName(), name);
}

void tst_ChatMembers::queriesOfUnknownStudents()
{
    // -1 stands for an id that is not listed and so differs from 0, a listed student without the
    // mark.
    QCOMPARE(students()->slotGetIsBanAtUserID("s1"), -1);
    QCOMPARE(students()->slotGetIsOustAtUserID("s1"), -1);
    QVariantMap banned = student("s1");
    banned["isBan"] = 1;
    students()->slotAppendData(banned);
    // A second row with the same id but no ban, which makes it visible which of the two answers
    // the query.
    students()->slotAppendData(student("s1"));
    QCOMPARE(students()->slotGetIsBanAtUserID("s1"), 1); // the first row decides
    QCOMPARE(students()->slotGetIsOustAtUserID("s1"), 0);
    students()->slotChangeIsBanAtUserID("S1", 0); // ids compare exactly
    QCOMPARE(rows()->at(0)->isBan(), 1);
}

void tst_ChatMembers::indexFollowsWritesFromQml()
{
    students()->slotAppendData(QVariantList {student("s1"), student("s2")});
    // QML may write the properties straight into an item.
    QVERIFY(rows()->at(0)->setProperty("userID", "s9"));
    // Marks s2 as called behind the handler's back. The call for s9 below must find and clear that
    // mark too, so the handler cannot rely on its own writes.
    QVERIFY(rows()->at(1)->setProperty("isCall", 1));
    QVERIFY(students()->containsUserID("s9"));
    QVERIFY(!students()->containsUserID("s1"));
    students()->slotChangeIsCallAtUserID("s9", 1);
    QCOMPARE(rows()->at(0)->isCall(), 1);
    QCOMPARE(rows()->at(1)->isCall(), 0);
    // Removal by the new id shows that the lookup follows a renamed row in this case as well.
    students()->slotRemoveDataAtUserID("s9");
    QCOMPARE(ids(), QStringList {"s2"});
}

void tst_ChatMembers::activePusherMovesToTheTopAsARowMove()
{
    // Set while the list is still empty: the batch that brings t3 has to move it to the top by
    // itself.
    kernel->setActivePusher("t3");
    QSignalSpy moved(staff(), &QAbstractItemModel::rowsMoved);
    QSignalSpy removed(staff(), &QAbstractItemModel::rowsRemoved);
    teachers()->slotAppendData(QVariantList {teacher("t1"), teacher("t2"), teacher("t3"), teacher("t4")});
    QCOMPARE(staffIds(), (QStringList {"t3", "t1", "t2", "t4"}));
    // A single move and no removal means a view can keep what it has built for the row.
    QCOMPARE(moved.size(), 1);
    QCOMPARE(removed.size(), 0);
    // A repeated id in a batch is dropped; a single map is appended as it is.
    teachers()->slotAppendData(QVariantList {teacher("t2"), teacher("t5")});
    QCOMPARE(staffIds(), (QStringList {"t3", "t1", "t2", "t4", "t5"}));
    // Now the list is already filled, so the change of the pusher itself triggers the move.
    kernel->setActivePusher("t5");
    QCOMPARE(staffIds(), (QStringList {"t5", "t3", "t1", "t2", "t4"}));
    // Added at the end and then moved with its namesake, which gives two t5 rows at the top. The
    // removal below takes out both.
    teachers()->slotAppendData(teacher("t5"));
    QCOMPARE(staffIds(), (QStringList {"t5", "t5", "t3", "t1", "t2", "t4"})); // every namesake moves
    // Neither an empty nor an unknown id may disturb the order.
    teachers()->slotMoveToFirst("");
    teachers()->slotMoveToFirst("nobody");
    QCOMPARE(staffIds().first(), "t5");
    QCOMPARE(staff()->at(0)->headImage(), "qrc:/HxQuick/ChatRoom/1.0/icons/headimage/teacher.png");
    teachers()->slotRemoveDataAtUserID("t5");
    QCOMPARE(staffIds(), (QStringList {"t3", "t1", "t2", "t4"}));
}

void tst_ChatMembers::insertGoesBehindTheFirstRow()
{
    // Into an empty list the record goes to row 0, later ones to row 1: t1, then t1 t2, then t1 t3
    // t2. The first row, where the active pusher belongs, is not displaced.
    teachers()->slotInsertData(teacher("t1"));
    teachers()->slotInsertData(teacher("t2"));
    teachers()->slotInsertData(teacher("t3"));
    QCOMPARE(staffIds(), (QStringList {"t1", "t3", "t2"}));
    // There is no row 7, and the call changes nothing; the next one removes t3.
    teachers()->slotRemoveDataAtIndex(7);
    teachers()->slotRemoveDataAtIndex(1);
    QCOMPARE(staffIds(), (QStringList {"t1", "t2"}));
    // The message id of the record is not part of this answer, and an unknown id gives an empty
    // map.
    QCOMPARE(teachers()->userInfoAtUserID("t2"),
             (QVariantMap {{"userName", "Tt2"}, {"userID", "t2"}, {"userType", "teacher"}}));
    QCOMPARE(teachers()->userInfoAtUserID("t9"), QVariantMap());
    QVERIFY(teachers()->containsUserID("t1"));
    teachers()->slotClear();
    QCOMPARE(staff()->size(), 0);
}

void tst_ChatMembers::currentIndexIsBoundedByTheWrittenCount()
{
    teachers()->slotAppendData(QVariantList {teacher("t1"), teacher("t2")});
    QCOMPARE(teachers()->count(), 0); // the list leaves it to the view
    QSignalSpy index(teachers(), &HxTeacherListViewHandler::currentIndexChanged);
    QSignalSpy count(teachers(), &HxTeacherListViewHandler::countChanged);
    // The count is still 0, so even index 0 is out of range and the index stays at -1.
    teachers()->setCurrentIndex(0);
    QCOMPARE(teachers()->currentIndex(), -1);
    // With a count of 2 the indexes 0 and 1 are valid. Of the writes below the first 1 is taken,
    // its repeat notifies nothing, and 2 and -1 are ignored, so one signal is left.
    teachers()->setCount(2);
    teachers()->setCount(2);
    QCOMPARE(count.size(), 1);
    teachers()->setCurrentIndex(1);
    teachers()->setCurrentIndex(1);
    teachers()->setCurrentIndex(2);
    teachers()->setCurrentIndex(-1);
    QCOMPARE(teachers()->currentIndex(), 1);
    QCOMPARE(index.size(), 1);
}

void tst_ChatMembers::buttonTextsAndNames()
{
    teachers()->slotAppendData(QVariantList {teacher("t1"), teacher("t2", "assistant")});
    QCOMPARE(staff()->at(1)->buttonText(), "exchange");
    teachers()->slotSetButtonText("wait to exchange");
    QCOMPARE(staff()->at(0)->buttonText(), "wait to exchange");
    QCOMPARE(staff()->at(1)->buttonText(), "wait to exchange"); // hidden buttons too
    // The end of an exchange sets every text back.
    kernel->setIsExchangingMicrophone(true);
    // The flag has to be raised before this, because setting false on a kernel that already holds
    // false is no change and would reset no text.
    kernel->setIsExchangingMicrophone(false);
    QCOMPARE(staff()->at(0)->buttonText(), "exchange");
    // The new name comes first and the id second; both are strings, so a swap would still compile.
    teachers()->slotSetUserName("New", "t2");
    QCOMPARE(staff()->at(1)->userName(), "New");
    QCOMPARE(staff()->at(0)->userName(), "Tt1");
}

void tst_ChatMembers::kernelFillsActivePusherInfo()
{
    teachers()->slotAppendData(QVariantList {teacher("t1"), teacher("t2", "host")});
    // One call does two things: it moves the row of t2 to the top and copies that row's name, id
    // and type into the info object.
    kernel->setActivePusher("t2");
    QCOMPARE(staffIds(), (QStringList {"t2", "t1"}));
    HxActivePusherInfo *info = kernel->activePusherInfo();
    QCOMPARE(info->userName(), "Tt2");
    QCOMPARE(info->userID(), "t2");
    QCOMPARE(info->userType(), "host");
    // No member has an empty id, so the fields are emptied. The pointer taken above stays in use,
    // as the object is refilled and not replaced.
    kernel->setActivePusher("");
    QCOMPARE(info->userID(), QString());
}

QTEST_MAIN(tst_ChatMembers)
#include "tst_chatmembers.moc"
