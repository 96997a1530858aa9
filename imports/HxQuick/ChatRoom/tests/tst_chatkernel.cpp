/*
 * Runs the chat kernel against a temporary data directory and a local HTTP server that plays the
 * object storage. initTestCase() sets the environment, the proxy and the storage service once,
 * before the first kernel is built, and the tests rely on that. An upload passes from the kernel
 * through the application proxy to the test server, whose handler hands the request to Bucket; the
 * test then polls the bucket and the captured log. Kernels are local to their test, while the data
 * directory, the bucket and the service singletons are shared by all of them.
 */
#include <hxtestlogcapture.h>
#include "hxactivepusherinfo.h"
#include "hxchatglobal.h"
#include "hxchatkernel.h"
#include "hxdbmanager.h"
#include "hxossservice.h"
#include "hxtesthttprequest.h"
#include "hxtesthttpresponse.h"
#include "hxtesthttpserver.h"
#include "hxtestutils.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QNetworkProxy>
#include <QTemporaryDir>
#include <QtTest>

// Object storage behind the test server: keeps what is put and answers the
// check that follows an upload.
class Bucket
{
public:
    // PUT is settled first, so the lookup of a missing name below concerns the reading methods
    // alone.
    HxTestHttpResponse handle(const HxTestHttpRequest &request)
    {
        // Drops the leading slash: "/ChatPictures/a.png" is stored as "ChatPictures/a.png", the
        // key the upload test asks for.
        const QString name = request.path.mid(1);
        QMutexLocker locker(&m_mutex);
        // Stands before the storing branch, so a refused picture leaves no object behind. The
        // prefix matches refused_small.png as well as refused.png.
        if (request.method == "PUT" && name.startsWith("ChatPictures/refused"))
            return HxTestHttpResponse(403, "<Error><Code>AccessDenied</Code></Error>");
        if (request.method == "PUT") {
            m_objects.insert(name, request.body);
            return HxTestHttpResponse(200);
        }
        if (!m_objects.contains(name))
            return HxTestHttpResponse(404, "<Error><Code>NoSuchKey</Code></Error>");
        // An answer to HEAD carries no body, so the size of the stored object goes into the
        // header.
        if (request.method == "HEAD")
            return HxTestHttpResponse(200).withHeader("Content-Length",
                                                      QByteArray::number(m_objects.value(name).size()));
        return HxTestHttpResponse(200, m_objects.value(name));
    }
    QMap<QString, QByteArray> objects() const
    {
        // The copy is made while the lock is held, so the caller can search it afterwards while
        // further uploads come in.
        QMutexLocker locker(&m_mutex);
        return m_objects;
    }

private:
    mutable QMutex m_mutex;
    QMap<QString, QByteArray> m_objects;
};

class tst_ChatKernel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void messageTimeCrossesTheTickWrap();
    void messageTimeUsesLocalClockBeforeServerTime();
    void settersNotifyOnlyOnChange_data();
    void settersNotifyOnlyOnChange();
    void roomOpensItsCacheBeforeItIsStored();
    void activePusherUnknownEmptiesPusherInfo();
    void imageListsKeepTheirOrder();
    void picturesPathNamesTheSecond();
    void uploadsThumbnailAndFullPicture();
    void newestLiveKernelIsTheInstance();

private:
    QTemporaryDir m_data;
    HxTestHttpServer m_server;
    Bucket m_bucket;
};

// The order matters: the variables must be in place before the code under test reads them, and the
// server must have started before its port goes into the proxy.
void tst_ChatKernel::initTestCase()
{
    QVERIFY(m_data.isValid());
    qputenv("HX_DATA_PATH", m_data.path().toUtf8());
    // The tick starts one second before its wrap at the first read.
    qputenv("HX_CHAT_TICK_START", "4294966296");
    QLoggingCategory::setFilterRules(QStringLiteral("Hx.*.debug=true"));
    QVERIFY(m_server.start());
    m_server.addHandler("*", QStringLiteral("/*"),
                        [this](const HxTestHttpRequest &request) { return m_bucket.handle(request); });
    // Storage host names are made up; every request goes to the test server.
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, hxtest::loopbackHost(), m_server.port()));
    // The top-level domain "invalid" is reserved and does not resolve, so a request that went
    // around the proxy would fail instead of reaching a real host.
    HxOssService::instance()->setEndPoint(QStringLiteral("oss-test.invalid"));
    HxOssService::instance()->setBucketName(QStringLiteral("lessons"));
    HxOssService::instance()->setAccessId(QStringLiteral("AKID-test"));
    HxOssService::instance()->setAccessSecret(QStringLiteral("secret"));
}

