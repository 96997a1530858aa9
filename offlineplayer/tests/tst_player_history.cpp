// The learning history and the download folder setting, on a store and a
// kernel signed in offline.
#include "hxaccountmanager.h"
#include "hxdbmanager.h"
#include "hxdbmanager_p.h"
#include "hxlearnrecorditem.h"
#include "hxlearnrecordlist.h"
#include "hxlistmodel.h"
#include "hxofflineplayer.h"
#include "hxsettingsinfo.h"
#include "hxwebapi.h"
#include "playertestsupport.h"

#include <QtTest>

#include <memory>

using namespace playertest;

namespace {

// Collects the lesson ids in row order through the model's data role, so a comparison checks both
// content and sorting. Each row has to hold an HxLearnRecordItem, as the pointer is used directly.
QStringList lessonIds(const QAbstractListModel *model)
{
    QStringList ids;
    for (int row = 0; row < model->rowCount(); ++row)
        ids << model->index(row, 0)
                   .data(Internals::HxListModel::ModelDataRole)
                   .value<HxLearnRecordItem *>()
                   ->lessonId();
    return ids;
}

// The item stays the list's own. A reload replaces it, so a pointer taken before
// getListModelData() must not be used after it.
HxLearnRecordItem *itemAt(const QAbstractListModel *model, int row)
{
    return model->index(row, 0).data(Internals::HxListModel::ModelDataRole).value<HxLearnRecordItem *>();
}

} // namespace

// The tests run in the order declared and build on one another: the removal test takes "mid" and
// "new" out of the history, and the reload test counts on that. The two folder tests then each
// reopen the store under another name and no longer see the history rows.
class TestPlayerHistory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void historyIsNewestFirstWithItsPlaces();
    void keysNeedTheFile();
    void removingResetsTheStoreEvenWhenNotListed();
    void reloadShowsWhatTheStoreHolds();
    void downloadFolderBeforeSignIn();
    void downloadFolderDefaultsAndChecks();

private:
    // Never started, so requests to the web API fail and signing in has to work offline.
    HxTestHttpServer m_server;
    QTemporaryDir m_dir;
    // Made in the last test and kept until the test object goes, which is still before the
    // application object ends.
    std::unique_ptr<HxOfflinePlayer> m_kernel;
};

void TestPlayerHistory::initTestCase()
{
    configure(m_server, m_dir.filePath("machine-id"));
    new HxWebApi(QCoreApplication::instance());
    HxDBManagerPrivate::reopen("hist");
    HxDBManager *store = HxDBManager::instance();
    // Lesson title t1 hangs below catalog k1, and k1 below course c1. The history follows this
    // chain from a lesson's parent id to find its catalog and course paths.
    store->insertCourse({{"course_id", "c1"}, {"course_name", "Course"}, {"course_path", "Shop"}});
    store->insertCatalog(
        {{"catalog_id", "k1"}, {"catalog_name", "Chapter"}, {"catalog_path", "U>P"}, {"parent_id", "c1"}});
    store->insertLessonTitle({{"catalog_id", "t1"}, {"parent_id", "k1"}});
    const QString file = m_dir.filePath("a.mp4");
    // Opening for writing creates an empty file, and the temporary QFile closes it at once. Being
    // there is all that getKeys() asks of it.
    QFile(file).open(QIODevice::WriteOnly);
    store->insertDownload({{"lesson_id", "old"},
                           {"lesson_name", "Old"},
                           {"save_path", file},
                           {"current_postion", 30},
                           {"totle_time", 600},
                           {"last_time", 1000},
                           {"parent_id", "t1_x_k1_sub"}});
    // The path names a file that is never made, so the lesson belongs to the history but yields no
    // key.
    store->insertDownload({{"lesson_id", "new"},
                           {"lesson_name", "New"},
                           {"save_path", m_dir.filePath("gone.mp4")},
                           {"current_postion", 5},
                           {"last_time", 3000},
                           {"parent_id", "t1"}});
    store->insertDownload(
        {{"lesson_id", "mid"}, {"save_path", ""}, {"current_postion", 1}, {"last_time", 2000}});
    // The newest time of all, but position 0: a lesson that was not watched must stay out of the
    // history and not head it.
    store->insertDownload({{"lesson_id", "never"}, {"current_postion", 0}, {"last_time", 9000}});
}

void TestPlayerHistory::historyIsNewestFirstWithItsPlaces()
{
    HxLearnRecordList list;
    QSignalSpy changed(&list, &HxLearnRecordList::recordModelChanged);
    list.getListModelData();
    QCOMPARE(changed.count(), 1);
    // Sorted by last_time: 3000, 2000, 1000.
    QCOMPARE(lessonIds(list.recordModel()), QStringList({"new", "mid", "old"}));
    HxLearnRecordItem *old = itemAt(list.recordModel(), 2);
    // Of the stored "t1_x_k1_sub" the item keeps the first two parts.
    QCOMPARE(old->parentId(), QString("t1_x"));
    QCOMPARE(old->name(), QString("Old"));
    QCOMPARE(old->postion(), 30);
    QCOMPARE(old->duration(), 600);
    QCOMPARE(old->lastTime(), qlonglong(1000));
    HxLearnRecordItem *fresh = itemAt(list.recordModel(), 0);
    QCOMPARE(fresh->parentId(), QString("t1"));
    // The catalog's name comes before its path here, while the course path below ends with the
    // course's name.
    QCOMPARE(fresh->catalogPath(), QString("Chapter>U>P"));
    QCOMPARE(fresh->coursePath(), QString("Shop>Course"));
    // A second load has to replace the rows, not append to them.
    list.getListModelData();
    QCOMPARE(lessonIds(list.recordModel()), QStringList({"new", "mid", "old"}));
}

