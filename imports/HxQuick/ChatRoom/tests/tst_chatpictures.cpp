#include "chatboardfixture.h"
#include "hxchatglobal.h"
#include "hxchatpictureloader.h"
#include "hxmessagecontent.h"
#include "hxossservice.h"
#include "hxtesthttprequest.h"
#include "hxtestossbucket.h"
#include "hxtesthttpresponse.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMutex>
#include <QNetworkProxy>

// The pictures of the list items, fetched from object storage behind the
// test server (every storage host name leads there through a proxy).
class tst_ChatPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void otherMembersPictureIsFetchedAndFramed();
    void missingPictureIsAskedTenTimes();
    void serverErrorLeavesThePlaceholder();
    void fileThatIsNoPictureFails();
    void removedEntryAsksNothingMore();
    void ownPictureUsesTheLocalCopyOnlyWhenThere();

private:
    QString append(const QString &userID, const QString &name);
    int storageRequests(const QString &name) const;
    static QByteArray png(int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
    QString pics() const { return chatPicturesPath(); }
    QString body(int row = 0) const { return f.rows(f.student())->at(row)->messageBody(); }

    ChatBoardFixture f;
    HxTestHttpServer m_storage;
    // Checks the signatures; the answers are the test's own script.
    HxTestOssBucket m_bucket {QStringLiteral("lessons"), QStringLiteral("oss-test.invalid"), QStringLiteral("id"),
                              QStringLiteral("secret")};
    QMutex m_mutex;
    QHash<QString, HxTestHttpResponse> m_objects;
};

void tst_ChatPictures::initTestCase()
{
    QVERIFY(f.start());
    QVERIFY(m_storage.start());
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, hxtest::loopbackHost(), m_storage.port()));
    HxOssService *oss = HxOssService::instance();
    oss->setEndPoint("oss-test.invalid");
    oss->setBucketName("lessons");
    oss->setAccessId("id");
    oss->setAccessSecret("secret");
    // The bucket answers signed requests for its own host only.
    m_storage.addHandler("GET", "/*", [this](const HxTestHttpRequest &request) {
        if (request.header("Host") != "lessons.oss-test.invalid"
            || request.header("Authorization") != m_bucket.expectedSignature(request))
            return HxTestHttpResponse(403);
        QMutexLocker locker(&m_mutex);
        return m_objects.value(request.path, HxTestHttpResponse(404));
    });
}

void tst_ChatPictures::init()
{
    f.newKernel();
    m_storage.clearRequests();
    QMutexLocker locker(&m_mutex);
    m_objects.clear();
    QDir(pics()).removeRecursively();
    QDir().mkpath(pics());
}

void tst_ChatPictures::cleanupTestCase()
{
    f.kernel.reset();
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

QString tst_ChatPictures::append(const QString &userID, const QString &name)
{
    const QJsonArray content {
        QJsonObject {{"type", "text"}, {"data", "see"}},
        QJsonObject {{"type", "image"}, {"data", "http://x/ChatPictures/" + name + ",1,1"}}};
    const QString html = HxMessageContent::fromJson(content, HxMessageContent::Student).body;
    f.student()->slotAppendData(true,
                                QVariantMap {{"userID", userID}, {"messageID", 1}, {"messageBody", html}});
    return html;
}

int tst_ChatPictures::storageRequests(const QString &name) const
{
    return m_storage.requests("GET", "/ChatPictures/" + name).size();
}

void tst_ChatPictures::otherMembersPictureIsFetchedAndFramed()
{
    m_objects.insert("/ChatPictures/p_small.png", HxTestHttpResponse(200, png(20, 10)));
    append("s1", "p_small.png");
    const QString bak = pics() + "/p_bak.png";
    QTRY_COMPARE(body(), "see<br />" + HxChatPictureLoader::sizedTag(bak, QSize(30, 20)));
    QVERIFY(body().contains("src=\"file://" + bak + "\""));
    QCOMPARE(storageRequests("p_small.png"), 1);
    const QImage framed(bak);
    QCOMPARE(framed.size(), QSize(30, 20));
    QCOMPARE(framed.pixelColor(0, 0), QColor(Qt::white));
    QCOMPARE(framed.pixelColor(3, 10), QColor("#e6e6e6"));
    QCOMPARE(framed.pixelColor(10, 10), QColor(Qt::red));
    QCOMPARE(framed.pixelColor(29, 19), QColor(Qt::white));
    // A later entry finds both files and asks nothing.
    append("s2", "p_small.png");
    QCOMPARE(body(1), "see<br />" + HxChatPictureLoader::sizedTag(bak, QSize(30, 20)));
    QCOMPARE(storageRequests("p_small.png"), 1);
}

void tst_ChatPictures::missingPictureIsAskedTenTimes()
{
    QElapsedTimer clock;
    clock.start();
    const QString html = append("s1", "m_small.jpeg");
    QTRY_VERIFY_WITH_TIMEOUT(body() != html, 15000);
    QCOMPARE(body(), "see<br />" + HxChatPictureLoader::tag(pics() + "/m_bak_failed.jpeg"));
    QCOMPARE(storageRequests("m_small.jpeg"), 10);
    QVERIFY2(clock.elapsed() >= 8500, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!isFile(pics() + "/m_small.jpeg"));
}

void tst_ChatPictures::serverErrorLeavesThePlaceholder()
{
    m_objects.insert("/ChatPictures/e_small.png", HxTestHttpResponse(500));
    const QString html = append("s1", "e_small.png");
    QTRY_VERIFY(storageRequests("e_small.png") >= 1);
    QTest::qWait(1500);
    const int asked = storageRequests("e_small.png");
    QTest::qWait(1200);
    QCOMPARE(storageRequests("e_small.png"), asked);
    QCOMPARE(body(), html);
}

void tst_ChatPictures::fileThatIsNoPictureFails()
{
    m_objects.insert("/ChatPictures/t_small.png", HxTestHttpResponse(200, "<html>not a picture</html>"));
    const QString html = append("s1", "t_small.png");
    QTRY_VERIFY(body() != html);
    QCOMPARE(body(), "see<br />" + HxChatPictureLoader::tag(pics() + "/t_bak_failed.png"));
}

void tst_ChatPictures::removedEntryAsksNothingMore()
{
    append("s1", "r_small.png");
    QTRY_COMPARE(storageRequests("r_small.png"), 1);
    f.student()->slotRemoveDataAtIndex(0);
    QTest::qWait(2500);
    QCOMPARE(storageRequests("r_small.png"), 1);
}

void tst_ChatPictures::ownPictureUsesTheLocalCopyOnlyWhenThere()
{
    // Framed on this machine when it was sent: shown at once.
    QImage(30, 20, QImage::Format_RGB32).save(pics() + "/o_bak.png");
    append("t1", "o_small.png");
    QCOMPARE(body(), "see<br />" + HxChatPictureLoader::tag(pics() + "/o_bak.png"));
    // Written on another machine: resolved like anyone's.
    m_objects.insert("/ChatPictures/w_small.png", HxTestHttpResponse(200, png(8, 6)));
    append("t1", "w_small.png");
    QTRY_COMPARE(body(1), "see<br />" + HxChatPictureLoader::sizedTag(pics() + "/w_bak.png", QSize(18, 16)));
    QCOMPARE(storageRequests("o_small.png"), 0);
}

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    tst_ChatPictures test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_chatpictures.moc"
