// The chat-picture handler against the storage bucket, reached as the real
// storage is (its host name through an application proxy that is the test
// server): local pictures, remote addresses, downloads into place and the
// paths that are refused.
#include "hximagehandler.h"
#include "hxossservice.h"
#include "hxtesthttpserver.h"
#include "hxtestlogcapture.h"
#include "hxtestossbucket.h"
#include "mvstandardpaths.h"

#include <QDir>
#include <QNetworkProxy>
#include <QtTest>

// One server and one bucket serve all tests. init() empties the request log and the pictures
// folder but not the bucket, so an object put by one test is still there for the next.
class tst_HxImageHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void localPicture_data();
    void localPicture();
    void remotePicture_data();
    void remotePicture();
    void missingPictureIsDownloadedIntoPlace();
    void missingObjectIsOnlyLogged();
    void refusedTargets_data();
    void refusedTargets();

private:
    QString pictures() const
    {
        return MvStandardPaths::dataPath(QStringLiteral("mivon"), QStringLiteral("pictures"));
    }

    HxTestHttpServer m_storage;
    // These four values must match those given to the service in initTestCase(), or the expected
    // signature would not agree with the one sent.
    HxTestOssBucket m_bucket {QStringLiteral("lessons"), QStringLiteral("oss-test.invalid"),
                              QStringLiteral("id"), QStringLiteral("secret")};
};

void tst_HxImageHandler::initTestCase()
{
    // Started first, because the proxy below needs the port.
    QVERIFY(m_storage.start());
    // Names under ".invalid" never resolve. With an HTTP proxy the host name is passed on to the
    // proxy instead of being looked up here, so the requests reach the test server.
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_storage.port()));
    HxOssService *oss = HxOssService::instance();
    oss->setEndPoint(QStringLiteral("oss-test.invalid"));
    oss->setBucketName(QStringLiteral("lessons"));
    oss->setAccessId(QStringLiteral("id"));
    oss->setAccessSecret(QStringLiteral("secret"));
    m_storage.addHandler("*", "/*",
                         [this](const HxTestHttpRequest &request) { return m_bucket.handle(request); });
}

void tst_HxImageHandler::init()
{
    m_storage.clearRequests();
    QDir(pictures()).removeRecursively();
    // Made again at once: localPicture() creates files in it, and missingObjectIsOnlyLogged()
    // expects to find it empty.
    QVERIFY(QDir().mkpath(pictures()));
}

void tst_HxImageHandler::cleanupTestCase()
{
    // The application proxy is a setting of the whole process, so it is taken back once the server
    // is no longer needed.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

void tst_HxImageHandler::localPicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::newRow("existing") << "a.png" << true;
    QTest::newRow("existing, with blank and hash") << "a b#1.png" << true;
    QTest::newRow("missing") << "none.png" << false;
    // With an empty name the path is the folder followed by a slash: it exists on the disk but is
    // no picture.
    QTest::newRow("the folder itself") << "" << false;
}

void tst_HxImageHandler::localPicture()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    const QString path = pictures() + QLatin1Char('/') + name;
    if (exists) {
        // The file is created empty and closed at the end of the block, so a picture is found by
        // its presence, not by its contents.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    HxImageHandler handler;
    const QString url = handler.getLocalPicture(path);
    if (!exists) {
        QCOMPARE(url, QString());
        return;
    }
    // A URL that leads back to the very file (the path is absolute here).
    QVERIFY(url.startsWith(QStringLiteral("file:///")));
    // Guards the encoding: a "#" left as it is would start a fragment, and "a b#1.png" would come
    // back as "a b".
    QCOMPARE(QUrl(url).toLocalFile(), path);
}

