// The viewer window under Xvfb, with the pictures coming from the disk or
// from the storage bucket behind the test server: loading, ready and failed
// states, fit and zoom, rotation, the page buttons, the controls fading and
// coming back on hover, closing, and saving through the native dialog
// (GTK's, driven with xdotool).
#include "hxossservice.h"
#include "hxtesthttpserver.h"
#include "hxtestlogcapture.h"
#include "hxtestossbucket.h"
#include "mvstandardpaths.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QNetworkProxy>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QThread>
#include <QtTest>

namespace {

// Four quadrants: red, green / blue, white, so a turned or mirrored copy
// shows.
QImage quadrants(int w, int h)
{
    // Callers compare whole images with operator==, so the pixel format is part of the contract:
    // anything read back from a PNG has to be converted to RGB32 before it is compared with this.
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, w / 2, h / 2, Qt::red);
    // The right and lower parts take the remainder, so an odd size leaves no gap: at w = 43 the
    // left half is 21 wide and the right 22. That matters because a new QImage starts with
    // uninitialised pixels.
    painter.fillRect(w / 2, 0, w - w / 2, h / 2, Qt::green);
    painter.fillRect(0, h / 2, w / 2, h - h / 2, Qt::blue);
    painter.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::white);
    return image;
}

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes into the local array, so the encoded picture never touches the disk. A
    // file in the pictures directory would be taken from there instead of being downloaded.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// The server, the bucket and the engine live for the whole run, while init() gives each test a
// fresh window and an empty pictures directory. Tests reach into the QML by object name and read
// properties, so the names passed to find() and call() must match the QML.
class tst_HxImageViewer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void remotePictureIsShownAndDownloaded();
    void failedPictureShowsTheMessage();
    void picturesAreDecodedWithinABound_data();
    void picturesAreDecodedWithinABound();
    void fitIsTheZoomFloor();
    void pictureReadyBeforeTheWindowShowsIsFitOnceItShows();
    void zoomKeepsTheCentre();
    void rotationWraps();
    void toolBarButtonsDriveThePane();
    void pageButtons();
    void singlePictureHasNoPageButtons();
    void controlsFadeAndComeBackOnHover();
    void closingOnlyHides();
    void savingGrabsThePictureAtItsOwnSize();

private:
    QQuickWindow *newViewer();
    // Hands the viewer a picture and its list, then shows the window. A file that exists is shown
    // from the disk, otherwise the file name selects the object to fetch from ChatPictures.
    void open(const QString &path, const QStringList &list);
    QObject *pane() const { return m_viewer->property("pane").value<QObject *>(); }
    // The search is recursive and gives null when no child has the name. The tests use the result
    // unchecked, so a renamed QML object crashes the test rather than failing a comparison.
    QObject *find(const char *name) const { return m_viewer->findChild<QObject *>(QLatin1String(name)); }
    QVariant call(QObject *object, const char *method);
    QString local(const QString &name, const QImage &image);
    QString pictures() const
    {
        return MvStandardPaths::dataPath(QStringLiteral("mivon"), QStringLiteral("pictures"));
    }
    // True only when xdotool finishes within 20 seconds with exit code 0.
    bool xdotool(const QStringList &args, QString *output = nullptr);
    HxTestHttpResponse bucket(const HxTestHttpRequest &request);

    HxTestHttpServer m_storage;
    // The name, end point and credentials must equal those given to HxOssService in
    // initTestCase(), because the expected signatures are computed from this side.
    HxTestOssBucket m_bucket {QStringLiteral("lessons"), QStringLiteral("oss-test.invalid"),
                              QStringLiteral("id"), QStringLiteral("secret")};
    // Declared before the viewer so that it is destroyed after it: members go in reverse order,
    // and a QML object must not outlive its engine.
    QScopedPointer<QQmlEngine> m_engine;
    QScopedPointer<QQuickWindow> m_viewer;
};

