// onlinesetup's window under a real X server, driven from outside with
// xdotool: found by its size, dragged, given up, resumed, downloaded again.
#include "hxsetupfixture.h"
#include "hxtestutils.h"
#include "hxwindowdriver.h"

#include <QDir>
#include <QProcess>
#include <QRect>
#include <QTest>

using namespace HxWindowDriver;

// Every test starts from a fixture that init() builds anew, with 1.0 installed and 2.0 published.
// A test replaces single server routes before it starts the setup process, then steers the process
// by screen coordinates and judges it by its output, the requests counted and the files left on
// disk.
class tst_OnlineSetupWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void foundBySizeAndDragged();
    void giveUpSuspendsAndCancelResumes();
    void giveUpAcceptQuits();
    void redownloadCompletesOnceTheBucketIsFixed();

private:
    // An invalid rectangle means that no window of that size turned up in time; id then receives
    // an empty string.
    QRect waitForWindow(HxTestProcess &process, const QSize &size, QString *id = nullptr);
    QByteArray published(const QString &relative);

    std::unique_ptr<HxSetupFixture> f;
    // Kept beyond init() so that published() and the tests can build replies from the same files
    // that were published.
    HxSetupFixture::Files v2;
    QString old;
};

void tst_OnlineSetupWindow::init()
{
    f = std::make_unique<HxSetupFixture>();
    old = f->install(QStringLiteral("1.0"), HxSetupFixture::version("one\n", QStringLiteral(HX_RECORDER)));
    v2 = HxSetupFixture::version("two\n", QStringLiteral(HX_RECORDER));
    // giveUpSuspendsAndCancelResumes() counts the requests for this file's archive to tell whether
    // the download went on.
    v2[QStringLiteral("Windows/data/b.txt")] = {QByteArray("b two\n"), false};
    f->publish(v2);
    f->prepareSetup(QStringLiteral("2.0"));
}

void tst_OnlineSetupWindow::cleanup()
{
    f.reset();
}

QRect tst_OnlineSetupWindow::waitForWindow(HxTestProcess &process, const QSize &size, QString *id)
{
    QString window;
    // The window appears some time after the process starts, so the search is repeated; the lambda
    // keeps the last id found, which is still empty after a timeout.
    hxtest::waitFor([&] { return !(window = findWindow(process.processId(), size)).isEmpty(); }, 20000);
    if (id)
        *id = window;
    return window.isEmpty() ? QRect() : geometryOf(window);
}

QByteArray tst_OnlineSetupWindow::published(const QString &relative)
{
    QMap<QString, QByteArray> zips;
    // Called for the archives it puts into the map; the returned file list is not needed here.
    HxSetupFixture::fileList(v2, &zips);
    return zips.value(relative);
}

void tst_OnlineSetupWindow::foundBySizeAndDragged()
{
    // Holding the file list back for four seconds keeps the setup from getting ahead while its
    // window is dragged.
    f->server.addRoute("GET", f->bucketPath(QStringLiteral("fileCheckInfo.xml")),
                       HxTestHttpResponse(200, HxSetupFixture::fileList(v2, nullptr)).withDelay(4000));
    HxTestProcess process;
    QVERIFY(f->startSetup(process, {old}));
    QString id;
    const QRect before = waitForWindow(process, QSize(600, 450), &id);
    QVERIFY2(before.isValid(), qPrintable(process.report()));
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(before.x() + 300),
             QString::number(before.y() + 200), QStringLiteral("mousedown"), QStringLiteral("1")});
    // From (300, 200) to (350, 230) inside the window is 50 to the right and 30 down, the shift
    // expected below.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(before.x() + 350),
             QString::number(before.y() + 230)});
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    QTRY_COMPARE(geometryOf(id).topLeft(), before.topLeft() + QPoint(50, 30));
    process.killNow();
}

