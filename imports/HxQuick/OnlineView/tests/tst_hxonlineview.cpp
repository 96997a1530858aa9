// The view under Xvfb with the staged modules and QtWebEngine: page pictures
// that scroll, a presentation's conversion page served over TLS by the test,
// and the whiteboard layer that follows the page.
#include "hxonlineviewscene.h"

#include <hxtesthttpserver.h>

#include <QAbstractListModel>
#include <QMutex>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QWheelEvent>
#include <QtWebEngine/qtwebengineglobal.h>

namespace {

// Runs the online view against a local TLS server that plays the conversion service, and compares
// the pixels shown with what the document objects report. initTestCase() starts the server once
// and passes its address and key hash on through the environment, which has to happen before
// init() builds the first scene. For a presentation, the furl in the request picks the answer:
// slides, an error page, a dropped connection or a probe of the web channel. Picture tests use
// coloured pages from a folder instead. In both cases the colour at one point tells which page is
// up, and the server's request log tells what was loaded.
const QList<QColor> slideColours
    = {QColor("#c62828"), QColor("#2e7d32"), QColor("#1565c0"), QColor("#f9a825")};

// The conversion service's page: a few slides, each its colour and number,
// the three page functions, and a start at the page asked for. It tells the
// server when it is first asked for its page, which shows that the web
// channel reached it.
QByteArray slidesPage(int start)
{
    // Each colour becomes a quoted script string, and the joined list fills the array literal, as
    // in "#c62828","#2e7d32".
    QStringList colours;
    for (const QColor &c : slideColours)
        colours << QLatin1Char('"') + c.name() + QLatin1Char('"');
    // The text passes through arg(), so a percent sign followed by a digit would be taken as a
    // place for a value; keep such signs out of the page. The script clamps the start: with four
    // colours, 9 starts at index 3 and -1 at index 0. mivonCurPage() fetches /asked on its first
    // call only, and waitForChannel() looks for that request.
    return QStringLiteral(R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head>
<body style="margin:0;height:100vh;font-size:64px;color:white"><div id="n"></div>
<script>
var colours = [%1];
var cur = Math.max(0, Math.min(colours.length - 1, %2));
function show() { document.getElementById("n").textContent = "slide " + (cur + 1);
                  document.body.style.background = colours[cur]; }
function mivonNextPage() { if (cur < colours.length - 1) cur++; show(); }
function mivonPrePage() { if (cur > 0) cur--; show(); }
var asked = false;
function mivonCurPage() { if (!asked) { asked = true; fetch("/asked"); } return cur; }
show();
</script></body></html>)")
        .arg(colours.join(QLatin1Char(',')))
        .arg(start)
        .toUtf8();
}

// Reports what the page can reach over the web channel, after asking the
// bridge to delete itself.
QByteArray probePage()
{
    // The page does not load the QWebChannel script itself, so the view has to provide it; without
    // it the handler throws and /report is never fetched. The report waits 300 ms after
    // deleteLater(), so that a deletion would have happened by the time the test looks for the
    // bridge.
    return QByteArrayLiteral(R"(<!DOCTYPE html><html><body style="background:#000">probe<script>
window.addEventListener("load", function() {
  new QWebChannel(qt.webChannelTransport, function(channel) {
    var names = Object.keys(channel.objects).join(",");
    var bridge = channel.objects.docsBridge;
    var members = Object.keys(bridge).join(",");
    bridge.deleteLater();
    setTimeout(function() { fetch("/report?names=" + names + "&members=" + members); }, 300);
  });
});
</script></body></html>)");
}

// Gives the base64 SHA-256 hash of the certificate's public key, the form the engine's command
// line flag expects. A failing openssl step is not reported here but leaves a text of the wrong
// length, which the caller checks.
QString spkiOf(const QString &certificate)
{
    QProcess shell;
    shell.start(QStringLiteral("sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("openssl x509 -in '%1' -pubkey -noout | openssl pkey -pubin "
                                "-outform der | openssl dgst -sha256 -binary | base64")
                     .arg(certificate)});
    shell.waitForFinished(30000);
    return QString::fromLatin1(shell.readAllStandardOutput()).trimmed();
}

