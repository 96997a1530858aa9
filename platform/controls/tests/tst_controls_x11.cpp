/*
 * Checks what needs a real X display: dragging a frameless window with the actual pointer, and the
 * pixels that shader effects and tinted icons produce. The drag test asks xdotool to move and
 * press the pointer, then reads the window's position. The picture tests render a scene in a
 * QQuickView, grab it and compare single pixels with values worked out from the source picture.
 * Both kinds need the window exposed first, and the picture tests end by demanding an empty
 * warning list.
 */
#include "hxcontrolstest.h"

#include <QImage>
#include <QProcess>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

// Runs on a display of its own (Xvfb, no window manager) with OpenGL, where
// windows can be dragged with the real pointer and shader effects render.
class tst_ControlsX11 : public QObject
{
    Q_OBJECT

private slots:
    void titleBarDragsTheWindow_data();
    void titleBarDragsTheWindow();
    void effectsChangeAKnownPicture();
    void colorIconTintsItsPicture();

private:
    // These helpers are not slots, so Qt Test doesn't run them as tests.
    static QQuickItem *findItem(QQuickItem *item, const QString &name);
    static bool xdotool(const QStringList &args);
    static QImage effectOutput(HxControlsTestEngine &engine, const QString &effect, const QString &picture);
};

QQuickItem *tst_ControlsX11::findItem(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    // Searches depth first and gives null when no item below has the name.
    for (QQuickItem *c : item->childItems()) {
        if (QQuickItem *found = findItem(c, name))
            return found;
    }
    return nullptr;
}

// True only if the command ended normally with code 0 within five seconds. A missing program and a
// timeout both count as failure, so the caller stops instead of waiting for a move that won't
// come.
bool tst_ControlsX11::xdotool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The start item decides the outcome: the title bar and the caption lying on it drag the window,
// while the button box on the same bar is excluded in the QML and the content lies below the bar.
void tst_ControlsX11::titleBarDragsTheWindow_data()
{
    QTest::addColumn<QString>("startOn");
    QTest::addColumn<bool>("moves");
    QTest::newRow("title bar") << "titleBar" << true;
    QTest::newRow("caption on the title bar") << "caption" << true;
    QTest::newRow("button box") << "settingsButton" << false;
    QTest::newRow("button box's support number") << "supportNumber" << false;
    QTest::newRow("content below the title bar") << "content" << false;
}