void tst_OnlineSetupWindow::giveUpSuspendsAndCancelResumes()
{
    const QString slow = f->bucketPath(QStringLiteral("Windows/data/a.txt.zip"));
    // The archive itself is right but comes 1.5 seconds late, which leaves time to click while its
    // transfer is running.
    f->server.addRoute(
        "GET", slow,
        HxTestHttpResponse(200, published(QStringLiteral("Windows/data/a.txt.zip"))).withDelay(1500));
    HxTestProcess process;
    QVERIFY(f->startSetup(process, {old}));
    const QRect window = waitForWindow(process, QSize(600, 450));
    QVERIFY(window.isValid());
    // Once the server has seen the request the transfer has begun, so the click falls into the
    // middle of it.
    QTRY_VERIFY_WITH_TIMEOUT(f->server.requestCount("GET", slow) == 1, 20000);
    // Thirty pixels from the right edge of the 600 wide window, on the close button; the question
    // it opens is found by its own size.
    click(window, 570, 20);
    const QRect dialog = waitForWindow(process, QSize(560, 224));
    QVERIFY2(dialog.isValid(), qPrintable(process.report()));

    // The running transfer ends; no further archive starts while asked.
    QTRY_VERIFY_WITH_TIMEOUT(process.output().contains("HxUpdate::slot_downLoadFinished true"), 20000);
    // That no request comes can only be shown by giving it time to come.
    QTest::qWait(1500);
    QCOMPARE(f->server.requestCount("GET", f->bucketPath(QStringLiteral("Windows/data/b.txt.zip"))), 0);

    click(dialog, 342, 157); // Cancel
    QVERIFY2(process.waitForFinished(30000), qPrintable(process.report()));
    QCOMPARE(process.exitCode(), 0);
    // Exactly one request: the download went on after the cancel and did not fetch the archive
    // twice.
    QCOMPARE(f->server.requestCount("GET", f->bucketPath(QStringLiteral("Windows/data/b.txt.zip"))), 1);
    // Polled, because the started program may write its record after the setup has exited.
    QTRY_VERIFY(f->recorded().contains(QStringLiteral("cwd=") + f->root + QStringLiteral("/2.0/Windows")));
}

void tst_OnlineSetupWindow::giveUpAcceptQuits()
{
    const QString slow = f->bucketPath(QStringLiteral("Windows/data/a.txt.zip"));
    f->server.addRoute(
        "GET", slow,
        HxTestHttpResponse(200, published(QStringLiteral("Windows/data/a.txt.zip"))).withDelay(1500));
    HxTestProcess process;
    QVERIFY(f->startSetup(process, {old}));
    const QRect window = waitForWindow(process, QSize(600, 450));
    QTRY_VERIFY_WITH_TIMEOUT(f->server.requestCount("GET", slow) == 1, 20000);
    click(window, 570, 20);
    const QRect dialog = waitForWindow(process, QSize(560, 224));
    QVERIFY(dialog.isValid());
    click(dialog, 464, 157); // Accept
    QVERIFY2(process.waitForFinished(30000), qPrintable(process.report()));
    QCOMPARE(process.exitCode(), 0);
    // An empty record means that no program was started; the old version must still be there and
    // nothing of 2.0 may remain.
    QVERIFY(f->recorded().isEmpty());
    QVERIFY(QFile::exists(old + QStringLiteral("/Windows/MivonStudyDesk")));
    QVERIFY(!QFile::exists(f->root + QStringLiteral("/2.0")));
}

void tst_OnlineSetupWindow::redownloadCompletesOnceTheBucketIsFixed()
{
    // Without the file list the first attempt fails, which the output line awaited below reports;
    // publishing v2 again then lets the second attempt succeed.
    f->server.addRoute("GET", f->bucketPath(QStringLiteral("fileCheckInfo.xml")), HxTestHttpResponse(404));
    HxTestProcess process;
    QVERIFY(f->startSetup(process, {old, QStringLiteral("two words")}));
    QVERIFY(hxtest::waitFor([&] { return process.output().contains("ErrorCode) false 2"); }, 30000));
    const QRect window = waitForWindow(process, QSize(600, 450));
    QVERIFY(window.isValid());
    f->publish(v2);
    QTest::qWait(300); // the result page is painted after the finish line
    click(window, 388, 363); // redownload
    QVERIFY2(process.waitForFinished(30000), qPrintable(process.report()));
    // The argument with a space must outlast the failed attempt and arrive as one argument, not
    // two.
    QTRY_VERIFY(f->recorded().contains(QStringLiteral("arg=two words")));
    QVERIFY(!QFile::exists(old));
}

// The windows belong to the child process, so the test itself needs no GUI application.
QTEST_GUILESS_MAIN(tst_OnlineSetupWindow)
#include "tst_onlinesetupwindow.moc"