void tst_HxImageViewer::initTestCase()
{
    // Has to come first: the proxy below needs the port, which is known once the server listens.
    QVERIFY(m_storage.start());
    // With the test server as HTTP proxy, requests for the invented host arrive here without any
    // name lookup, and still carry the Host header that bucket() checks.
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_storage.port()));
    HxOssService *oss = HxOssService::instance();
    oss->setEndPoint(QStringLiteral("oss-test.invalid"));
    oss->setBucketName(QStringLiteral("lessons"));
    oss->setAccessId(QStringLiteral("id"));
    oss->setAccessSecret(QStringLiteral("secret"));
    // The chat pictures are readable by anyone (the viewer shows them by
    // their plain address); everything else must be signed.
    m_storage.addHandler("*", "/*", [this](const HxTestHttpRequest &request) { return bucket(request); });
    // Answers only after a while, so the loading state can be seen.
    m_storage.addHandler("GET", "/ChatPictures/slow.png", [this](const HxTestHttpRequest &request) {
        // The 700 ms leave time for the checks made straight after open(), which expect the busy
        // indicator to be running.
        QThread::msleep(700);
        return bucket(request);
    });
    m_engine.reset(new QQmlEngine);
    m_engine->addImportPath(qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/imports"));
}

void tst_HxImageViewer::init()
{
    // A picture left by an earlier test would be found on the disk and its download skipped, so
    // every test starts from an empty directory.
    QDir(pictures()).removeRecursively();
    QVERIFY(QDir().mkpath(pictures()));
    // Keeps the requests of earlier tests out of the lists a test inspects.
    m_storage.clearRequests();
    // The new window is created before reset() deletes the old one, so two viewers exist for a
    // moment.
    m_viewer.reset(newViewer());
    // A failure here makes Qt Test skip the test function, so the tests can use m_viewer without
    // checking it.
    QVERIFY(m_viewer);
}