// Stands first among the tests because the wrap comes only once in the process: the start value
// 4294966296 is 1000 ms below 2^32, so the wrap falls inside the wait of 2.5 seconds.
void tst_ChatKernel::messageTimeCrossesTheTickWrap()
{
    HxChatKernel kernel;
    const qint64 serverTime = 1583919005; // 2020-03-11 09:30:05 UTC
    kernel.setBaseTime(serverTime);
    QElapsedTimer elapsed;
    elapsed.start();
    // Two and a half seconds give whole seconds of 2 with half a second to spare for a slow
    // machine: 09:30:05 UTC must have become 09:30:07.
    QTRY_VERIFY_WITH_TIMEOUT(elapsed.elapsed() >= 2500, 5000);
    QCOMPARE(kernel.messageTime(),
             QDateTime::fromSecsSinceEpoch(serverTime + 2).toLocalTime().toString("yyyy-MM-dd hh:mm:ss"));
}

void tst_ChatKernel::messageTimeUsesLocalClockBeforeServerTime()
{
    HxChatKernel kernel;
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QDateTime stamped = QDateTime::fromString(kernel.messageTime(), "yyyy-MM-dd hh:mm:ss");
    // The stamp has whole seconds, so the milliseconds are cut from the lower bound as well. With
    // the clock at 10:00:05.700 the bound is 10:00:04.000 and the stamp 10:00:05.
    QVERIFY2(stamped >= before.addMSecs(-before.time().msec()), qPrintable(kernel.messageTime()));
    QVERIFY(stamped <= QDateTime::currentDateTime());
}

// In each row "value" has to differ from what a new kernel holds, or the first write would notify
// nothing, and "other" has to differ from "value".
void tst_ChatKernel::settersNotifyOnlyOnChange_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("other");
    for (const char *name : {"userName", "userID", "userType", "roomID", "password", "activePusher",
                             "callerName", "callerID", "callStatus"})
        QTest::newRow(name) << QByteArray(name) << QVariant("a") << QVariant("b");
    QTest::newRow("isExchangingMicrophone")
        << QByteArray("isExchangingMicrophone") << QVariant(true) << QVariant(false);
    QTest::newRow("screenshotActive") << QByteArray("screenshotActive") << QVariant(true) << QVariant(false);
    QTest::newRow("baseTime") << QByteArray("baseTime") << QVariant(qlonglong(1700000000))
                              << QVariant(qlonglong(1700000100));
}

void tst_ChatKernel::settersNotifyOnlyOnChange()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    QFETCH(QVariant, other);
    HxChatKernel kernel;
    // The "2" is the mark the SIGNAL() macro puts before a signature, so "userName" becomes
    // "2userNameChanged()". A property whose signal is named otherwise is caught by isValid().
    QSignalSpy spy(&kernel, QByteArray("2" + property + "Changed()").constData());
    QVERIFY(spy.isValid());
    // Written twice with the same value: the second write must still succeed but leave the count
    // at 1.
    QVERIFY(kernel.setProperty(property, value));
    QVERIFY(kernel.setProperty(property, value));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(kernel.property(property), value);
    QVERIFY(kernel.setProperty(property, other));
    QCOMPARE(spy.count(), 2);
}

void tst_ChatKernel::roomOpensItsCacheBeforeItIsStored()
{
    HxChatKernel kernel;
    const QString file = m_data.path() + "/mivon/room-7.db";
    bool openedFirst = false;
    // Runs inside setRoomID(), at the moment the signal is emitted, so it records whether the
    // cache file existed by then and not merely afterwards.
    connect(&kernel, &HxChatKernel::roomIDChanged, this, [&] { openedFirst = QFile::exists(file); });
    kernel.setRoomID("room-7");
    QVERIFY(openedFirst);
    // Goes through the shared database manager, so a successful insert shows that setRoomID() left
    // it with an open database.
    QVERIFY(HxDBManager::instance()->insertDiscussDatas({QVariantMap {{"userName", "x"}}}));
    QCOMPARE(HxDBManager::instance()->discussCount(), 1);
    // The same room again opens nothing: the cached row stays.
    kernel.setRoomID("room-7");
    QCOMPARE(HxDBManager::instance()->discussCount(), 1);
    QVERIFY(QFileInfo(chatPicturesPath()).isDir());
}

void tst_ChatKernel::activePusherUnknownEmptiesPusherInfo()
{
    HxChatKernel kernel;
    // Filled beforehand, so that the empty fields below are the work of setActivePusher() and not
    // the initial state.
    kernel.activePusherInfo()->setUserName("old");
    kernel.setActivePusher("nobody");
    QCOMPARE(kernel.activePusherInfo()->userName(), QString());
    QCOMPARE(kernel.activePusherInfo()->userID(), QString());
}