// The list is never loaded here, so the keys come from the store. A lesson yields its id only if
// its saved file exists; a vanished file, an empty path and an empty id each give an empty list.
void TestPlayerHistory::keysNeedTheFile()
{
    HxLearnRecordList list;
    QCOMPARE(list.getKeys("old"), QStringList({"old"}));
    QCOMPARE(list.getKeys("new"), QStringList());
    QCOMPARE(list.getKeys("mid"), QStringList());
    QCOMPARE(list.getKeys(""), QStringList());
}

void TestPlayerHistory::removingResetsTheStoreEvenWhenNotListed()
{
    HxLearnRecordList list;
    list.getListModelData();
    list.removeInvalidItem("mid");
    QCOMPARE(lessonIds(list.recordModel()), QStringList({"new", "old"}));
    HxLearnRecordList other;
    // This list has loaded no rows, yet the removal reaches the store. The first list is not told
    // and goes on showing "new" until it is loaded again.
    other.removeInvalidItem("new");
    QCOMPARE(lessonIds(list.recordModel()), QStringList({"new", "old"}));
    HxLearnRecordList fresh;
    fresh.getListModelData();
    QCOMPARE(lessonIds(fresh.recordModel()), QStringList({"old"}));
}

// Starts from what the removal test left, so "old" is the only earlier lesson still listed.
void TestPlayerHistory::reloadShowsWhatTheStoreHolds()
{
    HxDBManager *store = HxDBManager::instance();
    store->insertDownload({{"lesson_id", "r1"}, {"current_postion", 10}, {"last_time", 5000}});
    store->insertDownload({{"lesson_id", "r2"}, {"current_postion", 20}, {"last_time", 6000}});
    HxLearnRecordList list;
    list.getListModelData();
    QCOMPARE(lessonIds(list.recordModel()), QStringList({"r2", "r1", "old"}));
    // A QPointer turns null when its object is deleted, which shows below whether the item of the
    // first load is really gone.
    const QPointer<HxLearnRecordItem> first = itemAt(list.recordModel(), 0);

    // Elsewhere in the program one lesson leaves the history and another is
    // watched again.
    store->updatePlayPosition("r2", 0, 7000);
    // With 8000 the oldest lesson becomes the newest and has to move to the top with its new
    // position.
    store->updatePlayPosition("old", 45, 8000);
    for (int reload = 0; reload < 3; ++reload) {
        list.getListModelData();
        QCOMPARE(lessonIds(list.recordModel()), QStringList({"old", "r1"}));
        QCOMPARE(itemAt(list.recordModel(), 0)->postion(), 45);
    }
    // What earlier loads made does not pile up behind the view.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    // The items are children of the list, so two rows must mean two children after four loads.
    QCOMPARE(list.findChildren<HxLearnRecordItem *>().size(), 2);
}

void TestPlayerHistory::downloadFolderBeforeSignIn()
{
    // Braces, because with round ones this line would declare a function.
    HxOfflinePlayer kernel {QString()};
    HxDBManagerPrivate::reopen("folder");
    QCOMPARE(kernel.settings()->downloadPath(), QString());
    // Asking for the folder before sign-in must not write a default into the store either.
    QCOMPARE(HxDBManager::instance()->getConfigValue("downloadDir"), QString());
}

void TestPlayerHistory::downloadFolderDefaultsAndChecks()
{
    {
        // Saves the account that the offline sign-in is checked against. The block ends the
        // manager's life before the kernel is made.
        HxAccountManager accounts;
        accounts.setUsername("sam");
        accounts.setPassword("pw");
        accounts.updataAccountInfo();
    }
    // The web API is down: the account signs in offline.
    m_kernel = std::make_unique<HxOfflinePlayer>(QString());
    HxDBManagerPrivate::reopen("sam");
    m_kernel->signIn("sam", "pw");
    QTRY_COMPARE(m_kernel->status(), HxOfflinePlayer::SignedIn);
    HxSettingsInfo *settings = m_kernel->settings();
    const QString expected = dataFolder() + "/files";
    // Has to come before the first downloadPath(): that call picks the default, creates the folder
    // and stores the setting.
    QVERIFY(!QFileInfo::exists(expected));
    QCOMPARE(settings->downloadPath(), expected);
    QVERIFY(QFileInfo(expected).isDir());
    QCOMPARE(HxDBManager::instance()->getConfigValue("downloadDir"), expected);

    QSignalSpy changed(settings, &HxSettingsInfo::downloadPathChanged);
    QSignalSpy desktop(settings, &HxSettingsInfo::pathCannotBeDesktop);
    QSignalSpy missing(settings, &HxSettingsInfo::pathNotExist);
    const QString desktopFolder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QDir().mkpath(desktopFolder + "/below");
    settings->setDownloadPath(desktopFolder);
    // A folder below the desktop is refused like the desktop itself, with the same signal.
    settings->setDownloadPath(desktopFolder + "/below");
    QCOMPARE(desktop.count(), 2);
    settings->setDownloadPath(m_dir.filePath("absent"));
    QCOMPARE(missing.count(), 1);
    // Setting the folder already in use is no change, so none of the four calls so far has emitted
    // downloadPathChanged.
    settings->setDownloadPath(expected);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(settings->downloadPath(), expected);

    // On a file system that tells case apart this is another folder than the desktop, so the
    // desktop check must not ignore case.
    const QString upper = desktopFolder.toUpper();
    QDir().mkpath(upper);
    settings->setDownloadPath(upper);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(HxDBManager::instance()->getConfigValue("downloadDir"), upper);
}

QTEST_GUILESS_MAIN(TestPlayerHistory)
#include "tst_player_history.moc"
