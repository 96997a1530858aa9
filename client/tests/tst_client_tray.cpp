// The tray icon under Xvfb: first with no notification area (a warning, no
// crash), then hosted by Debian's trayer, with the pointer moved by xdotool
// over the icon and away.
#include "hxonlineupdatehandler.h"
#include "hxtrayicon.h"

#include <hxtestlogcapture.h>
#include <hxtestutils.h>

#include <QProcess>
#include <QQuickWindow>
#include <QSystemTrayIcon>
#include <QtTest>

#include <memory>

// The two tests depend on their order, which Qt Test takes from the declarations: the first needs
// a display without a tray host, and the second starts one in m_trayer. That process outlives its
// test and is stopped in cleanupTestCase(). The log capture is made before both, so the warning of
// the first test is recorded.
class tst_ClientTray : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_capture.reset(new HxTestLogCapture); }
    void withoutANotificationArea();
    void hoverAndLeave();
    void cleanupTestCase();

private:
    bool xdotool(const QStringList &arguments);

    std::unique_ptr<HxTestLogCapture> m_capture;
    QProcess m_trayer;
};

bool tst_ClientTray::xdotool(const QStringList &arguments)
{
    // Blocks until the program ends; a failed start or a crash gives a negative code and so counts
    // as false.
    return QProcess::execute(hxtest::findProgram("xdotool"), arguments) == 0;
}

void tst_ClientTray::withoutANotificationArea()
{
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    HxOnlineUpdateHandler handler;
    QQuickWindow tray;
    handler.setTrayWindow(&tray);
    // The spy is set before the call, so a signal sent from inside showTrayIcon() counts too.
    QSignalSpy created(&handler, &HxOnlineUpdateHandler::sigTrayCreated);
    handler.showTrayIcon();
    QTRY_COMPARE(created.count(), 1);
    QCOMPARE(m_capture->matching("no notification area").size(), 1);
    // The second call finds the icon already hidden and must be harmless.
    handler.hideTrayIcon();
    handler.hideTrayIcon();
}

void tst_ClientTray::hoverAndLeave()
{
    const QString trayer = hxtest::findProgram("trayer");
    if (trayer.isEmpty())
        QSKIP("trayer is not installed");
    m_trayer.start(trayer,
                   {"--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width", "120",
                    "--height", "24", "--SetDockType", "true"});
    QVERIFY(m_trayer.waitForStarted());
    // A started process does not yet own the tray, so its announcement is awaited.
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);

    QQuickWindow trayWindow;
    HxTrayIcon icon(nullptr, &trayWindow);
    QSignalSpy hover(&icon, &HxTrayIcon::sigHoverTray);
    QSignalSpy leave(&icon, &HxTrayIcon::sigLeaveTray);
    // Parks the pointer in the corner opposite the tray, so that no hover comes before the
    // deliberate move.
    QVERIFY(xdotool({"mousemove", "0", "0"}));
    icon.show();
    QVERIFY(icon.isVisible());
    // The icon has a usable place on the screen only once the tray has taken it in.
    QTRY_VERIFY_WITH_TIMEOUT(icon.iconGeometry().isValid() && icon.iconGeometry().width() > 0, 10000);
    const QPoint centre = icon.iconGeometry().center();
    // The whole condition is evaluated at each poll, so the pointer is sent again until the hover
    // arrives.
    QTRY_VERIFY_WITH_TIMEOUT(xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y())})
                                 && hover.count() >= 1,
                             10000);
    // However often the move was repeated, entering the icon counts once.
    QCOMPARE(hover.count(), 1);
    // The pointer's position on the icon; the tray may have laid the icon
    // out again since its centre was read.
    const QPoint at(hover.first().at(0).toInt(), hover.first().at(1).toInt());
    QVERIFY2(icon.iconGeometry().contains(at) || at == centre,
             qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
    QCOMPARE(leave.count(), 0);
    QVERIFY(xdotool({"mousemove", "5", "5"}));
    QTRY_COMPARE(leave.count(), 1);
    QCOMPARE(hover.count(), 1);
}

void tst_ClientTray::cleanupTestCase()
{
    // When the hover test was skipped the process never ran, and there is nothing to stop.
    if (m_trayer.state() != QProcess::NotRunning) {
        m_trayer.terminate();
        m_trayer.waitForFinished(5000);
    }
}

QTEST_MAIN(tst_ClientTray)

#include "tst_client_tray.moc"
