// The native child window on a real X server: where it stands, when it
// shows, what it renders and that the input reaches the window under it.
#include <hxnativechild.h>
#include <hxshadereffectsource.h>

#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A handle (drag area, hover, double-click) in the main window with the
// native child over it, in a moving frame; a later sibling that can be moved
// over it; the child's content changes colour on its own.
const char *const scene = R"(
import QtQuick 2.15
import HxQuick.Effects 1.0
Rectangle {
    width: 480; height: 360
    color: "#204060"
    property alias frame: frame
    property alias handle: handle
    property alias nativeChild: nativeChild
    property alias later: later
    property alias earlier: earlier
    property alias hover: hover
    property alias ticker: ticker
    property int clicks: 0
    property int doubleClicks: 0
    Rectangle {
        id: earlier
        x: 60; y: 50; width: 300; height: 200
        color: "#406080"
    }
    Item {
        id: frame
        x: 40; y: 30; width: 400; height: 300
        Rectangle {
            id: handle
            x: 20; y: 30; width: 200; height: 150
            color: "#00ff00"
            MouseArea {
                id: hover
                anchors.fill: parent
                hoverEnabled: true
                drag.target: handle
                drag.threshold: 0
                drag.smoothed: false
                onClicked: ++clicks
                onDoubleClicked: ++doubleClicks
            }
            HxNativeChild {
                id: nativeChild
                anchors.fill: parent
                active: true
                Rectangle {
                    id: content
                    color: ticker.even ? "#ff0000" : "#fe0000"
                    Rectangle { x: 0; y: 120; width: parent.width; height: 30; color: "#0000ff" }
                }
            }
        }
    }
    Timer {
        id: ticker
        property bool even: true
        property int ticks: 0
        interval: 30; repeat: true
        onTriggered: { even = !even; ++ticks }
    }
    Rectangle {
        id: later
        x: 400; y: 300; width: 60; height: 40
        color: "#ffffff"
    }
    // A window's frame: its border alone draws.
    Rectangle {
        id: border
        width: 480; height: 360
        color: "transparent"
        border.width: 1
        border.color: "#808080"
        z: 100
    }
    property alias border: border
}
)";

bool xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 8 && qAbs(a.green() - b.green()) <= 8 && qAbs(a.blue() - b.blue()) <= 8;
}

} // namespace

class tst_HxNativeChild : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void standsAtTheItemsPlaceAndFollowsIt();
    void showsOnlyWhileActiveAndVisible();
    void tellsWhatIsPaintedOverIt();
    void itsPicturesDoNotRenderTheMainWindow();
    void inputReachesTheMainWindowUnderIt();

private:
    QQuickItem *root() const { return m_view->rootObject(); }
    QQuickItem *item(const char *name) const
    {
        return qobject_cast<QQuickItem *>(root()->property(name).value<QObject *>());
    }
    HxNativeChild *native() const { return qobject_cast<HxNativeChild *>(item("nativeChild")); }
    // One frame of the main window, so that its check before each frame ran.
    void frame()
    {
        QSignalSpy swapped(m_view.get(), &QQuickWindow::frameSwapped);
        m_view->update();
        QVERIFY(swapped.wait(5000));
    }
    QPoint screenPoint(QQuickItem *item, const QPointF &local) const
    {
        return m_view->mapToGlobal(item->mapToScene(local).toPoint());
    }

    std::unique_ptr<QQuickView> m_view;
};

void tst_HxNativeChild::initTestCase()
{
    HxShaderEffectSource::registerQmlType();
    HxNativeChild::registerQmlType();
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("a native child window needs the X server");
}

void tst_HxNativeChild::init()
{
    m_view.reset(new QQuickView);
    m_view->setFlags(Qt::FramelessWindowHint);
    m_view->setPosition(20, 20);
    QQmlComponent component(m_view->engine());
    component.setData(scene, QUrl::fromLocalFile(QDir::temp().filePath(QStringLiteral("nativechild.qml"))));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    auto *top = qobject_cast<QQuickItem *>(component.create());
    QVERIFY(top);
    m_view->setContent(QUrl(), nullptr, top);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    QVERIFY(native());
    QTRY_VERIFY(native()->isShown());
    QVERIFY(QTest::qWaitForWindowExposed(native()->childWindow()));
}

