// An item fitted into a flat frame by two effect sources (the frame's
// effect source grabbing): the picture it grabs and the one it shows must be
// those of Qt Quick's own effect sources in the same arrangement, whichever
// way the grabbing one renders it. Pixel for pixel, but for one level in a
// channel where an antialiased edge of the content lies between pixels (a
// turned or scaled shape): rendered straight into the frame, its corners are
// projected from another origin.
#include <hxshadereffectsource.h>

#include "hxtestrenderthreadrect.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSGSimpleRectNode>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// %1: the content's children, %2: its size, %3: the frame's colour, %4: the
// inner effect source's geometry. Ours and Qt's own side by side, both shown.
const char *const sceneTemplate = R"(
import QtQuick 2.15
import QtQuick 2.15 as Q
import HxQuick.Effects 1.0
Item {
    width: 800; height: 600
    property alias ours: ours
    property alias content: content
    property int shade: 0
    property int innerX: 40
    property color frameColour: "%3"
    Item {
        id: content
        %2
        %1
    }
    Rectangle {
        id: frame
        visible: false
        width: 320; height: 240
        color: frameColour
        ShaderEffectSource { %4; sourceItem: content }
    }
    ShaderEffectSource { id: ours; y: 300; width: 320; height: 240; sourceItem: frame }
    Rectangle {
        id: twinFrame
        visible: false
        width: 320; height: 240
        color: frameColour
        Q.ShaderEffectSource { %4; sourceItem: content }
    }
    Q.ShaderEffectSource { x: 400; y: 300; width: 320; height: 240; sourceItem: twinFrame }
}
)";

QImage upright(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

int channelDifference(QRgb a, QRgb b)
{
    return qMax(qMax(qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b))),
                qMax(qAbs(qBlue(a) - qBlue(b)), qAbs(qAlpha(a) - qAlpha(b))));
}

// The first pixel where the two differ by more than one level, for the
// failure message; empty when there is none.
QString firstDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return QStringLiteral("sizes differ: %1x%2 against %3x%4")
            .arg(a.width())
            .arg(a.height())
            .arg(b.width())
            .arg(b.height());
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (channelDifference(a.pixel(x, y), b.pixel(x, y)) > 1)
                return QStringLiteral("(%1, %2): %3 against %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixelColor(x, y).name(QColor::HexArgb), b.pixelColor(x, y).name(QColor::HexArgb));
        }
    }
    return QString();
}

} // namespace

class tst_HxFramedEffectSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void framedPictureIsQtQuicksOwn_data();
    void framedPictureIsQtQuicksOwn();
    void shownPictureFollowsItsParts_data();
    void shownPictureFollowsItsParts();
    void contentDeletedLeavesTheFrame();
    void aChangeAfterTheLayerRenderedKeepsTheFrame();

private:
    bool show(const QString &qml);
    // The newest grab, made after the content's latest change.
    QImage freshGrab();
    // What the window shows of ours and of Qt's own effect source.
    void shown(QImage &ours, QImage &theirs);

    std::unique_ptr<QQuickView> m_view;
    HxShaderEffectSource *m_ours = nullptr;
};

void tst_HxFramedEffectSource::initTestCase()
{
    HxShaderEffectSource::registerQmlType();
}

void tst_HxFramedEffectSource::cleanup()
{
    m_view.reset();
    m_ours = nullptr;
}

bool tst_HxFramedEffectSource::show(const QString &qml)
{
    m_view.reset(new QQuickView);
    QQmlComponent component(m_view->engine());
    component.setData(qml.toUtf8(), QUrl::fromLocalFile(QDir::temp().filePath(QStringLiteral("framed.qml"))));
    auto *item = qobject_cast<QQuickItem *>(component.create());
    if (!item) {
        qWarning("%s", qPrintable(component.errorString()));
        return false;
    }
    m_view->setContent(QUrl(), nullptr, item);
    m_view->show();
    m_ours = qobject_cast<HxShaderEffectSource *>(item->property("ours").value<QObject *>());
    return QTest::qWaitForWindowExposed(m_view.get()) && m_ours;
}

QImage tst_HxFramedEffectSource::freshGrab()
{
    // A change is grabbed by itself; a grab that was on its way before the
    // change is followed by the one of the change.
    const qint64 before = m_ours->lastGrab();
    if (!QTest::qWaitFor([&] { return m_ours->lastGrab() > before; }, 5000))
        return QImage();
    QTest::qWait(300);
    m_ours->lastGrab();
    return upright(m_ours->material());
}

void tst_HxFramedEffectSource::shown(QImage &ours, QImage &theirs)
{
    const QImage window = upright(m_view->grabWindow());
    ours = window.copy(0, 300, 320, 240);
    theirs = window.copy(400, 300, 320, 240);
}

