// The staged MivonLiveTV on a desktop as a teacher has it: a window manager
// (openbox) on the test's Xvfb display, which maximises the stream window
// while its content loads, and Qt Quick's threaded render loop with one
// render thread per window. The labels must be drawn, and drawn with the
// faces their glyphs were shaped for.
#include "hxscreensfixture.h"
#include "mvtestproc.h"

#include <QRegularExpression>

using namespace mvtest;

class tst_ClientDesktop : public QObject, public HxScreensFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void streamWindowOpensMaximised();
    void labelsAreDrawn_data();
    void labelsAreDrawn();
    void everyGlyphLoaded();

private:
    QString allOutput() const { return logs() + QString::fromUtf8(hxtest::readFile(m_data.filePath("core.out"))); }

    HxTestProcess m_windowManager;
    QString m_stream;
    QImage m_shot;
};

void tst_ClientDesktop::initTestCase()
{
    // The loop Qt picks by itself: one render thread per window.
    qunsetenv("QSG_RENDER_LOOP");
    QVERIFY(m_windowManager.startAndWait(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}));
    QTRY_VERIFY_WITH_TIMEOUT(
        [] {
            QProcess xprop;
            xprop.start(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"});
            return xprop.waitForFinished() && xprop.readAllStandardOutput().contains("window id");
        }(),
        10000);
    QVERIFY(startStack(QStringLiteral("tst_client_desktop")));
    QVERIFY(startProgram({}));
}

void tst_ClientDesktop::cleanupTestCase()
{
    if (QTest::currentTestFailed())
        qWarning().noquote() << logs().right(8000);
    m_core.stop();
    m_stack.stop();
    m_windowManager.stop();
}

// Sign-in, the ready window, "进入房间": the window manager maximises the
// stream window.
void tst_ClientDesktop::streamWindowOpensMaximised()
{
    const QString login = findWindow(QStringLiteral("米文直播"));
    QVERIFY2(!login.isEmpty(), qPrintable(logs()));
    QTRY_VERIFY_WITH_TIMEOUT(logs().contains(QStringLiteral("/login step 3:")), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(QColor(grab(login, QStringLiteral("login")).pixel(20, 100)), QColor("#fafafa"),
                              10000);
    QVERIFY(xdotool({"windowactivate", "--sync", login}));
    QVERIFY(type(m_settings.value("HX_DEMO_TEACHER")));
    QVERIFY(click(login, 150, 207));
    QVERIFY(type(m_settings.value("HX_DEMO_PASSCODE")));
    QVERIFY(xdotool({"key", "Return"}));

    const QString ready = findWindow(QStringLiteral("米文直播 - 备课室"));
    QVERIFY2(!ready.isEmpty(), qPrintable(logs()));
    QTRY_VERIFY_WITH_TIMEOUT(logs().contains(QStringLiteral("request room info succeeded")), 10000);
    QVERIFY(click(ready, 100, 205)); // "进入房间"
    m_stream = findWindow(QStringLiteral("Demo lesson"));
    QVERIFY2(!m_stream.isEmpty(), qPrintable(logs()));
    QTRY_COMPARE_WITH_TIMEOUT(windowSize(m_stream), QSize(1280, 800), 10000);

    // The content fades in; the notice band sits above the 91 px footer.
    QVERIFY(waitForColour(m_stream, QStringLiteral("stream"), QPoint(400, 800 - 91 - 30), QColor("#e6f7ff"), 15000,
                          &m_shot));
    // The render loop is the threaded one: the window draws on a thread of
    // its own.
    bool renderThread = false;
    for (qint64 ready : routeProcesses(m_guardian, QStringLiteral("/readyUi")))
        for (const QString &task : QDir(QStringLiteral("/proc/%1/task").arg(ready)).entryList(QDir::Dirs))
            renderThread = renderThread
                || procFile(ready, qPrintable(QStringLiteral("task/") + task + QStringLiteral("/comm")))
                       .startsWith("QSGRenderThread");
    QVERIFY(renderThread);
    // The chat room at the right loads a moment later.
    QTest::qWait(3000);
    m_shot = grab(m_stream, QStringLiteral("stream-loaded"));
}

void tst_ClientDesktop::labelsAreDrawn_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QColor>("background");
    // Where the fault left them blank (the grab of a sound run shows them).
    QTest::newRow("上课") << QRect(30, 740, 70, 30) << QColor("#ff5722");
    QTest::newRow("打开课件") << QRect(420, 462, 120, 26) << QColor("#ff5722");
    QTest::newRow("notice: 准备完毕后") << QRect(36, 678, 300, 22) << QColor("#e6f7ff");
    QTest::newRow("title: （1人） 版本号") << QRect(150, 8, 250, 24) << QColor("#ffffff");
    QTest::newRow("网络状态 / 系统状态") << QRect(750, 8, 160, 24) << QColor("#ffffff");
    QTest::newRow("mini apps: 发起评价 .. 美颜") << QRect(160, 762, 650, 20) << QColor("#ffffff");
}

// Each label's area holds ink: pixels far from the background around them.
void tst_ClientDesktop::labelsAreDrawn()
{
    QFETCH(QRect, area);
    QFETCH(QColor, background);
    QVERIFY(!m_shot.isNull());
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor seen(m_shot.pixel(x, y));
            ink += qAbs(seen.red() - background.red()) + qAbs(seen.green() - background.green())
                    + qAbs(seen.blue() - background.blue())
                > 150;
        }
    QVERIFY2(ink > 60, qPrintable(QString::number(ink)));
}

// No glyph was rendered with a face it does not belong to.
void tst_ClientDesktop::everyGlyphLoaded()
{
    const QRegularExpression failed(QStringLiteral("^.*load glyph failed.*$"), QRegularExpression::MultilineOption);
    const QString output = allOutput();
    QVERIFY2(!failed.match(output).hasMatch(),
             qPrintable(QStringLiteral("%1 lines, the first: %2")
                            .arg(output.count(QStringLiteral("load glyph failed")))
                            .arg(failed.match(output).captured(0))));
}

QTEST_MAIN(tst_ClientDesktop)
#include "tst_client_desktop.moc"