void tst_HxNativeChild::cleanup()
{
    m_view.reset();
}

void tst_HxNativeChild::standsAtTheItemsPlaceAndFollowsIt()
{
    QQuickWindow *child = native()->childWindow();
    QCOMPARE(child->parent(), m_view.get());
    QCOMPARE(child->geometry(), QRect(60, 60, 200, 150));
    QCOMPARE(native()->content()->size(), QSizeF(200, 150));

    // Its own move, an ancestor's move and a resize.
    item("handle")->setPosition(QPointF(100, 80));
    frame();
    QCOMPARE(child->geometry(), QRect(140, 110, 200, 150));
    item("frame")->setPosition(QPointF(10, 5));
    frame();
    QCOMPARE(child->geometry(), QRect(110, 85, 200, 150));
    item("handle")->setSize(QSizeF(160, 120));
    frame();
    QCOMPARE(child->geometry(), QRect(110, 85, 160, 120));
    QCOMPARE(native()->content()->size(), QSizeF(160, 120));
}

void tst_HxNativeChild::showsOnlyWhileActiveAndVisible()
{
    QQuickWindow *child = native()->childWindow();
    QSignalSpy shown(native(), &HxNativeChild::shownChanged);
    native()->setActive(false);
    QVERIFY(!child->isVisible());
    QVERIFY(!native()->isShown());
    native()->setActive(true);
    QVERIFY(child->isVisible());

    // An ancestor hidden hides it; an empty item shows nothing.
    item("frame")->setVisible(false);
    QVERIFY(!child->isVisible());
    item("frame")->setVisible(true);
    QVERIFY(child->isVisible());
    item("handle")->setWidth(0);
    QVERIFY(!child->isVisible());
    item("handle")->setWidth(200);
    QVERIFY(child->isVisible());
    QCOMPARE(shown.count(), 6);

    // Its window hidden hides it too.
    m_view->hide();
    QTRY_VERIFY(!child->isVisible());
    m_view->show();
    QTRY_VERIFY(child->isVisible());
}

void tst_HxNativeChild::tellsWhatIsPaintedOverIt()
{
    QQuickItem *later = item("later");
    QSignalSpy covered(native(), &HxNativeChild::coveredChanged);
    QVERIFY(!native()->isCovered());

    struct Case {
        const char *what;
        QPointF position;
        qreal opacity;
        bool visible;
        bool covered;
    };
    const Case cases[] = {
        {"beside it", QPointF(400, 300), 1, true, false},
        {"over a corner", QPointF(250, 200), 1, true, true},
        {"over it, invisible", QPointF(250, 200), 1, false, false},
        {"over it, transparent", QPointF(250, 200), 0, true, false},
        {"touching its edge only", QPointF(260, 210), 1, true, false},
    };
    for (const Case &c : cases) {
        later->setPosition(c.position);
        later->setOpacity(c.opacity);
        later->setVisible(c.visible);
        frame();
        QVERIFY2(native()->isCovered() == c.covered, c.what);
    }
    QVERIFY(covered.count() >= 2);

    // A frame over the whole window counts where its border is, and where it
    // has a fill.
    later->setVisible(false);
    QQuickItem *border = item("border");
    border->setSize(QSizeF(250, 200));
    frame();
    QVERIFY2(native()->isCovered(), "its right border over the child");
    border->setSize(QSizeF(480, 360));
    frame();
    QVERIFY(!native()->isCovered());
    border->setProperty("color", QColor(0, 0, 0, 40));
    frame();
    QVERIFY(native()->isCovered());
    border->setProperty("color", QColor(Qt::transparent));
    frame();
    QVERIFY(!native()->isCovered());

    // What is painted before it (an earlier sibling of an ancestor, under
    // the child) does not count; a popup-like item raised above it does.
    QQuickItem *earlier = item("earlier");
    QVERIFY(earlier->mapRectToScene(QRectF(0, 0, earlier->width(), earlier->height()))
                .intersects(native()->mapRectToScene(QRectF(0, 0, 200, 150))));
    QVERIFY(!native()->isCovered());
    earlier->setZ(10);
    frame();
    QVERIFY(native()->isCovered());
}

