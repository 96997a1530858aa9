#include "chatqmlfixture.h"
#include <hxscreensfixture.h>
#include <hxteacherhost.h>

#include <QDir>
#include <QRegularExpression>

// The screenshot from the chat room window under Xvfb: the hot key and the
// keys pressed with xdotool, the overlay and the chat window looked at on
// the screen, the saved picture read back from the pictures folder.
class tst_ChatScreenshot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup() { f.view.reset(); }
    void hotKeyOverlay_data();
    void hotKeyOverlay();

private:
    QString picturesFolder() const { return f.m_data.path() + QStringLiteral("/mivon/pictures"); }
    QStringList screenshots() const;
    QObject *editorOf(const QString &board) const;
    QRect onScreen(QQuickItem *item) const;
    QString htmlOf(const QString &board) const;
    bool drag(const QPoint &from, const QPoint &to) const;

    ChatQmlFixture f;
    HxTeacherHost m_teacher;
    HxScreensFixture m_screen;
};

namespace {
const QColor kTabBar("#484d5c");
const QPoint kWindowAt(200, 100);
} // namespace

void tst_ChatScreenshot::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(qEnvironmentVariableIsSet("HX_STAGE_DIR"));
    m_screen.m_artefacts
        = qEnvironmentVariable("HX_BINARY_DIR") + QStringLiteral("/test-output/tst_chatscreenshot");
    QDir(m_screen.m_artefacts).removeRecursively();
    QVERIFY(QDir().mkpath(m_screen.m_artefacts));
    QVERIFY(m_teacher.start());
    HxTeacherHost::registerTypes();
    QTRY_VERIFY(HxLiveConfigReplica::instance() && HxLiveConfigReplica::instance()->isInitialized());
    QVERIFY(f.start());
}

// The saved pictures, beside which an editor keeps its copies of one.
QStringList tst_ChatScreenshot::screenshots() const
{
    return QDir(picturesFolder())
        .entryList(QDir::Files)
        .filter(QRegularExpression(QStringLiteral("^brisek_\\d{14}\\.png$")));
}

QObject *tst_ChatScreenshot::editorOf(const QString &board) const
{
    return f.find<QObject>(board)->property("editor").value<QObject *>();
}

QRect tst_ChatScreenshot::onScreen(QQuickItem *item) const
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))
        .toRect()
        .translated(f.view->position());
}

QString tst_ChatScreenshot::htmlOf(const QString &board) const
{
    QVariant html;
    QMetaObject::invokeMethod(editorOf(board), "htmlText", Q_RETURN_ARG(QVariant, html));
    return html.toString();
}

bool tst_ChatScreenshot::drag(const QPoint &from, const QPoint &to) const
{
    auto at = [](const QPoint &p) {
        return QStringList {"mousemove", QString::number(p.x()), QString::number(p.y())};
    };
    // A first motion inside the overlay: a window mapped under the pointer
    // takes it as the entering.
    return HxScreensFixture::xdotool(at(from + QPoint(1, 1)) + QStringList {"sleep", "0.2"} + at(from)
                                     + QStringList {"sleep", "0.2", "mousedown", "1", "sleep", "0.1"}
                                     + at(from + QPoint(6, 6)) + QStringList {"sleep", "0.1"} + at(to)
                                     + QStringList {"sleep", "0.2", "mouseup", "1"});
}

void tst_ChatScreenshot::hotKeyOverlay_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("focused"); // the board whose editor has the focus; empty: none
    QTest::addColumn<QString>("key");
    QTest::newRow("discussion editor, confirmed") << 0 << "discussBoard"
                                                  << "Return";
    QTest::newRow("staff editor, confirmed") << 2 << "administrationBoard"
                                             << "Return";
    QTest::newRow("no editor, confirmed") << 0 << ""
                                          << "Return";
    QTest::newRow("discussion editor, cancelled") << 0 << "discussBoard"
                                                  << "Escape";
}