// Allows a difference of up to 7 in each channel, as drawn colours can be slightly off: for
// #c62828, red may be 191 to 205. The slide colours lie much further apart than that, so no two of
// them match each other.
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 8 && qAbs(a.green() - b.green()) < 8 && qAbs(a.blue() - b.blue()) < 8;
}

} // namespace

class tst_HxOnlineView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void backgroundWhileNothingIsShown();
    void pictureShowsItsPageWithOneLayerPerPage();
    void pictureScrollsInStepsWithinItsBounds();
    void widthChangeFitsTheCurrentDocument();
    void presentationRunsItsOwnSteps();
    void inactivePresentationRequestsNothing();
    void errorPageAndFailedLoadHideTheView_data();
    void errorPageAndFailedLoadHideTheView();
    void conversionPageReachesOnlyTheBridge();

private:
    // Depends on the model's role number for the document object, Qt::UserRole + 2; the two have
    // to change together.
    QObject *docAt(int row) const
    {
        auto *model
            = qobject_cast<QAbstractListModel *>(m_scene.docs()->property("docsInfos").value<QObject *>());
        return model->data(model->index(row, 0), Qt::UserRole + 2).value<QObject *>();
    }
    // The arguments are in the order of the invoked method, with the link second. The result is
    // the last row, so it is the loaded document only if the call added a row.
    QObject *load(const QString &path, const QString &link, const QString &name, int number)
    {
        QMetaObject::invokeMethod(m_scene.docs(), "load", Q_ARG(QString, path), Q_ARG(QString, link),
                                  Q_ARG(QString, name), Q_ARG(int, number));
        return docAt(m_scene.docs()->property("count").toInt() - 1);
    }
    // The set of page layers for the current document. It changes when another document becomes
    // current, and it can be null just after a load, so tests poll it first and fetch it again
    // after each switch.
    QObject *itemView() const { return m_scene.item("toolView")->property("itemView").value<QObject *>(); }
    // The page's script joins the channel a moment after the page shows;
    // the bridge's timer asks the page for its index until it answers.
    bool waitForChannel()
    {
        // The bridge is looked up from the item two levels above the page, so this depends on how
        // the view nests its items.
        QQuickItem *page = m_scene.find(QStringLiteral("conversionPage"));
        QObject *bridge
            = page ? page->parentItem()->parentItem()->findChild<QObject *>("docsBridge") : nullptr;
        // Up to 20 rounds of 600 ms, about 12 seconds. Each round triggers the bridge's timer slot
        // directly, since a question asked before the page has joined the channel gets no answer.
        // With no bridge the loop does not run and the result is false.
        for (int i = 0; bridge && i < 20; ++i) {
            QMetaObject::invokeMethod(bridge, "animateTimer");
            if (QTest::qWaitFor([this] { return m_server.requestCount("GET", QStringLiteral("/asked")) > 0; },
                                600))
                return true;
        }
        return false;
    }
    // Presentations share the path / and differ only in their query, so requests are told apart by
    // a part of the decoded furl.
    QList<HxTestHttpRequest> pageRequests(const QString &furlPart) const
    {
        QList<HxTestHttpRequest> found;
        for (const HxTestHttpRequest &r : m_server.requests("GET", QStringLiteral("/"))) {
            if (r.query.queryItemValue(QStringLiteral("furl"), QUrl::FullyDecoded).contains(furlPart))
                found << r;
        }
        return found;
    }

    // Members are destroyed in reverse order: the scene goes first, then the server, and the
    // directory with the certificate files last.
    QTemporaryDir m_certificates;
    HxTestHttpServer m_server;
    hxtest::OnlineViewScene m_scene;
};