void tst_HxNativeChild::itsPicturesDoNotRenderTheMainWindow()
{
    QQuickWindow *child = native()->childWindow();
    QSignalSpy mainFrames(m_view.get(), &QQuickWindow::frameSwapped);
    QSignalSpy childFrames(child, &QQuickWindow::frameSwapped);
    QObject *ticker = root()->property("ticker").value<QObject *>();
    QVERIFY(ticker);
    ticker->setProperty("running", true);
    QTRY_VERIFY_WITH_TIMEOUT(ticker->property("ticks").toInt() >= 30, 10000);
    ticker->setProperty("running", false);
    // About 30 pictures of the child, none of the main window.
    QVERIFY2(childFrames.count() >= 10, qPrintable(QString::number(childFrames.count())));
    QVERIFY2(mainFrames.count() <= 1, qPrintable(QString::number(mainFrames.count())));

    // The window's grab (as the X server shows it) has the child's pixels at
    // its place and the main window's around it.
    const QImage shot = m_view->screen()->grabWindow(m_view->winId()).toImage();
    QVERIFY(!shot.isNull());
    const QColor inside = shot.pixelColor(60 + 100, 60 + 50);
    QVERIFY2(near(inside, QColor("#ff0000")), qPrintable(inside.name()));
    QVERIFY2(near(shot.pixelColor(60 + 100, 60 + 135), QColor("#0000ff")), "the child's bar");
    QVERIFY2(near(shot.pixelColor(60 + 210, 60 + 50), QColor("#406080")), "the main window beside it");

    // A frame of the main window leaves the child's pixels as they are.
    item("earlier")->setProperty("color", QColor("#406081"));
    frame();
    frame();
    QTest::qWait(100);
    const QImage after = m_view->screen()->grabWindow(m_view->winId()).toImage();
    QVERIFY2(near(after.pixelColor(160, 110), QColor("#ff0000")), qPrintable(after.pixelColor(160, 110).name()));

    // Hidden, the main window's own drawing shows there again.
    native()->setActive(false);
    QTRY_VERIFY(near(m_view->screen()->grabWindow(m_view->winId()).toImage().pixelColor(160, 110),
                     QColor("#00ff00")));
}

void tst_HxNativeChild::inputReachesTheMainWindowUnderIt()
{
    QQuickItem *handle = item("handle");
    QQuickItem *hover = item("hover");
    const QPoint inside = screenPoint(handle, QPointF(100, 60));
    QVERIFY(xdotool({"mousemove", "--sync", QString::number(inside.x()), QString::number(inside.y())}));
    QTRY_VERIFY(hover->property("containsMouse").toBool());

    QVERIFY(xdotool({"click", "1"}));
    QTRY_COMPARE(root()->property("clicks").toInt(), 1);
    QVERIFY(xdotool({"click", "--repeat", "2", "--delay", "80", "1"}));
    QTRY_COMPARE(root()->property("doubleClicks").toInt(), 1);

    // A drag moves the handle, and the child window with it.
    const QPointF before = handle->position();
    QVERIFY(xdotool({"mousedown", "1"}));
    for (int step = 1; step <= 6; ++step) {
        QVERIFY(xdotool({"mousemove", "--sync", QString::number(inside.x() + 10 * step),
                         QString::number(inside.y() + 5 * step)}));
        QTest::qWait(30);
    }
    QVERIFY(xdotool({"mouseup", "1"}));
    QTRY_COMPARE(handle->position(), before + QPointF(60, 30));
    frame();
    QCOMPARE(native()->childWindow()->geometry().topLeft(), handle->mapToScene(QPointF(0, 0)).toPoint());

    // Leaving the handle ends its hover.
    QVERIFY(xdotool({"mousemove", "--sync", QString::number(m_view->x() + 470), QString::number(m_view->y() + 350)}));
    QTRY_VERIFY(!hover->property("containsMouse").toBool());
}

QTEST_MAIN(tst_HxNativeChild)
#include "tst_hxnativechild.moc"