void tst_ChatScreenshot::hotKeyOverlay()
{
    QFETCH(int, tab);
    QFETCH(QString, focused);
    QFETCH(QString, key);
    const QString row = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("\\W+"), "_");
    QDir(picturesFolder()).removeRecursively();
    QVERIFY(f.load("HxChatRoom.qml"));
    f.view->setPosition(kWindowAt);
    f.view->requestActivate();
    QTRY_VERIFY(f.view->isActive());
    QTRY_COMPARE(f.view->position(), kWindowAt);
    f.click(f.find(QStringLiteral("tab_%1").arg(tab)));
    QObject *kernel = f.kernel();
    if (focused.isEmpty()) {
        f.board()->forceActiveFocus();
    } else {
        QMetaObject::invokeMethod(editorOf(focused), "setActiveFocus");
        QTRY_VERIFY(editorOf(focused)->property("isHaveFocus").toBool());
    }

    // An area of the tab bar below its tabs: one colour, nothing drawn on it.
    QQuickItem *tabs = f.find("tabBar");
    QVERIFY(tabs);
    const QRect bar = onScreen(tabs);
    const QRect area(bar.left() + 8, bar.bottom() - 150, 30, 100);
    // The pointer away from the window: the overlay frames the window under it.
    QVERIFY(HxScreensFixture::xdotool({"mousemove", "1100", "700"}));
    QVERIFY(HxScreensFixture::xdotool({"key", "ctrl+alt+z"}));
    QTRY_VERIFY(kernel->property("screenshotActive").toBool());
    // The overlay freezes and darkens the screen: the tab bar goes darker.
    QVERIFY(m_screen.waitFor(QStringLiteral("0"), row + "_overlay", [&](const QImage &shot) {
        const QColor seen(shot.pixel(area.center()));
        return seen.value() < kTabBar.value() - 20;
    }));
    // Activated, as a window manager activates a window it maps. It is a
    // transient of the chat window, which keeps its focus item meanwhile.
    auto *overlay = f.find<QObject>("screenshotLoader")->property("item").value<QQuickWindow *>();
    QVERIFY(overlay);
    overlay->requestActivate();
    QTRY_COMPARE(QGuiApplication::focusWindow(), overlay);
    QVERIFY(drag(area.topLeft(), area.bottomRight() + QPoint(1, 1)));
    QTRY_VERIFY(overlay->property("capturer").value<QObject *>());
    QVERIFY(HxScreensFixture::xdotool({"key", key}));
    QTRY_VERIFY(!kernel->property("screenshotActive").toBool());

    const bool confirmed = key == QLatin1String("Return");
    const QStringList saved = screenshots();
    QCOMPARE(saved.size(), confirmed ? 1 : 0);
    if (confirmed) {
        const QImage picture(picturesFolder() + "/" + saved.first());
        QCOMPARE(picture.size(), area.size());
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                QCOMPARE(picture.pixelColor(x, y), kTabBar);
        }
    }

    // Only the editor that had the focus holds the picture, and shows it
    // once the overlay has gone.
    const QString thumbnail
        = confirmed ? saved.first().chopped(4) + QStringLiteral("_small.png") : QStringLiteral("brisek_");
    for (const QString &board : {QStringLiteral("discussBoard"), QStringLiteral("administrationBoard")})
        QCOMPARE(htmlOf(board).contains(thumbnail), confirmed && board == focused);
    if (focused.isEmpty())
        return;
    const QRect editor = onScreen(qobject_cast<QQuickItem *>(editorOf(focused)));
    QVERIFY(m_screen.waitFor(QStringLiteral("0"), row + "_after", [&](const QImage &shot) {
        return QColor(shot.pixel(area.center())) == kTabBar
            && HxScreensFixture::hasColour(shot, editor, kTabBar) == confirmed;
    }));
}

QTEST_MAIN(tst_ChatScreenshot)
#include "tst_chatscreenshot.moc"