void tst_HxOnlineView::initTestCase()
{
    QVERIFY(HxTestHttpServer::makeCertificate(m_certificates.path()));
    const QString cert = m_certificates.path() + QStringLiteral("/cert.pem");
    QVERIFY(m_server.enableTls(cert, m_certificates.path() + QStringLiteral("/key.pem")));
    // This test's web engine trusts exactly the test server's key.
    const QString spki = spkiOf(cert);
    // A SHA-256 hash has 32 bytes, which makes 44 base64 characters. Any other length means that a
    // step in the shell failed, and the flag below would then match no key.
    QCOMPARE(spki.size(), 44);
    // Has to be set before the first web view exists, because the engine reads its flags when it
    // starts up and not again.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--ignore-certificate-errors-spki-list=" + spki.toLatin1());
    // The checks look for a word anywhere in furl, and a link with none of the three words gets
    // the slides. A new test link must therefore avoid broken, missing and probe unless it wants
    // that answer.
    m_server.addHandler("GET", QStringLiteral("/"), [](const HxTestHttpRequest &request) {
        const QString furl = request.query.queryItemValue(QStringLiteral("furl"), QUrl::FullyDecoded);
        if (furl.contains(QLatin1String("broken")))
            return HxTestHttpResponse::hangUp();
        // The error page comes with status 200, so the load counts as a success and only the
        // content can tell it from a presentation.
        if (furl.contains(QLatin1String("missing")))
            return HxTestHttpResponse(200, "<html><body>no document for this furl</body></html>",
                                      "text/html");
        if (furl.contains(QLatin1String("probe")))
            return HxTestHttpResponse(200, probePage(), "text/html");
        // A request without sn starts at the first slide, since toInt() gives 0 for an empty text.
        return HxTestHttpResponse(200, slidesPage(request.query.queryItemValue(QStringLiteral("sn")).toInt()),
                                  "text/html; charset=utf-8");
    });
    // Both routes exist for the request log alone; 204 answers the page's fetch with no content.
    m_server.addRoute("GET", QStringLiteral("/report"), HxTestHttpResponse(204));
    m_server.addRoute("GET", QStringLiteral("/asked"), HxTestHttpResponse(204));
    QVERIFY(m_server.start());
    // Comes after start(), because the port is known only then.
    qputenv("HX_CONVERT_HOST", QStringLiteral("127.0.0.1:%1").arg(m_server.port()).toLatin1());
}

void tst_HxOnlineView::init()
{
    QString error;
    QVERIFY2(m_scene.create(&error), qPrintable(error));
    // Drops what earlier tests requested, so the counts in each test start at 0.
    m_server.clearRequests();
}

void tst_HxOnlineView::cleanup()
{
    m_scene.destroy();
}

void tst_HxOnlineView::backgroundWhileNothingIsShown()
{
    const QColor green("#00ff00");
    QTRY_COMPARE(m_scene.pixel({500, 300}), green);
    hxtest::PageFolder folder;
    QVERIFY(folder.writePages({Qt::red}));
    load(folder.path(), QString(), QStringLiteral("a.pdf"), 1);
    // The picture is 450 pixels high at this width, so row 300 lies on it and not on the
    // background.
    QTRY_COMPARE(m_scene.pixel({500, 300}), QColor(Qt::red));
    // Documents there, but not to be shown.
    m_scene.docs()->setProperty("canShow", false);
    QTRY_COMPARE(m_scene.pixel({500, 300}), green);
    QVERIFY(m_scene.find(QStringLiteral("toolBackground"))->isVisible());
}

