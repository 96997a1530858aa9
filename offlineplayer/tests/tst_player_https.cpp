// The web API over https: a peer signed by a trusted authority serves the
// sign-in; one signed by anybody else is refused before a byte is sent.
#include "hxdbmanager_p.h"
#include "hxofflineplayer.h"
#include "hxwebapi.h"
#include "playertestsupport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

using namespace playertest;

// Two TLS peers with separate certificates, of which only the first is named as an authority. The
// tests differ in the peer they address, so the certificate decides the outcome.
class TestPlayerHttps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void trustedPeerSignsIn();
    void untrustedPeerIsRefused();

private:
    HxTestHttpServer m_trusted;
    HxTestHttpServer m_stranger;
    QTemporaryDir m_dir;
};

void TestPlayerHttps::initTestCase()
{
    QDir().mkpath(m_dir.filePath("ca"));
    QDir().mkpath(m_dir.filePath("other"));
    QVERIFY(HxTestHttpServer::makeCertificate(m_dir.filePath("ca")));
    QVERIFY(HxTestHttpServer::makeCertificate(m_dir.filePath("other")));
    QVERIFY(m_trusted.enableTls(m_dir.filePath("ca/cert.pem"), m_dir.filePath("ca/key.pem")));
    QVERIFY(m_stranger.enableTls(m_dir.filePath("other/cert.pem"), m_dir.filePath("other/key.pem")));
    QVERIFY(m_trusted.start());
    QVERIFY(m_stranger.start());
    configure(m_trusted, m_dir.filePath("machine-id"));
    // Without this check the sign-in could succeed over plain http and prove nothing.
    QVERIFY(m_trusted.url().scheme() == "https");
    // Names the first peer's own certificate as the authority, before HxWebApi is made.
    qputenv("HX_PLAYER_CA_FILE", QFile::encodeName(m_dir.filePath("ca/cert.pem")));
    new HxWebApi(QCoreApplication::instance());
    m_trusted.addRoute("POST", "/api/newapi/login.html", reply(QJsonObject {{"ticket", "TLS"}}));
    // The second peer would answer too, so its refusal cannot come from a missing route.
    m_stranger.addRoute("POST", "/api/newapi/login.html", reply(QJsonObject {{"ticket", "NO"}}));
}

void TestPlayerHttps::trustedPeerSignsIn()
{
    HxOfflinePlayer kernel {QString()};
    HxDBManagerPrivate::reopen("tls");
    kernel.signIn("tina", "pw");
    QTRY_COMPARE(kernel.status(), HxOfflinePlayer::SignedIn);
    // The ticket can only come from the first peer's reply. The course request that follows shows
    // that later calls pass the same check.
    QCOMPARE(kernel.ticket(), QString("TLS"));
    QTRY_COMPARE(m_trusted.requestCount("POST", "/api/newapi/courses.html"), 1);
}

// Uses a network manager of its own, so the check is seen to hold for connections made outside
// HxWebApi.
void TestPlayerHttps::untrustedPeerIsRefused()
{
    // The CA file adds an authority; it turns no check off for anybody else.
    QNetworkAccessManager network;
    QNetworkRequest request(m_stranger.url("/api/newapi/login.html"));
    QNetworkReply *refused = network.post(request, QByteArray("{}"));
    QTRY_VERIFY(refused->isFinished());
    QCOMPARE(refused->error(), QNetworkReply::SslHandshakeFailedError);
    // The handshake fails before any HTTP is sent, so the peer has no request to count.
    QCOMPARE(m_stranger.requestCount(), 0);
    delete refused;
}

QTEST_GUILESS_MAIN(TestPlayerHttps)
#include "tst_player_https.moc"