void tst_HxFramedEffectSource::framedPictureIsQtQuicksOwn_data()
{
    QTest::addColumn<QString>("children");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("inner");

    const QString centred = QStringLiteral("x: 40; y: 30; width: 240; height: 180");
    const QString size = QStringLiteral("width: 240; height: 180");
    // Opaque: a gradient, antialiased rounded panels and text over it.
    const QString lesson = QStringLiteral(R"(
        Rectangle {
            width: 240; height: 180
            gradient: Gradient { GradientStop { position: 0; color: "#204060" } GradientStop { position: 1; color: "#f0e0c0" } }
            Repeater {
                model: 4
                Rectangle {
                    x: 10 + index * 57; y: 40; width: 50; height: 60; radius: 9; antialiasing: true
                    color: Qt.hsla(((index * 70 + shade) %% 360) / 360, 0.6, 0.5, 1)
                    Text { anchors.centerIn: parent; text: "P" + index; font.pixelSize: 17 }
                }
            }
            Text { x: 12; y: 8; text: "Lesson " + shade; color: "white"; font.pixelSize: 20 }
        })")
                               .replace(QStringLiteral("%%"), QStringLiteral("%"));
    // Partly transparent: the frame shows through it.
    const QString translucent = QStringLiteral(R"(
        Rectangle { x: 20; y: 20; width: 150; height: 100; radius: 30; antialiasing: true; color: Qt.rgba(0.9, 0.1, 0.2 + shade / 1000, 0.5) }
        Rectangle { x: 90; y: 60; width: 120; height: 100; color: "#800000ff"; rotation: 20; antialiasing: true }
        Text { x: 30; y: 130; text: "half " + shade; color: "#a0004000"; font.pixelSize: 22 })");
    // Children beyond the content's bounds: the frame stays its own colour.
    const QString overflowing = QStringLiteral(R"(
        Rectangle { width: 240; height: 180; color: Qt.rgba(0.2, 0.5 + shade / 1000, 0.3, 1) }
        Rectangle { x: -30; y: -20; width: 80; height: 60; color: "#ff8000" }
        Rectangle { x: 200; y: 150; width: 90; height: 70; color: "#80ff00ff" })");

    QTest::newRow("opaque lesson centred on white") << lesson << size << "#ffffff" << centred;
    QTest::newRow("translucent content on white") << translucent << size << "#ffffff" << centred;
    QTest::newRow("content overflowing its bounds") << overflowing << size << "#ffffff" << centred;
    QTest::newRow("coloured frame, content off centre")
        << translucent << size << "#336699" << QStringLiteral("x: 10; y: 50; width: 240; height: 180");
    QTest::newRow("content past the frame's edge")
        << lesson << size << "#ffffff" << QStringLiteral("x: 150; y: -40; width: 240; height: 180");
    QTest::newRow("content scaled down into the frame")
        << lesson << size << "#ffffff" << QStringLiteral("x: 100; y: 75; width: 120; height: 90");
    QTest::newRow("larger content scaled by the texture size")
        << lesson << QStringLiteral("width: 480; height: 360") << "#ffffff"
        << QStringLiteral("x: 40; y: 30; width: 240; height: 180; textureSize: Qt.size(240, 180)");
}

void tst_HxFramedEffectSource::framedPictureIsQtQuicksOwn()
{
    QFETCH(QString, children);
    QFETCH(QString, size);
    QFETCH(QString, colour);
    QFETCH(QString, inner);
    QVERIFY(show(QString::fromLatin1(sceneTemplate).arg(children, size, colour, inner)));
    m_ours->setInterval(20);

    // After the content changed, twice (the picture shown follows it by
    // itself, the grabbed one at the next grab).
    for (int shade = 60; shade <= 120; shade += 60) {
        m_view->rootObject()->setProperty("shade", shade);
        const QImage grabbed = freshGrab();
        QVERIFY(!grabbed.isNull());
        QImage ours, theirs;
        shown(ours, theirs);
        const QString grabbedDifference = firstDifference(grabbed, theirs);
        QVERIFY2(grabbedDifference.isEmpty(), qPrintable(QStringLiteral("grabbed: ") + grabbedDifference));
        const QString shownDifference = firstDifference(ours, theirs);
        QVERIFY2(shownDifference.isEmpty(), qPrintable(QStringLiteral("shown: ") + shownDifference));
    }
}

void tst_HxFramedEffectSource::shownPictureFollowsItsParts_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("the inner effect source moves") << "innerX" << QVariant(10);
    QTest::newRow("the frame's colour") << "frameColour" << QVariant(QColor("#204080"));
    QTest::newRow("the content changes") << "shade" << QVariant(200);
}