void tst_ChatKernel::imageListsKeepTheirOrder()
{
    HxChatKernel kernel;
    kernel.addStudentImage(QStringLiteral("x"));
    // A list is inserted one by one at the front, which turns it round: "a" gives a, x and then
    // "b" gives b, a, x. Adding a list at the end keeps its order.
    kernel.insertStudentImage(QStringList {"a", "b"});
    QCOMPARE(kernel.studentImageList(), (QStringList {"b", "a", "x"}));
    kernel.addTeacherImage(QStringLiteral("x"));
    kernel.addTeacherImage(QStringList {"a", "b"});
    kernel.insertTeacherImage(QStringLiteral("y"));
    QCOMPARE(kernel.teacherImageList(), (QStringList {"y", "x", "a", "b"}));
    kernel.insertAnnouncementImage(QStringLiteral("n"));
    kernel.addAnnouncementImage(QStringList {"o"});
    QCOMPARE(kernel.announcementImageList(), (QStringList {"n", "o"}));
    kernel.addQuestionAnswerImage(QStringLiteral("q"));
    QCOMPARE(kernel.questionAnswerImageList(), QStringList {"q"});
    // The getters hand out copies.
    QStringList copy = kernel.studentImageList();
    copy.clear();
    QCOMPARE(kernel.studentImageList().size(), 3);
}

void tst_ChatKernel::picturesPathNamesTheSecond()
{
    HxChatKernel kernel;
    QString first, second;
    QDateTime now;
    // Two reads in the same second give the same name.
    do {
        // Taken before both reads and compared with the clock after them: if the second is still
        // the same, both names belong to "now". Otherwise the round is repeated.
        now = QDateTime::currentDateTime();
        first = kernel.property("picturesPath").toString();
        second = kernel.picturesPath();
    } while (now.toSecsSinceEpoch() != QDateTime::currentDateTime().toSecsSinceEpoch() || first != second);
    QCOMPARE(first, m_data.path() + "/mivon/pictures/brisek_" + now.toString("yyyyMMddHHmmss") + ".png");
}

void tst_ChatKernel::uploadsThumbnailAndFullPicture()
{
    HxChatKernel kernel;
    QTemporaryDir pictures;
    const QString thumbnail = pictures.path() + "/a_small.png";
    const QString refused = pictures.path() + "/refused_small.png";
    // Written on purpose without b_small.png, b.png and refused.png, which are the missing local
    // files of this test.
    for (const auto &[path, body] : {std::pair {thumbnail, QByteArray("thumbnail")},
                                     std::pair {pictures.path() + "/a.png", QByteArray("full")},
                                     std::pair {refused, QByteArray("no")}}) {
        // The file object goes out of scope in each round, which flushes and closes it before the
        // upload reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(body);
    }
    // Must exist before the upload starts, or early failures would be missed.
    HxTestLogCapture log;
    // Each thumbnail brings its full picture along, named without "_small". Three names make six
    // uploads: the two of "a" succeed, both of "b" and refused.png have no file, and
    // refused_small.png is turned down with 403.
    kernel.uploadImages({thumbnail, pictures.path() + "/b_small.png", refused});
    QTRY_COMPARE(m_bucket.objects().value("ChatPictures/a_small.png"), QByteArray("thumbnail"));
    QTRY_COMPARE(m_bucket.objects().value("ChatPictures/a.png"), QByteArray("full"));
    // Each failure is one log line with the reply's status: the storage's
    // refusal, and the core's code for a local file that is missing.
    QTRY_COMPARE(log.count(":upload failed"), 4);
    QCOMPARE(log.count(pictures.path() + "/b_small.png :upload failed  b_small.png "), 1);
    QCOMPARE(log.count(pictures.path() + "/b.png :upload failed  b.png "), 1);
    QCOMPARE(log.count(refused + " :upload failed  refused_small.png 403"), 1);
    QCOMPARE(log.count(pictures.path() + "/refused.png :upload failed  refused.png "), 1);
}

void tst_ChatKernel::newestLiveKernelIsTheInstance()
{
    // Holds because the kernels of the earlier tests were local and are gone by now.
    QCOMPARE(HxChatKernel::instance(), nullptr);
    auto older = std::make_unique<HxChatKernel>();
    QCOMPARE(HxChatKernel::instance(), older.get());
    auto newer = std::make_unique<HxChatKernel>();
    QCOMPARE(HxChatKernel::instance(), newer.get());
    // Destroying the newest hands the role back to the one before it, not to nobody.
    newer.reset();
    QCOMPARE(HxChatKernel::instance(), older.get());
    older.reset();
    QCOMPARE(HxChatKernel::instance(), nullptr);
}

QTEST_MAIN(tst_ChatKernel)
#include "tst_chatkernel.moc"
