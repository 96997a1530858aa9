// The staged MivonLiveTV on a desktop as a teacher has it: a window manager
// (openbox) on the test's Xvfb display, which maximises the stream window
// while its content loads, and Qt Quick's threaded render loop with one
// render thread per window. The labels must be drawn, and drawn with the
// faces their glyphs were shaped for.
#include <hxscreensfixture.h>
#include <mvtestproc.h>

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
    void inClassNothingShowsAboveThePicture();
    void whiteboardDrawsAndAddsPages();
    void footerToolWindowsOpen_data();
    void footerToolWindowsOpen();
    void scriptsRanWithoutErrors();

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
    QVERIFY(waitForColour(m_stream, QStringLiteral("stream"), QPoint(400, 800 - 91 - 30), QColor("#e6f7ff"),
                          // The sanitizer build takes its time.
                          90000, &m_shot));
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

// "上课": the capture draws its copy of the picture off screen. Above the
// picture, in the band that its viewport (of the push's aspect, 954 x 537,
// centred in the 958 x 669 area under the title bar) leaves, only the
// area's own colour shows.
void tst_ClientDesktop::inClassNothingShowsAboveThePicture()
{
    QVERIFY(clickUntilLogged(m_stream, 64, 800 - 45, QStringLiteral("Switcher(start class)")));
    // The capturer writes into the push block from its first picture on.
    QTRY_VERIFY_WITH_TIMEOUT(logs().contains(QStringLiteral("attach memory: push_")), 60000);
    // The connection card goes once the push runs.
    QImage shot;
    QVERIFY(waitFor(
        m_stream, QStringLiteral("in-class"),
        [](const QImage &image) { return QColor(image.pixel(480, 420)) != QColor(Qt::white); }, 60000, &shot));
    // The room's demo document from the cloud-disk window ("课件"): the
    // tool layer over the picture is clear where a document shows.
    QString disk;
    for (int attempt = 0; attempt < 5 && disk.isEmpty(); ++attempt) {
        QVERIFY(click(m_stream, 860, 800 - 69));
        QTest::qWaitFor(
            [&] { return xdotool({"search", "--onlyvisible", "--name", "^课件$"}, &disk) && !disk.isEmpty(); },
            4000);
    }
    QVERIFY(!disk.isEmpty());
    const QRect status(1040 - 24 - 16 - 72, 40 + 64 + 60, 72, 120);
    QVERIFY(xdotool({"mousemove", "--window", disk, "500", "580"}));
    QVERIFY(waitFor(disk, QStringLiteral("disk"),
                    [&](const QImage &image) { return hasColour(image, status, QColor("#ff895f")); }, 60000));
    QVERIFY(click(disk, status.x() + 14, status.y() + 30));
    // The page under the viewport's top edge: its white body.
    QVERIFY(waitFor(
        m_stream, QStringLiteral("in-class"),
        [](const QImage &image) { return QColor(image.pixel(600, 400)) == QColor(Qt::white); }, 60000, &shot));
    QTest::qWait(1000); // what would wrongly show above the page has its time to
    shot = grab(m_stream, QStringLiteral("in-class"));
    // Right of the recording countdown card, left of the camera picture.
    const QRect band(300, 42, 440, 60);
    int off = 0;
    QColor first;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x) {
            const QColor seen(shot.pixel(x, y));
            const QColor area("#393a3d");
            if (qAbs(seen.red() - area.red()) + qAbs(seen.green() - area.green()) + qAbs(seen.blue() - area.blue()) > 6) {
                if (!off)
                    first = seen;
                ++off;
            }
        }
    QVERIFY2(off == 0, qPrintable(QStringLiteral("%1 pixels, the first %2").arg(off).arg(first.name())));
}