void tst_HxOnlineView::pictureShowsItsPageWithOneLayerPerPage()
{
    hxtest::PageFolder folder;
    const QList<QColor> colours = hxtest::pageColours(3);
    QVERIFY(folder.writePages(colours));
    QObject *doc = load(folder.path(), QString(), QStringLiteral("a.pdf"), 3);
    QTRY_VERIFY(near(m_scene.pixel({500, 300}), colours.at(0)));
    QTRY_VERIFY(itemView());
    QCOMPARE(itemView()->property("count").toInt(), 3);
    QCOMPARE(itemView()->property("currentIndex").toInt(), 0);
    QVERIFY(m_scene.item("editView")->isVisible());
    QVERIFY(m_scene.item("toolView")->isVisible());
    QCOMPARE(m_scene.item("view")->property("isWeb").toBool(), false);
    // 160x90 pictures fill the width, aspect kept.
    QCOMPARE(m_scene.item("view")->property("coursewareHeight").toReal(), 450.0);
    // 800 * 90 / 160 = 450. The whiteboard takes the height of the page, not that of the window.
    QCOMPARE(m_scene.item("editView")->height(), 450.0);

    // Two steps without waiting in between: the view has to end up at index 2 even if the middle
    // page is never drawn.
    QMetaObject::invokeMethod(doc, "nextPage");
    QMetaObject::invokeMethod(doc, "nextPage");
    QTRY_VERIFY(near(m_scene.pixel({500, 300}), colours.at(2)));
    QCOMPARE(itemView()->property("currentIndex").toInt(), 2);

    // A second document has layers of its own; the first one's are hidden.
    hxtest::PageFolder other;
    QVERIFY(other.writePages(hxtest::pageColours(2)));
    // Kept from before the second load, so that the test can see the layers change and then check
    // that the old ones are hidden.
    QObject *first = itemView();
    load(other.path(), QString(), QStringLiteral("b.pdf"), 2);
    QTRY_VERIFY(itemView() != first);
    QCOMPARE(itemView()->property("count").toInt(), 2);
    QVERIFY(!qobject_cast<QQuickItem *>(first)->isVisible());
    // The screen last showed the third page's colour, so the first colour can only come from the
    // new document starting at its own first page.
    QTRY_VERIFY(near(m_scene.pixel({500, 300}), colours.at(0)));
}