void tst_ControlsX11::titleBarDragsTheWindow()
{
    QFETCH(QString, startOn);
    QFETCH(bool, moves);
    HxControlsTestEngine engine;
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick 2.12\nimport QtQuick.Window 2.12\nimport HxQuick.Controls 1.0\n"
        "Window { id: w; x: 100; y: 100; width: 480; height: 300; visible: true; color: \"white\"\n"
        "  flags: Qt.Window | Qt.FramelessWindowHint\n"
        "  HxFramelessHelper { id: helper\n"
        "    Component.onCompleted: { addIncludeItem(titleBar); addExcludeItem(buttonBox);\n"
        "                             setTitleBarHeight(HxStyle.titleBarHeight) } }\n"
        "  HxWindowFrame {}\n"
        "  HxWindowTitleBar { id: titleBar; objectName: \"titleBar\"\n"
        "    HxWindowCaption { objectName: \"caption\"; x: 16; text: \"Drag me\" }\n"
        "    HxWindowButtonBox { id: buttonBox; anchors.right: parent.right; window: w; helper: helper\n"
        "      settingsButtonVisible: true; qqNumber: \"800800\" } }\n"
        "  Rectangle { objectName: \"content\"; y: titleBar.height; width: parent.width\n"
        "    height: parent.height - y; color: \"#f5f6fa\" } }",
        QUrl());
    QScopedPointer<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    auto *window = qobject_cast<QQuickWindow *>(root.data());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The X server applies the position asynchronously, so the starting point is awaited before
    // any distance is measured from it.
    QTRY_COMPARE(window->position(), QPoint(100, 100));

    QQuickItem *start = findItem(window->contentItem(), startOn);
    QVERIFY(start && start->isVisible());
    // The bare title bar lies between the caption at its left and the button box at its right.
    const qreal across = startOn == "titleBar" ? start->width() * 0.3 : start->width() / 2;
    // xdotool works in screen coordinates, so the point goes from item to scene to screen. With
    // the window at 100,100 a scene point 50,20 becomes 150,120.
    const QPoint from
        = window->mapToGlobal(start->mapToScene(QPointF(across, start->height() / 2)).toPoint());
    const QPoint by(150, 80);
    QVERIFY(xdotool({"mousemove", "--sync", QString::number(from.x()), QString::number(from.y())}));
    QVERIFY(xdotool({"mousedown", "1"}));
    // Five steps of 30,16 add up to 150,80.
    for (int step = 1; step <= 5; ++step) {
        const QPoint p = from + by * step / 5;
        QVERIFY(xdotool({"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())}));
        QTest::qWait(20); // lets the pointer's path reach the window as several moves
    }
    QVERIFY(xdotool({"mouseup", "1"}));

    if (moves) {
        // The window must follow the pointer by the full distance, from 100,100 to 250,180.
        QTRY_COMPARE(window->position(), QPoint(100, 100) + by);
    } else {
        QTest::qWait(300); // nothing may happen: give a wrong move the time to show
        QCOMPARE(window->position(), QPoint(100, 100));
    }
    // The press and release must not have closed or hidden the window either.
    QVERIFY(window->isVisible());
}

// Splits effect at its first space: "HxWhiteningEffect whitening: 4.5" gives the type name and the
// property text, and a name alone leaves the property part empty. The result is the effect's
// pixels, or a null image if the scene can't be created or exposed.
QImage tst_ControlsX11::effectOutput(HxControlsTestEngine &engine, const QString &effect,
                                     const QString &picture)
{
    QQuickView view(&engine, nullptr);
    view.setColor(Qt::white);
    view.setFlags(Qt::Window | Qt::FramelessWindowHint);
    QQmlComponent component(&engine);
    component.setData(
        QStringLiteral("import QtQuick 2.12\nimport HxQuick.Controls 1.0\n"
                       "Item { width: 160; height: 80\n"
                       "  Image { id: picture; source: \"%1\"; smooth: false }\n"
                       "  %2 { source: picture; x: 0; y: 40; width: 64; height: 32; %3 } }")
            .arg(QUrl::fromLocalFile(picture).toString(), effect.section(' ', 0, 0), effect.section(' ', 1))
            .toUtf8(),
        QUrl());
    QObject *root = component.create();
    if (!root) {
        qWarning() << component.errorString();
        return QImage();
    }
    view.setContent(QUrl(), &component, root);
    view.resize(160, 80);
    view.show();
    // The picture loads with the component, and grabWindow() renders the
    // scene before it reads it back: nothing more to wait for once exposed.
    if (!QTest::qWaitForWindowExposed(&view))
        return QImage();
    // The source picture is drawn at the top of the scene and the effect from y 40, so the crop
    // holds the effect alone. It has the picture's size, which lets columns be compared one to
    // one.
    return view.grabWindow().copy(0, 40, 64, 32).convertToFormat(QImage::Format_RGB32);
}

// The picture: columns 0-15 fine stripes of two near greys, 16-31 dark grey,
// 32-47 black, 48-63 white.
void tst_ControlsX11::effectsChangeAKnownPicture()
{
    QTemporaryDir dir;
    QImage picture(64, 32, QImage::Format_RGB32);
    for (int x = 0; x < 64; ++x) {
        // In the striped part even columns are 0x70 and odd ones 0x90, so their average is 0x80.
        const int grey = x < 16 ? (x % 2 ? 0x90 : 0x70) : x < 32 ? 0x40 : x < 48 ? 0x00 : 0xff;
        for (int y = 0; y < 32; ++y)
            picture.setPixel(x, y, qRgb(grey, grey, grey));
    }
    const QString path = dir.filePath("picture.png");
    QVERIFY(picture.save(path));
    HxControlsTestEngine engine;
    // Red, green and blue are equal in a grey, so one channel is enough; row 16 is halfway down.
    auto grey = [](const QImage &image, int x) { return qGreen(image.pixel(x, 16)); };

    const QImage mirrored = effectOutput(engine, "HxMirrorEffect", path);
    QVERIFY(!mirrored.isNull());
    // Column x must show source column 63 - x: 0 shows the white of 63, 20 the black of 43 and 40
    // the dark grey of 23.
    for (int x : {0, 5, 20, 40, 55, 63})
        QCOMPARE(grey(mirrored, x), grey(picture, 63 - x));

    const QImage whitened = effectOutput(engine, "HxWhiteningEffect whitening: 4.5", path);
    QVERIFY(!whitened.isNull());
    const double w = 4.5, c = 0x40 / 255.0;
    // With c = 64 / 255 this is log(1.878) / log(4.5) * 255, about 107. The same formula keeps
    // black at 0 and white at 255, which the checks on columns 40 and 56 rely on.
    const int lifted = qRound(std::log(c * (w - 1) + 1) / std::log(w) * 255);
    QVERIFY(qAbs(grey(whitened, 24) - lifted) <= 3);
    QVERIFY(grey(whitened, 24) > 0x40 + 30);
    QVERIFY(grey(whitened, 40) <= 2);
    QVERIFY(grey(whitened, 56) >= 253);

    const QImage smoothed = effectOutput(engine, "HxSmoothEffect smooth: 0.1", path);
    QVERIFY(!smoothed.isNull());
    // Neighbouring stripes differ by 32 in the source. Smoothing must bring them within 10 of each
    // other and, by the next check, close to their average.
    QVERIFY2(qAbs(grey(smoothed, 7) - grey(smoothed, 8)) <= 10,
             qPrintable(QString("%1 %2").arg(grey(smoothed, 7)).arg(grey(smoothed, 8))));
    QVERIFY(qAbs(grey(smoothed, 8) - 0x80) <= 10);
    QVERIFY(grey(smoothed, 44) <= 16); // the black and white edge stays sharp
    QVERIFY(grey(smoothed, 51) >= 239);

    // A strength of 0 must return the stripes exactly, without any tolerance.
    const QImage untouched = effectOutput(engine, "HxSmoothEffect smooth: 0", path);
    QCOMPARE(grey(untouched, 7), 0x90);
    QCOMPARE(grey(untouched, 8), 0x70);
    // All four renderings share this engine, so a warning from any of them shows up here.
    QCOMPARE(engine.warningList, QStringList());
}

// Every icon of the module and its users is a single-colour picture drawn in
// the colour the caller asks for.
void tst_ControlsX11::colorIconTintsItsPicture()
{
    HxControlsTestEngine engine;
    QQuickView view(&engine, nullptr);
    view.setColor(Qt::white);
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.12\nimport HxQuick.Controls 1.0\n"
                      "Item { width: 48; height: 24\n"
                      "  HxColorIcon { width: 24; height: 24; color: \"#00ff00\"\n"
                      "    source: \"qrc:/HxQuick/Controls/1.0/icons/danger.svg\" }\n"
                      "  HxColorIcon { x: 24; width: 24; height: 24; color: HxStyle.dangerColor\n"
                      "    source: \"qrc:/HxQuick/Controls/1.0/icons/danger.svg\" } }",
                      QUrl());
    QObject *root = component.create();
    QVERIFY2(root, qPrintable(component.errorString()));
    view.setContent(QUrl(), &component, root);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QImage grabbed;
    // Grabs again on each try until the icon has been drawn. The assignment is inside the
    // condition so that the last grab is the one the later checks read.
    QTRY_VERIFY((grabbed = view.grabWindow()).pixel(12, 5) == qRgb(0, 0xff, 0));
    // The second icon starts at x 24, so 36 is the same spot in it as 12 in the first: one
    // picture, two colours.
    QCOMPARE(QColor(grabbed.pixel(36, 5)), QColor("#df3c39"));
    QCOMPARE(grabbed.pixel(1, 1), qRgb(0xff, 0xff, 0xff)); // outside the circle
    QCOMPARE(engine.warningList, QStringList());
}

QTEST_MAIN(tst_ControlsX11)
#include "tst_controls_x11.moc"
