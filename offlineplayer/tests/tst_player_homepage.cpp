// The home page's lists: ads, then news, one request at a time.
#include "hxhomepageinfo.h"
#include "hxhomepagenewsitem.h"
#include "hxlistmodel.h"
#include "hxwebapi.h"
#include "playertestsupport.h"

#include <QtTest>

using namespace playertest;

namespace {

// The title is built from the image address, so a title found in a model tells which ad it came
// from.
QJsonObject ad(const QString &image, const QString &link)
{
    return {{"alt", "A " + image}, {"imageurl", image}, {"linkurl", link}};
}

// Goes through the model's data role, as a view would; the caller does not own the item.
HxHomepageNewsItem *itemAt(QAbstractListModel *model, int row)
{
    return model->index(row, 0).data(Internals::HxListModel::ModelDataRole).value<HxHomepageNewsItem *>();
}

} // namespace

// Each test makes its own HxHomepageInfo, while the peer and the HxWebApi instance are shared.
// downloadAds() starts a chain: the reply to the ads, usable or not, leads to the news request.
class TestPlayerHomepage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void adsThenNews();
    void unusableAdsStillLeadToNews_data();
    void unusableAdsStillLeadToNews();
    void refreshWhileARequestRunsSendsNothing();
    void withoutTicketNothingIsSent();

private:
    HxTestHttpServer m_server;
    QTemporaryDir m_dir;
};

void TestPlayerHomepage::initTestCase()
{
    configure(m_server, m_dir.filePath("machine-id"));
    QVERIFY(m_server.start());
    new HxWebApi(QCoreApplication::instance());
}

void TestPlayerHomepage::init()
{
    // Set again before each test, because the test without a ticket clears it on the shared
    // instance.
    HxWebApi::instance()->setTicket("T");
    m_server.clearRoutes();
    m_server.clearRequests();
    m_server.addRoute("POST", "/api/newapi/news",
                      reply(QJsonArray {QJsonObject {{"title", "N1"}, {"url", "http://n/1"}}}));
}

void TestPlayerHomepage::adsThenNews()
{
    // Three forms of image address, to show which of them is completed, and an empty topAds list
    // beside the filled banners.
    m_server.addRoute("POST", "/api/newapi/ads",
                      reply(QJsonObject {{"banners",
                                          QJsonArray {ad("//www.x/1.png", "//www.link"),
                                                      ad("//wwx/2.png", "l"), ad("https://y/3.png", "l")}},
                                         {"topAds", QJsonArray()}}));
    HxHomepageInfo home;
    QSignalSpy banners(&home, &HxHomepageInfo::downloadBannersResult);
    QSignalSpy topAds(&home, &HxHomepageInfo::downloadTopAdsResult);
    QSignalSpy news(&home, &HxHomepageInfo::newsModelChanged);
    home.downloadAds();
    // newsModelChanged has come twice by the end of the first round, so this waits until the news
    // have arrived after the ads.
    QTRY_COMPARE(news.count(), 2);
    QCOMPARE(banners.at(0).at(0).toBool(), true);
    // An empty list is reported as false, while the filled banners give true.
    QCOMPARE(topAds.at(0).at(0).toBool(), false);
    QCOMPARE(home.bannerModel()->rowCount(), 3);
    QCOMPARE(itemAt(home.bannerModel(), 0)->imageUrl(), QString("http://www.x/1.png"));
    QCOMPARE(itemAt(home.bannerModel(), 0)->newsWebkit(), QString("//www.link"));
    QCOMPARE(itemAt(home.bannerModel(), 1)->imageUrl(), QString("//wwx/2.png"));
    QCOMPARE(itemAt(home.bannerModel(), 2)->newsTitle(), QString("A https://y/3.png"));
    QCOMPARE(home.newsModel()->rowCount(), 1);
    QCOMPARE(itemAt(home.newsModel(), 0)->newsWebkit(), QString("http://n/1"));
    const QList<HxTestHttpRequest> requests = m_server.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).path, QString("/api/newapi/ads"));
    QCOMPARE(requests.at(1).path, QString("/api/newapi/news"));

    m_server.addRoute("POST", "/api/newapi/news", reply(QJsonArray()));
    home.downloadAds();
    QTRY_COMPARE(news.count(), 3);
    // An empty news reply leaves the earlier row in place. The banners are replaced by the second
    // round, or there would be six.
    QCOMPARE(home.newsModel()->rowCount(), 1);
    QCOMPARE(home.bannerModel()->rowCount(), 3);
}

// Three ways to fail: a well-formed reply with an error code, a server error that is not JSON, and
// a connection closed without an answer.
void TestPlayerHomepage::unusableAdsStillLeadToNews_data()
{
    QTest::addColumn<HxTestHttpResponse>("response");
    QTest::newRow("code") << reply(QJsonObject(), 4);
    QTest::newRow("not json") << HxTestHttpResponse(500, "oops");
    QTest::newRow("hang-up") << HxTestHttpResponse::hangUp();
}

void TestPlayerHomepage::unusableAdsStillLeadToNews()
{
    QFETCH(HxTestHttpResponse, response);
    m_server.addRoute("POST", "/api/newapi/ads", response);
    HxHomepageInfo home;
    QSignalSpy banners(&home, &HxHomepageInfo::downloadBannersResult);
    QSignalSpy topAds(&home, &HxHomepageInfo::downloadTopAdsResult);
    home.downloadAds();
    QTRY_COMPARE(m_server.requestCount("POST", "/api/newapi/news"), 1);
    // Both results are reported once even on failure, so whoever waits for them is not left
    // hanging.
    QCOMPARE(banners.count(), 1);
    QCOMPARE(topAds.count(), 1);
    QCOMPARE(banners.at(0).at(0).toBool(), false);
}

void TestPlayerHomepage::refreshWhileARequestRunsSendsNothing()
{
    m_server.addRoute("POST", "/api/newapi/ads", reply(QJsonObject()));
    m_server.addRoute("POST", "/api/newapi/news", reply(QJsonArray()).withDelay(400));
    HxHomepageInfo home;
    home.downloadAds();
    // Comes before the first reply can have been handled, so it meets the running ads request.
    home.downloadAds();
    QTRY_COMPARE(m_server.requestCount("POST", "/api/newapi/ads"), 1);
    // Gives the ads reply time to arrive and the news request time to start. That one is held for
    // 400 ms, so the next two calls meet it still running.
    QTest::qWait(100);
    home.downloadAds();
    home.downloadNews();
    // Outlasts the delayed news reply, so a refresh put off until later, and not dropped, would
    // show in the counts too.
    QTest::qWait(500);
    QCOMPARE(m_server.requestCount("POST", "/api/newapi/ads"), 1);
    QCOMPARE(m_server.requestCount("POST", "/api/newapi/news"), 1);
}

void TestPlayerHomepage::withoutTicketNothingIsSent()
{
    HxWebApi::instance()->setTicket(QString());
    HxHomepageInfo home;
    QSignalSpy banners(&home, &HxHomepageInfo::downloadBannersResult);
    QSignalSpy topAds(&home, &HxHomepageInfo::downloadTopAdsResult);
    home.downloadAds();
    // Both results arrive within the call, before any event loop runs.
    QCOMPARE(banners.count(), 1);
    QCOMPARE(topAds.count(), 1);
    // Leaves time for a request sent late; the count without arguments takes in all paths.
    QTest::qWait(100);
    QCOMPARE(m_server.requestCount(), 0);
}

QTEST_GUILESS_MAIN(TestPlayerHomepage)
#include "tst_player_homepage.moc"