// Not grabbing: only what the effect source shows, and only changes of the
// parts, none of the effect source itself.
void tst_HxFramedEffectSource::shownPictureFollowsItsParts()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    const QString lesson = QStringLiteral(R"(
        Rectangle { width: 240; height: 180; color: Qt.rgba(0.2, 0.5, shade / 255, 1) }
        Rectangle { x: 30; y: 30; width: 90; height: 60; radius: 12; antialiasing: true; color: "#80ff8000" })");
    QVERIFY(show(QString::fromLatin1(sceneTemplate)
                     .arg(lesson, QStringLiteral("width: 240; height: 180"), QStringLiteral("#ffffff"),
                          QStringLiteral("x: innerX; y: 30; width: 240; height: 180"))));
    QImage ours, theirs;
    QTRY_VERIFY_WITH_TIMEOUT(
        (shown(ours, theirs), !theirs.isNull() && firstDifference(ours, theirs).isEmpty()), 5000);
    // Frames still due from the start would sync the effect source anyway:
    // the change must come after them to show that it reaches it by itself.
    QTest::qWait(200);
    m_view->rootObject()->setProperty(property.toLatin1(), value);
    QTRY_VERIFY_WITH_TIMEOUT((shown(ours, theirs), firstDifference(ours, theirs).isEmpty()), 5000);
    QVERIFY(ours.pixel(20, 100) != qRgb(255, 255, 255) || property != QLatin1String("innerX"));
}

// The content goes away while shown: the frame alone, as Qt Quick shows it,
// and its old nodes are never rendered.
void tst_HxFramedEffectSource::contentDeletedLeavesTheFrame()
{
    QVERIFY(show(QString::fromLatin1(sceneTemplate)
                     .arg(QStringLiteral("Rectangle { width: 240; height: 180; color: \"red\" }"),
                          QStringLiteral("width: 240; height: 180"), QStringLiteral("#ffffff"),
                          QStringLiteral("x: 40; y: 30; width: 240; height: 180"))));
    m_ours->setInterval(20);
    QImage ours, theirs;
    QTRY_VERIFY_WITH_TIMEOUT(
        (shown(ours, theirs), !theirs.isNull() && firstDifference(ours, theirs).isEmpty()), 5000);
    delete m_view->rootObject()->property("content").value<QObject *>();
    const QImage grabbed = freshGrab();
    QVERIFY(!grabbed.isNull());
    QTRY_VERIFY_WITH_TIMEOUT((shown(ours, theirs), firstDifference(ours, theirs).isEmpty()), 5000);
    QVERIFY(firstDifference(grabbed, theirs).isEmpty());
    QCOMPARE(QColor(grabbed.pixel(100, 100)), QColor(Qt::white));
}

// A change that reaches the framed layer after it rendered in a frame (a
// nested effect source rendered later in the same frame does that) is read
// in a later grab, framed as every other: never the content alone, without
// the frame's colour around it.
void tst_HxFramedEffectSource::aChangeAfterTheLayerRenderedKeepsTheFrame()
{
    QVERIFY(show(QString::fromLatin1(sceneTemplate)
                     .arg(QString(), QStringLiteral("width: 240; height: 180"), QStringLiteral("#ffffff"),
                          QStringLiteral("x: 40; y: 30; width: 240; height: 180"))));
    HxTestRenderThreadRect rect;
    rect.setSize(QSizeF(240, 180));
    rect.setParentItem(m_view->rootObject()->property("content").value<QQuickItem *>());
    // Called before the effect source's own reading at the frame's end.
    std::atomic<bool> armed {false}, recoloured {false};
    connect(
        m_view.get(), &QQuickWindow::afterRendering, this,
        [&] {
            if (armed && rect.node) {
                rect.node.load()->setColor(Qt::cyan);
                armed = false;
                recoloured = true;
            }
        },
        Qt::DirectConnection);
    m_ours->setInterval(30);
    QImage grabbed = freshGrab();
    QVERIFY(!grabbed.isNull());
    QCOMPARE(QColor(grabbed.pixel(100, 100)), QColor(Qt::red));
    QTest::qWait(200);
    // A frame of the window for something else (Qt's own twin moves).
    qint64 seen = m_ours->lastGrab();
    armed = true;
    QQuickItem *twin = m_view->rootObject()->childItems().last();
    twin->setX(twin->x() + 1);
    QTRY_VERIFY_WITH_TIMEOUT(recoloured, 5000);
    QElapsedTimer clock;
    clock.start();
    bool cyan = false;
    while (!cyan && clock.elapsed() < 3000) {
        QTest::qWait(5);
        if (m_ours->lastGrab() == seen)
            continue;
        seen = m_ours->lastGrab();
        grabbed = upright(m_ours->material());
        QCOMPARE(QColor(grabbed.pixel(10, 10)), QColor(Qt::white));
        cyan = QColor(grabbed.pixel(100, 100)) == QColor(Qt::cyan);
    }
    QVERIFY(cyan);
    QObject::disconnect(m_view.get(), nullptr, this, nullptr);
}

QTEST_MAIN(tst_HxFramedEffectSource)
#include "tst_hxframedeffectsource.moc"