void tst_HxOnlineView::pictureScrollsInStepsWithinItsBounds()
{
    hxtest::PageFolder folder;
    // 100x250 at 800 wide is 2000 high: 1400 pixels below the 600 shown.
    QVERIFY(folder.writePages({Qt::blue}, QSize(100, 250)));
    load(folder.path(), QString(), QStringLiteral("tall.pdf"), 1);
    QQuickItem *view = m_scene.item("view");
    // The height is known only once the picture has loaded, and the scroll limits checked below
    // follow from it.
    QTRY_COMPARE(view->property("coursewareHeight").toReal(), 2000.0);
    QQuickItem *picture = m_scene.find(QStringLiteral("pagePicture"));
    QVERIFY(picture);
    QCOMPARE(picture->y(), 0.0);

    auto slide = [&](const char *direction) {
        QMetaObject::invokeMethod(view, "slidingPages", Q_ARG(QVariant, QString::fromLatin1(direction)));
    };
    // Already at the top, so a step up must not pull the page below the window's upper edge.
    slide("up");
    QCOMPARE(picture->y(), 0.0);
    slide("down");
    QCOMPARE(picture->y(), -60.0);
    // Picture, page layers and whiteboard have to share one offset, or drawings would slide off
    // the content they belong to. The last entry of imageYs shows that the window was told the
    // same value.
    QCOMPARE(qobject_cast<QQuickItem *>(itemView())->y(), -60.0);
    QCOMPARE(m_scene.item("editView")->y(), -60.0);
    QCOMPARE(m_scene.window()->property("imageYs").toList().last().toReal(), -60.0);
    // With the step above that makes 31, or 1860 pixels if nothing stopped it. 23 steps give 1380,
    // and the next one covers just the remaining 20.
    for (int i = 0; i < 30; ++i)
        slide("down");
    // 23 whole steps, then the rest of the way to the bottom, and no further.
    QCOMPARE(picture->y(), -1400.0);

    // The whiteboard tool view's wheel scrolls as well, upwards here.
    const QPoint at(500, 300);
    // An angle delta of 120 is one wheel notch, and positive means up: from -1400 one step of 60
    // leads to -1340.
    QWheelEvent wheel(at, m_scene.window()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(m_scene.window(), &wheel);
    QCOMPARE(picture->y(), -1340.0);
    QTRY_COMPARE(m_scene.pixel({500, 300}), QColor(Qt::blue));
}

void tst_HxOnlineView::widthChangeFitsTheCurrentDocument()
{
    hxtest::PageFolder wide(QStringLiteral("wide")), tall(QStringLiteral("tall"));
    QVERIFY(wide.writePages({Qt::red}));
    QVERIFY(tall.writePages({Qt::blue}, QSize(100, 250)));
    load(wide.path(), QString(), QStringLiteral("wide.pdf"), 1);
    load(tall.path(), QString(), QStringLiteral("tall.pdf"), 1);
    QQuickItem *view = m_scene.item("view");
    QTRY_COMPARE(view->property("coursewareHeight").toReal(), 2000.0);
    // Brings the wide document back to the front, so that the tall one is in the background when
    // the window changes.
    load(wide.path(), QString(), QStringLiteral("wide.pdf"), 1);
    QTRY_COMPARE(view->property("coursewareHeight").toReal(), 450.0);
    // Every document refits its picture; only the current one sets the height.
    m_scene.window()->setWidth(640);
    QTRY_COMPARE(view->width(), 640.0);
    // 640 * 90 / 160 = 360. The tall picture refits to 640 * 250 / 100 = 1600, so a height set by
    // the background document would show up here.
    QCOMPARE(view->property("coursewareHeight").toReal(), 360.0);
    QCOMPARE(m_scene.item("editView")->height(), 360.0);
    // 360 pixels fit into the window, so there is nothing to scroll and the reported offset has to
    // be 0.
    QCOMPARE(m_scene.window()->property("imageYs").toList().last().toReal(), 0.0);
}

void tst_HxOnlineView::presentationRunsItsOwnSteps()
{
    QObject *doc = load(QString(), QStringLiteral("https://oss.example/talk+1.pptx"),
                        QStringLiteral("talk.pptx"), slideColours.size());
    QTRY_COMPARE(pageRequests(QStringLiteral("talk")).size(), 1);
    const HxTestHttpRequest request = pageRequests(QStringLiteral("talk")).first();
    QCOMPARE(request.query.queryItemValue(QStringLiteral("sn")), QStringLiteral("0"));
    QCOMPARE(request.query.queryItemValue(QStringLiteral("ssl")), QStringLiteral("1"));
    // The link contains a plus sign as well as its own scheme and slashes; decoded again, the
    // value has to match it character for character.
    QCOMPARE(request.query.queryItemValue(QStringLiteral("furl"), QUrl::FullyDecoded),
             QStringLiteral("https://oss.example/talk+1.pptx"));
    // Allows 10 seconds, since the web page has to be loaded and drawn first.
    QTRY_VERIFY_WITH_TIMEOUT(near(m_scene.pixel({500, 300}), slideColours.at(0)), 10000);
    QCOMPARE(m_scene.item("view")->property("isWeb").toBool(), true);
    QTRY_VERIFY(itemView());
    QCOMPARE(itemView()->property("count").toInt(), slideColours.size());
    // Must come before the first nextPage: a step is carried out by the page's own script over the
    // channel, and a call made before the page has joined would go nowhere.
    QVERIFY(waitForChannel());
    QCOMPARE(doc->property("currentIndex").toInt(), 0);

    QSignalSpy pages(doc, SIGNAL(currentIndexChanged()));
    // The step runs in the page and its index comes back over the channel, so both the colour and
    // the index are polled instead of compared at once.
    QMetaObject::invokeMethod(doc, "nextPage");
    QTRY_VERIFY(near(m_scene.pixel({500, 300}), slideColours.at(1)));
    QTRY_COMPARE(doc->property("currentIndex").toInt(), 1);
    QCOMPARE(itemView()->property("currentIndex").toInt(), 1);
    QMetaObject::invokeMethod(doc, "nextPage");
    QTRY_COMPARE(doc->property("currentIndex").toInt(), 2);
    QMetaObject::invokeMethod(doc, "previousPage");
    QTRY_COMPARE(doc->property("currentIndex").toInt(), 1);
    QTRY_VERIFY(near(m_scene.pixel({500, 300}), slideColours.at(1)));
    QCOMPARE(itemView()->property("currentIndex").toInt(), 1);
    // Exactly one signal per step, 0 to 1, 1 to 2 and 2 to 1: the page's answers must not report
    // an index that has not changed.
    QCOMPARE(pages.count(), 3);
    // The page stepped itself: no new page was requested.
    QCOMPARE(pageRequests(QStringLiteral("talk")).size(), 1);
}

void tst_HxOnlineView::inactivePresentationRequestsNothing()
{
    // Both made in one go: the first is never the current one while shown.
    load(QString(), QStringLiteral("https://oss.example/first.pptx"), QStringLiteral("first.pptx"), 2);
    load(QString(), QStringLiteral("https://oss.example/second.pptx"), QStringLiteral("second.pptx"), 2);
    // Waiting until the second document is requested and drawn gives a stray request for the first
    // one time to arrive, which makes the count of 0 below mean something.
    QTRY_COMPARE(pageRequests(QStringLiteral("second")).size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(near(m_scene.pixel({500, 300}), slideColours.at(0)), 10000);
    QCOMPARE(pageRequests(QStringLiteral("first")).size(), 0);
    // Switching to it loads it.
    QMetaObject::invokeMethod(m_scene.docs(), "load", Q_ARG(QString, QString()),
                              Q_ARG(QString, QStringLiteral("x")), Q_ARG(QString, QStringLiteral("x.pptx")),
                              Q_ARG(int, 2));
    // Row 0 is the first presentation. Becoming the current document is what sends its request,
    // and it is sent once.
    m_scene.docs()->setProperty("currentIndex", 0);
    QTRY_COMPARE(pageRequests(QStringLiteral("first")).size(), 1);
}

void tst_HxOnlineView::errorPageAndFailedLoadHideTheView_data()
{
    QTest::addColumn<QString>("link");
    // The first row gets a page that loads but holds no presentation, the second a connection that
    // breaks off; both have to end the same way.
    QTest::newRow("error page naming furl") << "https://oss.example/missing.pptx";
    QTest::newRow("connection dropped") << "https://oss.example/broken.pptx";
}

void tst_HxOnlineView::errorPageAndFailedLoadHideTheView()
{
    QFETCH(QString, link);
    load(QString(), link, QStringLiteral("s.pptx"), 2);
    // True straight after the load, so the false awaited below is a real change and not the
    // starting value.
    QCOMPARE(m_scene.docs()->property("canShow").toBool(), true);
    // Makes sure that the server was asked, so the view is hidden because of the answer and not
    // for an earlier reason.
    QTRY_VERIFY(pageRequests(QStringLiteral("oss.example")).size() >= 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_scene.docs()->property("canShow").toBool(), false, 10000);
    QTRY_COMPARE(m_scene.pixel({500, 300}), QColor("#00ff00"));
}

void tst_HxOnlineView::conversionPageReachesOnlyTheBridge()
{
    load(QString(), QStringLiteral("https://oss.example/probe.pptx"), QStringLiteral("probe.pptx"), 3);
    // The report is sent from inside the channel's callback, so its arrival also shows that the
    // channel was set up.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requestCount("GET", QStringLiteral("/report")), 1, 10000);
    const HxTestHttpRequest report = m_server.requests("GET", QStringLiteral("/report")).first();
    // The names are joined with commas, so any further object on the channel would make this text
    // longer and fail the compare.
    QCOMPARE(report.query.queryItemValue(QStringLiteral("names")), QStringLiteral("docsBridge"));
    // The bridge outlives the page's attempt to delete it (the channel
    // deletes only objects it made itself).
    QQuickItem *page = m_scene.find(QStringLiteral("conversionPage"));
    QVERIFY(page);
    // The same two levels up as in waitForChannel(), to the item that holds the bridge.
    QQuickItem *web = page->parentItem()->parentItem();
    QVERIFY(web->findChild<QObject *>(QStringLiteral("docsBridge")));
    // The page takes no input.
    QVERIFY(!page->isEnabled());
}

// OpenGL context sharing is settled when the application object is created, so the attribute and
// the engine's initialize() have to come first; QTEST_MAIN leaves no room for that.
int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngine::initialize();
    QGuiApplication app(argc, argv);
    tst_HxOnlineView test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hxonlineview.moc"