void tst_HxImageViewer::cleanupTestCase()
{
    // The window goes before the engine that runs its bindings.
    m_viewer.reset();
    m_engine.reset();
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

QQuickWindow *tst_HxImageViewer::newViewer()
{
    QQmlComponent component(m_engine.data());
    component.setData("import HxQuick.ImageViewer 1.0\nHxImageViewer {}\n", QUrl());
    // The created object has no parent, so the caller owns it; init() puts it into the scoped
    // pointer. A QML error yields null, and the component's messages are printed.
    auto *window = qobject_cast<QQuickWindow *>(component.create());
    if (!window)
        qWarning() << component.errorString();
    return window;
}

QVariant tst_HxImageViewer::call(QObject *object, const char *method)
{
    QVariant result;
    // Functions written in QML return a QVariant to C++, so the return argument must have exactly
    // that type or the call is not matched. A failed call only warns; the comparison after it is
    // what fails the test.
    if (!QMetaObject::invokeMethod(object, method, Q_RETURN_ARG(QVariant, result)))
        qWarning() << "no method" << method;
    return result;
}

void tst_HxImageViewer::open(const QString &path, const QStringList &list)
{
    // Untyped QML parameters are QVariants, hence the wrapping of both arguments. The call is
    // direct, so properties such as currentIndex can be read as soon as open() returns.
    QMetaObject::invokeMethod(m_viewer.data(), "initial", Q_ARG(QVariant, path), Q_ARG(QVariant, list));
    // Does nothing when the window is already visible, so a second open() only changes the
    // picture.
    m_viewer->show();
}

QString tst_HxImageViewer::local(const QString &name, const QImage &image)
{
    const QString path = pictures() + QLatin1Char('/') + name;
    // The format follows from the suffix of the name. The file has to be written before open(),
    // which decides between disk and download.
    image.save(path);
    return path;
}

HxTestHttpResponse tst_HxImageViewer::bucket(const HxTestHttpRequest &request)
{
    // Object names have no leading slash: "/ChatPictures/slow.png" becomes
    // "ChatPictures/slow.png".
    const QString name = request.path.mid(1);
    // Only an unsigned GET for a chat picture on the bucket's own host is answered here, with 404
    // when there is no such object. A signed GET for the same picture falls through to the
    // bucket's own handling.
    if (request.method == "GET" && request.header("Authorization").isEmpty()
        && request.header("Host") == "lessons.oss-test.invalid"
        && name.startsWith(QLatin1String("ChatPictures/")))
        return m_bucket.contains(name) ? HxTestHttpResponse(200, m_bucket.object(name))
                                       : HxTestHttpResponse(404);
    return m_bucket.handle(request);
}

bool tst_HxImageViewer::xdotool(const QStringList &args, QString *output)
{
    // Asynchronous: the dialog belongs to this process and must go on
    // running while xdotool waits for it.
    QProcess process;
    process.start(QStringLiteral("xdotool"), args);
    // The wait runs the event loop in the meantime. After a timeout the QProcess destructor kills
    // xdotool.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000))
        return false;
    // The trimming drops the final newline, so a single window id can be passed straight on to the
    // next command.
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return process.exitCode() == 0;
}

void tst_HxImageViewer::remotePictureIsShownAndDownloaded()
{
    // The object must be in the bucket before open(), which starts the request.
    m_bucket.put(QStringLiteral("ChatPictures/slow.png"), png(quadrants(300, 200)));
    const QString path = pictures() + QStringLiteral("/slow.png");
    open(path, {path});
    QObject *image = find("image");
    QCOMPARE(pane()->property("currentPicture").toString(),
             QStringLiteral("http://lessons.oss-test.invalid/ChatPictures/slow.png"));
    // Shown from the disk once its download is there.
    QVERIFY(find("busyIndicator")->property("running").toBool());
    QVERIFY(!find("statusText")->property("visible").toBool());
    QTRY_COMPARE_WITH_TIMEOUT(image->property("status").toInt(), 1, 10000); // Image.Ready
    QVERIFY(!find("busyIndicator")->property("running").toBool());
    QCOMPARE(image->property("sourceSize").toSize(), QSize(300, 200));
    // The download lands at the path, by a signed GET.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path), 10000);
    // PNG is lossless, so the picture can be compared pixel for pixel once the format is the same.
    QCOMPARE(QImage(path).convertToFormat(QImage::Format_RGB32), quadrants(300, 200));
    const auto gets = m_storage.requests("GET", "/ChatPictures/slow.png");
    // One properly signed GET is enough. Others for the same path, such as an unsigned one for the
    // plain address, are allowed beside it.
    QVERIFY(std::any_of(gets.cbegin(), gets.cend(), [this](const HxTestHttpRequest &request) {
        return request.header("Authorization") == m_bucket.expectedSignature(request);
    }));
    // The next time it is found on the disk.
    open(path, {path});
    // Now currentPicture is a file URL instead of the http address, because the first round left
    // the file at the path.
    QCOMPARE(QUrl(pane()->property("currentPicture").toString()).toLocalFile(), path);
}

void tst_HxImageViewer::failedPictureShowsTheMessage()
{
    // Must exist before open(), or the warning could be logged before anyone listens.
    HxTestLogCapture log;
    const QString path = pictures() + QStringLiteral("/missing.png");
    open(path, {path});
    QObject *image = find("image");
    QObject *status = find("statusText");
    // Nothing was put in the bucket, so the request gets a 404 and the failed state follows.
    QTRY_VERIFY_WITH_TIMEOUT(status->property("visible").toBool(), 10000);
    QCOMPARE(image->property("status").toInt(), 0); // Image.Null: nothing was decoded
    QCOMPARE(status->property("text").toString(), QStringLiteral("image load fail"));
    QVERIFY(!find("busyIndicator")->property("running").toBool());
    // Exactly one warning for one failed download. It is waited for because it need not have been
    // logged yet when the text appears.
    QTRY_COMPARE(log.count(QStringLiteral("downLoad big image failed")), 1);
    // The error answer must not leave a file behind, which the next open would take for the
    // picture.
    QVERIFY(!QFileInfo::exists(path));
    // Nothing has loaded in this pane yet: no controls.
    QCOMPARE(find("toolBar")->property("opacity").toReal(), 0.0);
    QVERIFY(!find("toolBar")->property("visible").toBool());
}

void tst_HxImageViewer::picturesAreDecodedWithinABound_data()
{
    QTest::addColumn<QSize>("declared");
    QTest::addColumn<QSize>("decoded"); // invalid: refused, the message shows
    QTest::newRow("small, as it is") << QSize(300, 200) << QSize(300, 200);
    // The longer side comes down to 4096 and the ratio is kept: 3000 * 4096 / 6000 = 2048.
    QTest::newRow("large, scaled down") << QSize(6000, 3000) << QSize(4096, 2048);
    // At 36 million pixels this one is refused outright, while the 18 million of the row above are
    // still decoded. The default QSize is -1 x -1, which isValid() reports as false.
    QTest::newRow("past any photograph, refused") << QSize(6000, 6000) << QSize();
}

void tst_HxImageViewer::picturesAreDecodedWithinABound()
{
    QFETCH(QSize, declared);
    QFETCH(QSize, decoded);
    // One byte a pixel keeps the largest case at 36 MB, where RGB32 would need 144 MB, and a flat
    // grey compresses to a small file.
    QImage grey(declared, QImage::Format_Grayscale8);
    grey.fill(128);
    const QString path = local(QStringLiteral("named.png"), grey);
    // Releases the pixels before the viewer decodes the file, so the two large buffers do not
    // exist together.
    grey = QImage();
    open(path, {path});
    QObject *image = find("image");
    if (decoded.isValid()) {
        QTRY_COMPARE_WITH_TIMEOUT(image->property("status").toInt(), 1, 20000); // Image.Ready
        // The declared size of a scaled picture is not reported: sourceSize and implicitWidth both
        // give the decoded one, and the zoom works from that.
        QCOMPARE(image->property("sourceSize").toSize(), decoded);
        QCOMPARE(image->property("implicitWidth").toReal(), qreal(decoded.width()));
        QVERIFY(!find("statusText")->property("visible").toBool());
    } else {
        QTRY_VERIFY(find("statusText")->property("visible").toBool());
        QCOMPARE(image->property("status").toInt(), 0); // nothing decoded
        QVERIFY(!find("busyIndicator")->property("running").toBool());
    }
}

void tst_HxImageViewer::fitIsTheZoomFloor()
{
    const QString path = local(QStringLiteral("big.png"), quadrants(1400, 1000));
    open(path, {path});
    QTRY_COMPARE(find("image")->property("status").toInt(), 1);
    // The view is the window (720 x 572) below the 40-pixel title bar.
    QObject *view = find("view");
    QCOMPARE(view->property("width").toReal(), 720.0);
    QCOMPARE(view->property("height").toReal(), 532.0);
    // The tighter side decides: 720 / 1400 = 0.514 against 532 / 1000 = 0.532, so the width sets
    // the fit.
    const qreal fitted = qMin(720.0 / 1400, 532.0 / 1000);
    QCOMPARE(pane()->property("zoom").toReal(), fitted);
    QCOMPARE(pane()->property("minZoom").toReal(), fitted);
    QCOMPARE(find("ratioText")->property("text").toString(), QStringLiteral("51%"));
    // Each of these steps would go below the fit, so the zoom stays where it is.
    for (int i = 0; i < 3; ++i)
        call(pane(), "zoomOut");
    QCOMPARE(pane()->property("zoom").toReal(), fitted);
    call(pane(), "zoomIn");
    QCOMPARE(pane()->property("zoom").toReal(), fitted * 1.1);
    // One step gives 0.5143 * 1.1 = 0.5657. The label cuts the fraction off instead of rounding,
    // hence 56 and not 57.
    QCOMPARE(find("ratioText")->property("text").toString(), QStringLiteral("56%"));
    // A step out multiplies by 0.9, which would give 0.509. That is below the fit of 0.514, so the
    // floor applies and the result is exactly the fit again.
    call(pane(), "zoomOut");
    QCOMPARE(pane()->property("zoom").toReal(), fitted);
    // More than enough to reach the ceiling: 24 steps of 1.1 take 0.514 past 5, and the rest must
    // change nothing.
    for (int i = 0; i < 40; ++i)
        call(pane(), "zoomIn");
    QCOMPARE(pane()->property("zoom").toReal(), 5.0);
    QCOMPARE(find("ratioText")->property("text").toString(), QStringLiteral("500%"));
    call(pane(), "defaultSize");
    QCOMPARE(pane()->property("zoom").toReal(), 1.0);
    // The wheel: up zooms in, down zooms out.
    const QPointF centre(360, 300);
    // An angle delta of 120 is one notch of an ordinary wheel. sendEvent() delivers it at once, so
    // the zoom can be compared without waiting.
    QWheelEvent up(centre, m_viewer->mapToGlobal(centre.toPoint()), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(m_viewer.data(), &up);
    QCOMPARE(pane()->property("zoom").toReal(), 1.1);
    QWheelEvent down(centre, m_viewer->mapToGlobal(centre.toPoint()), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(m_viewer.data(), &down);
    // The steps are not inverse: in and out again from 1.0 ends at 0.99, which stays because it is
    // well above the floor.
    QCOMPARE(pane()->property("zoom").toReal(), 1.1 * 0.9);
    // A small picture is shown at its own size at most.
    const QString small = local(QStringLiteral("small.png"), quadrants(100, 80));
    open(small, {small});
    // The big picture already left the status at ready, so the new size is what tells that the
    // small one has arrived.
    QTRY_COMPARE(find("image")->property("sourceSize").toSize(), QSize(100, 80));
    // Filling the view would take a factor of 6.65 (532 / 80), but the fit stops at 1.
    QTRY_COMPARE(pane()->property("zoom").toReal(), 1.0);
}

// The chat opens the viewer with initial() and then show(): a picture decoded
// before the window has its size must still be fitted to the view it shows in
// (it was fitted to a view of no height, a negative zoom that mirrored it).
void tst_HxImageViewer::pictureReadyBeforeTheWindowShowsIsFitOnceItShows()
{
    const QString path = local(QStringLiteral("early.png"), quadrants(1400, 1000));
    // Called directly because open() would show the window at once, and here the picture has to be
    // decoded while it is still hidden.
    QMetaObject::invokeMethod(m_viewer.data(), "initial", Q_ARG(QVariant, path), Q_ARG(QVariant, QStringList {path}));
    QTRY_COMPARE(find("image")->property("status").toInt(), 1);
    m_viewer->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_viewer.data()));
    const qreal fitted = qMin(720.0 / 1400, 532.0 / 1000);
    // Waited for, as the fit can only be made once the view has got its size from the shown
    // window.
    QTRY_COMPARE(pane()->property("zoom").toReal(), fitted);
    QCOMPARE(pane()->property("minZoom").toReal(), fitted);
    // Once the viewer chose a zoom, a new size of the view leaves it alone.
    call(pane(), "zoomIn");
    // The window goes from 572 to 672, which leaves 632 for the view under the title bar.
    m_viewer->setHeight(m_viewer->height() + 100);
    QTRY_COMPARE(find("view")->property("height").toReal(), 632.0);
    QCOMPARE(pane()->property("zoom").toReal(), fitted * 1.1);
}

void tst_HxImageViewer::zoomKeepsTheCentre()
{
    const QString path = local(QStringLiteral("big.png"), quadrants(1400, 1000));
    open(path, {path});
    QTRY_COMPARE(find("image")->property("status").toInt(), 1);
    // At zoom 1 a content pixel is a picture pixel, and the picture is larger than the view both
    // ways, so there is room to scroll.
    call(pane(), "defaultSize");
    QObject *view = find("view");
    QCOMPARE(view->property("contentWidth").toReal(), 1400.0);
    view->setProperty("contentX", 100.0);
    view->setProperty("contentY", 50.0);
    call(pane(), "zoomIn");
    // The content point in the middle of the view must stay there: 360 + 100 = 460 becomes 506
    // after the step, and 506 - 360 puts contentX at 146.
    QCOMPARE(view->property("contentX").toReal(), (360 + 100) * 1.1 - 360);
    // The same sum for the height, 316 * 1.1 - 266 = 81.6, with a pixel of tolerance.
    QVERIFY(qAbs(view->property("contentY").toReal() - ((266 + 50) * 1.1 - 266)) <= 1.0);
    QCOMPARE(view->property("contentWidth").toReal(), 1400 * 1.1);
}

void tst_HxImageViewer::rotationWraps()
{
    const QString path = local(QStringLiteral("big.png"), quadrants(1400, 1000));
    open(path, {path});
    QTRY_COMPARE(find("image")->property("status").toInt(), 1);
    QList<int> angles;
    // Five turns, one more than a full circle, so the wrap is included.
    for (int i = 0; i < 5; ++i) {
        call(pane(), "rotateLeft");
        angles << pane()->property("angle").toInt();
    }
    // A full turn is kept as -360 and only the next step wraps, to -90 and not to -450.
    QCOMPARE(angles, (QList<int> {-90, -180, -270, -360, -90}));
    QCOMPARE(find("image")->property("rotation").toReal(), -90.0);
    call(pane(), "defaultSize");
    // A quarter turn exchanges the frame's width and height.
    QCOMPARE(find("view")->property("contentWidth").toReal(), 1000.0);
    QCOMPARE(find("view")->property("contentHeight").toReal(), 1400.0);
    // Brings the angle back to 0. Without it the turns to the right would start from -90 and the
    // first value would be 0.
    call(pane(), "resetView");
    angles.clear();
    for (int i = 0; i < 5; ++i) {
        call(pane(), "rotateRight");
        angles << pane()->property("angle").toInt();
    }
    QCOMPARE(angles, (QList<int> {90, 180, 270, 360, 90}));
}

// Real clicks on the bar's buttons while it shows.
void tst_HxImageViewer::toolBarButtonsDriveThePane()
{
    const QString path = local(QStringLiteral("big.png"), quadrants(1400, 1000));
    open(path, {path});
    // The clicks below are real window events, so the window has to be on the screen first.
    QVERIFY(QTest::qWaitForWindowExposed(m_viewer.data()));
    QTRY_COMPARE(find("image")->property("status").toInt(), 1);
    // 0.6 is the full strength of the controls; before a picture has loaded the bar is invisible
    // and could not take a click.
    QTRY_COMPARE(find("toolBar")->property("opacity").toReal(), 0.6);
    const auto click = [this](const char *name) {
        auto *button = qobject_cast<QQuickItem *>(find(name));
        // Scene coordinates are those of the window, so the middle of the button can be used
        // directly as the mouse position.
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(m_viewer.data(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    };
    // A button's tip shows while the pointer is over it.
    auto *save = qobject_cast<QQuickItem *>(find("saveButton"));
    // Searched from the button and not from the window, so that it is the tip of this button.
    QObject *tip = save->findChild<QObject *>(QStringLiteral("toolTip"));
    QTest::mouseMove(m_viewer.data(), save->mapToScene(QPointF(15, 15)).toPoint());
    QTRY_VERIFY(tip->property("visible").toBool());
    QCOMPARE(tip->property("text").toString(), QStringLiteral("save"));
    // A spot in the upper middle of the view, away from the controls.
    QTest::mouseMove(m_viewer.data(), QPoint(360, 120));
    QTRY_VERIFY(!tip->property("visible").toBool());

    const qreal fitted = pane()->property("zoom").toReal();
    click("zoomInButton");
    QCOMPARE(pane()->property("zoom").toReal(), fitted * 1.1);
    click("zoomOutButton");
    QCOMPARE(pane()->property("zoom").toReal(), fitted);
    click("defaultSizeButton");
    QCOMPARE(pane()->property("zoom").toReal(), 1.0);
    QCOMPARE(find("ratioText")->property("text").toString(), QStringLiteral("100%"));
    click("leftRotationButton");
    QCOMPARE(pane()->property("angle").toInt(), -90);
    // Two clicks, since the angle stands at -90: the first gives 0, the second 90.
    click("rightRotationButton");
    click("rightRotationButton");
    QCOMPARE(pane()->property("angle").toInt(), 90);
}

void tst_HxImageViewer::pageButtons()
{
    QStringList list;
    // Each picture has its own width, 40 to 46, so sourceSize tells which one is loaded: p3 is 43
    // wide.
    for (int i = 0; i < 7; ++i)
        list << local(QStringLiteral("p%1.png").arg(i), quadrants(40 + i, 30));
    QObject *previous = find("previousButton");
    QObject *next = find("nextButton");
    // Shown newest first: the list is reversed, so p4 is the third of seven.
    open(list.at(4), list);
    QCOMPARE(pane()->property("currentIndex").toInt(), 2);
    QVERIFY(previous->property("visible").toBool());
    QCOMPARE(previous->property("toolTipText").toString(), QStringLiteral("3/7"));
    QCOMPARE(next->property("toolTipText").toString(), QStringLiteral("3/7"));
    // The signal is emitted directly, without a mouse, so it also reaches the handler when the
    // button is disabled. The checks at the ends of the list depend on that.
    QVERIFY(QMetaObject::invokeMethod(next, "signalToolButtonClicked"));
    QCOMPARE(pane()->property("currentIndex").toInt(), 3);
    // Index i of the reversed list is list.at(6 - i), so index 3 is p3.
    QCOMPARE(QUrl(pane()->property("currentPicture").toString()).toLocalFile(), list.at(3));
    QTRY_COMPARE(find("image")->property("sourceSize").toSize(), QSize(43, 30));

    open(list.at(6), list);
    QCOMPARE(pane()->property("currentIndex").toInt(), 0);
    QVERIFY(!previous->property("isEnabled").toBool());
    QCOMPARE(previous->property("toolTipText").toString(), QStringLiteral("already the first"));
    // Already at index 0, and the handler must stop there by itself although the signal came
    // through.
    QVERIFY(QMetaObject::invokeMethod(previous, "signalToolButtonClicked"));
    QCOMPARE(pane()->property("currentIndex").toInt(), 0);

    open(list.at(0), list);
    QVERIFY(!next->property("isEnabled").toBool());
    QCOMPARE(next->property("toolTipText").toString(), QStringLiteral("already the last"));
    QVERIFY(previous->property("isEnabled").toBool());

    // A picture that is not in the list: previous does nothing, next goes
    // to the first.
    const QString other = local(QStringLiteral("other.png"), quadrants(10, 10));
    open(other, list);
    QCOMPARE(pane()->property("currentIndex").toInt(), -1);
    QVERIFY(previous->property("isEnabled").toBool());
    QVERIFY(QMetaObject::invokeMethod(previous, "signalToolButtonClicked"));
    QCOMPARE(pane()->property("currentIndex").toInt(), -1);
    // From -1 one step forward gives index 0, which is the newest picture, the last of the list.
    QVERIFY(QMetaObject::invokeMethod(next, "signalToolButtonClicked"));
    QCOMPARE(pane()->property("currentIndex").toInt(), 0);
    QCOMPARE(QUrl(pane()->property("currentPicture").toString()).toLocalFile(), list.at(6));
}

void tst_HxImageViewer::singlePictureHasNoPageButtons()
{
    const QString path = local(QStringLiteral("one.png"), quadrants(50, 50));
    open(path, {path});
    QTRY_COMPARE(find("image")->property("status").toInt(), 1);
    QVERIFY(!find("previousButton")->property("visible").toBool());
    QVERIFY(!find("nextButton")->property("visible").toBool());
    QVERIFY(!find("previousButton")->property("isEnabled").toBool());
}

void tst_HxImageViewer::controlsFadeAndComeBackOnHover()
{
    QStringList list;
    for (int i = 0; i < 2; ++i)
        list << local(QStringLiteral("f%1.png").arg(i), quadrants(200, 100));
    // The controls' time runs from the picture's arrival, which can come
    // before the window is exposed on a busy machine: time it from the open.
    QElapsedTimer clock;
    // Started before the picture can arrive, so the measured time is never shorter than the time
    // the controls were up.
    clock.start();
    open(list.first(), list);
    QVERIFY(QTest::qWaitForWindowExposed(m_viewer.data()));
    // The pointer away from every control: the upper middle of the view.
    QTest::mouseMove(m_viewer.data(), QPoint(360, 120));
    QObject *bar = find("toolBar");
    QObject *previous = find("previousButton");
    QTRY_COMPARE(bar->property("opacity").toReal(), 0.6);
    QCOMPARE(previous->property("opacity").toReal(), 0.6);
    QTRY_COMPARE_WITH_TIMEOUT(bar->property("opacity").toReal(), 0.0, 6000);
    // The lower bound catches controls that vanish too early; the 6 second wait above catches
    // those that stay.
    QVERIFY2(clock.elapsed() >= 2500, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!bar->property("visible").toBool());
    QTRY_COMPARE(previous->property("opacity").toReal(), 0.0);
    // The lower third of the view brings the tool bar back, the left edge
    // the previous button.
    // (The bar itself spans 130..590 x 502..562 of the window.)
    QTest::mouseMove(m_viewer.data(), QPoint(360, 300));
    // The lower third begins at about y = 395 (40 + 532 * 2 / 3). This point is in it but left of
    // the bar and above it, so the area itself is tested and not the bar.
    QTest::mouseMove(m_viewer.data(), QPoint(110, 450));
    QTRY_COMPARE(bar->property("opacity").toReal(), 0.6);
    QCOMPARE(previous->property("opacity").toReal(), 0.0);
    // At the left edge but above the lower third, so the two controls change places.
    QTest::mouseMove(m_viewer.data(), QPoint(50, 300));
    QTRY_COMPARE(previous->property("opacity").toReal(), 0.6);
    QTRY_COMPARE(bar->property("opacity").toReal(), 0.0);
}

void tst_HxImageViewer::closingOnlyHides()
{
    const QString path = local(QStringLiteral("c.png"), quadrants(200, 100));
    open(path, {path});
    QVERIFY(QTest::qWaitForWindowExposed(m_viewer.data()));
    const QRect available = m_viewer->screen()->availableGeometry();
    // The window is centred in the available area: a width of 1280 would give x = (1280 - 720) / 2
    // = 280.
    QCOMPARE(m_viewer->x(), (available.width() - m_viewer->width()) / 2);
    QCOMPARE(m_viewer->y(), (available.height() - m_viewer->height()) / 2);
    call(pane(), "rotateRight");
    // A QPointer turns null if closing deletes the window, whereas the scoped pointer would go on
    // holding the old address.
    QPointer<QQuickWindow> window(m_viewer.data());
    m_viewer->close();
    QTRY_VERIFY(!m_viewer->isVisible());
    QVERIFY(window);
    // Closing also resets the pane, so the turn made above does not carry over to the next
    // picture.
    QCOMPARE(pane()->property("angle").toInt(), 0);
    open(path, {path});
    QVERIFY(QTest::qWaitForWindowExposed(m_viewer.data()));
}

void tst_HxImageViewer::savingGrabsThePictureAtItsOwnSize()
{
    const QImage source = quadrants(240, 160);
    const QString path = local(QStringLiteral("tosave.png"), source);
    open(path, {path});
    QVERIFY(QTest::qWaitForWindowExposed(m_viewer.data()));
    QTRY_COMPARE(find("image")->property("status").toInt(), 1);
    // Turned and enlarged first, so that a copy of what is on the screen would differ from the
    // source in size and in its quadrants.
    call(pane(), "rotateLeft");
    call(pane(), "zoomIn");
    call(pane(), "zoomIn");
    QObject *dialog = find("saveDialog");
    // Checked up front with its own message, because without a native dialog xdotool would wait in
    // vain for a window.
    QVERIFY2(dialog->property("valid").toBool(), "no native file dialog (QT_QPA_PLATFORMTHEME=gtk3)");
    QCOMPARE(dialog->property("filename").toString(), QUrl::fromLocalFile(path).toString());
    QCOMPARE(dialog->property("folder").toString(),
             QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    QCOMPARE(dialog->property("nameFilters").toStringList(), QStringList {"Image Files(*.jpg *.png)"});

    // The dialog is known here only as a QObject, so the signal has to be named by its string.
    QSignalSpy accepted(dialog, SIGNAL(accepted()));
    call(pane(), "save");
    QString found;
    // --sync waits until the dialog is there, and the anchored pattern keeps out windows that
    // merely have the words in their title.
    QVERIFY(xdotool({"search", "--sync", "--onlyvisible", "--name", "^save image$"}, &found));
    // xdotool prints one id a line and may find several windows; the first is used.
    const QString window = found.split(QLatin1Char('\n')).first();
    // The blank in the name checks that the path survives the way through the dialog's URL.
    const QString target = MvStandardPaths::tempPath() + QStringLiteral("/saved copy.png");
    // A copy left by an earlier run would satisfy the check for the file below.
    QFile::remove(target);
    // Selecting everything first makes the typed path replace the suggested name instead of being
    // added to it.
    QVERIFY(xdotool({"windowfocus", "--sync", window, "key", "ctrl+a", "type", "--delay", "20", target}));
    QVERIFY(xdotool({"key", "--window", window, "Return"}));
    QTRY_COMPARE_WITH_TIMEOUT(accepted.count(), 1, 10000);
    QCOMPARE(dialog->property("fileUrl").toUrl(), QUrl::fromLocalFile(target));
    // The file may be written after the dialog has been accepted, so it gets a wait of its own.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(target), 10000);
    // The points compared below are the middles of the quadrants, 60 and 180 across and 40 and 120
    // down, away from the edges where colours could blend.
    const QImage saved = QImage(target).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(saved.size(), source.size());
    // Unturned: the quadrants where they are in the source.
    for (const QPoint &p : {QPoint(60, 40), QPoint(180, 40), QPoint(60, 120), QPoint(180, 120)})
        QCOMPARE(saved.pixelColor(p), source.pixelColor(p));
}

int main(int argc, char *argv[])
{
    // The desktop's own file dialog, as a user's session would have it.
    qputenv("QT_QPA_PLATFORMTHEME", "gtk3");
    // Keeps the settings in memory instead of the user's store. Both variables must be set before
    // the application object, which picks the platform theme as it is built.
    qputenv("GSETTINGS_BACKEND", "memory");
    QGuiApplication app(argc, argv);
    tst_HxImageViewer test;
    // The number of failed tests becomes the exit code, so 0 means that all passed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hximageviewer.moc"