// "白板": a pencil stroke shows on the page; "加页" turns to a new empty page
// and "上一页" back to the stroke.
void tst_ClientDesktop::whiteboardDrawsAndAddsPages()
{
    const auto strokeColumns = [](const QImage &image) {
        int columns = 0;
        for (int x = 320; x < 580; ++x) {
            bool ink = false;
            for (int y = 290; y < 370 && !ink; ++y)
                ink = qGray(image.pixel(x, y)) < 200;
            columns += ink;
        }
        return columns;
    };
    QVERIFY(click(m_stream, 917, 800 - 68)); // "白板"
    QVERIFY(waitFor(
        m_stream, QStringLiteral("whiteboard"),
        [&](const QImage &image) {
            return QColor(image.pixel(480, 400)) == QColor(Qt::white) && strokeColumns(image) == 0;
        },
        30000));
    QVERIFY(click(m_stream, 362, 72)); // the pencil
    QStringList drag {"mousemove", "--window", m_stream, "300", "300", "sleep", "0.1", "mousedown", "1"};
    for (int step = 1; step <= 15; ++step)
        drag << "mousemove" << "--window" << m_stream << QString::number(300 + step * 20)
             << QString::number(300 + step * 4) << "sleep" << "0.02";
    drag << "mouseup" << "1";
    QVERIFY(xdotool(drag));
    QVERIFY(waitFor(m_stream, QStringLiteral("whiteboard-stroke"),
                    [&](const QImage &image) { return strokeColumns(image) == 260; }, 30000));
    QVERIFY(click(m_stream, 745, 675)); // "加页"
    QVERIFY(waitFor(m_stream, QStringLiteral("whiteboard-page-2"),
                    [&](const QImage &image) { return strokeColumns(image) == 0; }, 30000));
    QVERIFY(click(m_stream, 786, 675)); // "上一页"
    QVERIFY(waitFor(m_stream, QStringLiteral("whiteboard-page-1"),
                    [&](const QImage &image) { return strokeColumns(image) == 260; }, 30000));
}

void tst_ClientDesktop::footerToolWindowsOpen_data()
{
    QTest::addColumn<int>("x");
    // The footer's mini apps with a window of their own, clicked on their labels.
    QTest::newRow("发起评价") << 180;
    QTest::newRow("答题器") << 258;
    QTest::newRow("签到") << 395;
    QTest::newRow("音效") << 456;
    QTest::newRow("抽奖") << 516;
}

// Each opens its window (the class runs, so the tools are allowed), and its
// close button closes it.
void tst_ClientDesktop::footerToolWindowsOpen()
{
    QFETCH(int, x);
    QString pid;
    QVERIFY(xdotool({"getwindowpid", m_stream}, &pid));
    const auto windows = [&pid] {
        QString ids;
        xdotool({"search", "--onlyvisible", "--pid", pid, "."}, &ids);
        return ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    const QStringList before = windows();
    QVERIFY(click(m_stream, x, 771));
    QString opened;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const QString &id : windows())
                if (!before.contains(id))
                    opened = id;
            return !opened.isEmpty();
        }(),
        30000);
    const QSize size = windowSize(opened);
    // Drawn: its white title area (the title at the left, close at the right).
    QVERIFY(waitFor(
        opened, QStringLiteral("tool-window"),
        [&](const QImage &image) {
            return image.size() == size && QColor(image.pixel(size.width() / 2, 6)) == Qt::white;
        },
        30000));
    QVERIFY(click(opened, size.width() - 20, 20));
    QTRY_VERIFY_WITH_TIMEOUT(!windows().contains(opened), 30000);
}

// Every script of the lesson ran without an error.
void tst_ClientDesktop::scriptsRanWithoutErrors()
{
    const QRegularExpression error(QStringLiteral("^.*(TypeError|ReferenceError).*$"),
                                   QRegularExpression::MultilineOption);
    const QRegularExpressionMatch found = error.match(logs());
    QVERIFY2(!found.hasMatch(), qPrintable(found.captured(0)));
}

QTEST_MAIN(tst_ClientDesktop)
#include "tst_client_desktop.moc"