// An empty address in the second column means that the path is refused. In the other rows only the
// last part of the path survives, placed under "ChatPictures/".
void tst_HxImageHandler::remotePicture_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("url");
    QTest::newRow("plain") << "/home/u/pictures/p_1.png"
                           << "http://lessons.oss-test.invalid/ChatPictures/p_1.png";
    // Catches a change of scheme that replaces every "https" in the address, which would ask for
    // "http_shot.png".
    QTest::newRow("https in the name stays") << "/x/https_shot.png"
                                             << "http://lessons.oss-test.invalid/ChatPictures/https_shot.png";
    QTest::newRow("address syntax in the name is encoded")
        << "/x/a b#c?d%e.png"
        << "http://lessons.oss-test.invalid/ChatPictures/a%20b%23c%3Fd%25e.png";
    QTest::newRow("Windows separators") << "C:\\u\\pictures\\w.png"
                                        << "http://lessons.oss-test.invalid/ChatPictures/w.png";
    QTest::newRow("no file name") << "/x/"
                                  << "";
    QTest::newRow("dot dot") << "/x/.."
                             << "";
}

void tst_HxImageHandler::remotePicture()
{
    QFETCH(QString, path);
    QFETCH(QString, url);
    HxImageHandler handler;
    // The service's own address is https; the picture's is http.
    QVERIFY(HxOssService::instance()->objectUrl(QStringLiteral("x")).startsWith(QStringLiteral("https://")));
    QCOMPARE(handler.getRemotePicture(path), url);
}

void tst_HxImageHandler::missingPictureIsDownloadedIntoPlace()
{
    // The hex escape ends before the "P", which is no hexadecimal digit, so the first byte is
    // 0x89.
    const QByteArray data("\x89PNG picture bytes");
    m_bucket.put(QStringLiteral("ChatPictures/big_1.png"), data);
    const QString path = pictures() + QStringLiteral("/big_1.png");
    HxImageHandler handler;
    // Makes sure the file is absent, so that its later appearance must come from the download.
    QCOMPARE(handler.getLocalPicture(path), QString());
    handler.downLoadPicture(path);
    // Runs the event loop until the name exists. The contents are compared straight after, so the
    // file has to appear complete and not grow in place.
    QTRY_VERIFY(QFileInfo::exists(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), data);
    // One signed GET for the object on the bucket's own host.
    const QList<HxTestHttpRequest> gets = m_storage.requests("GET", "/ChatPictures/big_1.png");
    // Exactly one request: a repeated or doubled download would fail here.
    QCOMPARE(gets.size(), 1);
    QCOMPARE(gets.first().header("Host"), QByteArray("lessons.oss-test.invalid"));
    QCOMPARE(gets.first().header("Authorization"), m_bucket.expectedSignature(gets.first()));
    // The next time it is found on the disk.
    QCOMPARE(QUrl(handler.getLocalPicture(path)).toLocalFile(), path);
}

void tst_HxImageHandler::missingObjectIsOnlyLogged()
{
    // Set up before the download starts, so that the message cannot be missed. The test depends on
    // the wording of that message.
    HxTestLogCapture log;
    const QString path = pictures() + QStringLiteral("/gone.png");
    HxImageHandler handler;
    handler.downLoadPicture(path);
    QTRY_COMPARE(log.count(QStringLiteral("downLoad big image failed")), 1);
    QCOMPARE(m_storage.requests("GET", "/ChatPictures/gone.png").size(), 1);
    QVERIFY(!QFileInfo::exists(path));
    // Neither the picture nor a partial download under another name may be left behind.
    QVERIFY(QDir(pictures()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

void tst_HxImageHandler::refusedTargets_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("empty") << QString();
    QTest::newRow("relative") << "pictures/a.png";
    QTest::newRow("folder") << "/tmp/";
    QTest::newRow("dot") << "/tmp/.";
    QTest::newRow("dot dot") << "/tmp/..";
}

// Nothing is asked and nothing written for a target that is not an
// absolute path ending in a file name.
void tst_HxImageHandler::refusedTargets()
{
    QFETCH(QString, path);
    // The object for the "relative" row does exist, so a download that went ahead would find
    // something to fetch; the refusal must come from the path alone.
    m_bucket.put(QStringLiteral("ChatPictures/a.png"), "x");
    HxImageHandler handler;
    handler.downLoadPicture(path);
    // That nothing happens cannot be polled for, so the event loop runs for a fixed 200 ms, giving
    // a wrongly started request time to arrive.
    QTest::qWait(200);
    QCOMPARE(m_storage.requestCount(), 0);
}

// Runs with a core application: the network code needs an event loop but no display.
QTEST_GUILESS_MAIN(tst_HxImageHandler)
#include "tst_hximagehandler.moc"
