// The staged MivonLiveTV as a newcomer meets it, against the local classroom
// stack under Xvfb: windows found, typed into and clicked with xdotool,
// looked at in screen grabs that stay behind in the test's output folder.
#include <hxscreensfixture.h>

#include <QClipboard>

using namespace mvtest;

class tst_ClientScreens : public QObject, public HxScreensFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void loginWindowMasksAndSignsIn();
    void readyWindowComesUp();
    void switchRoomBringsBackTheLogin();
    void promotionCardsMustBeCompleteOrEmpty();
    void cloudDiskViewListsTheDemoDocument();
    void roomInformationKeepsEditsOnFailedSave();
    void closingTheReadyWindowEndsEveryProcess();

private:
    QString opened() const { return m_data.filePath(QStringLiteral("opened.txt")); }

    QString m_login;
    QString m_ready;
};

void tst_ClientScreens::initTestCase()
{
    QVERIFY(startStack(QStringLiteral("tst_client_screens")));
    // Folders and links open through xdg-open: ours records them.
    const QString bin = m_data.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    QVERIFY(hxtest::writeFile(bin + QStringLiteral("/xdg-open"),
                              QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\n").arg(opened()).toUtf8()));
    QVERIFY(QFile::setPermissions(bin + QStringLiteral("/xdg-open"), QFile::ReadOwner | QFile::ExeOwner));
    qputenv("PATH", (bin + QLatin1Char(':')).toUtf8() + qgetenv("PATH"));
    QVERIFY(startProgram({}));
}

void tst_ClientScreens::cleanupTestCase()
{
    m_core.stop();
    m_stack.stop();
}

// The login window: its size and colours, a pass code that never shows in
// clear, a refused pass code marked in red until the next keystroke, and a
// pass code typed with a space that still signs in.
void tst_ClientScreens::loginWindowMasksAndSignsIn()
{
    m_login = findWindow(QStringLiteral("米文直播"));
    QVERIFY2(!m_login.isEmpty(), qPrintable(logs()));
    QTRY_VERIFY_WITH_TIMEOUT(logs().contains(QStringLiteral("/login step 3:")), 10000);
    QVERIFY(xdotool({"windowfocus", "--sync", m_login}));
    QImage shot;
    QVERIFY(waitForColour(m_login, QStringLiteral("login-empty"), QPoint(20, 100), QColor("#fafafa"), 5000,
                          &shot));
    QCOMPARE(shot.size(), QSize(340, 342));
    QCOMPARE(QColor(shot.pixel(48, 256)),
             QColor("#ff5722")); // the sign-in button
    QCOMPARE(QColor(shot.pixel(150, 126)),
             QColor("#e6e6e6")); // the user name frame

    // The user name field has the focus at start.
    QVERIFY(type(m_settings.value("HX_DEMO_TEACHER")));
    const QRect passCode(70, 192, 180, 30);
    QVERIFY(click(m_login, 150, 207));
    QVERIFY(type(QStringLiteral("aaaaaa")));
    const QImage first = grab(m_login, QStringLiteral("login-passcode-a")).copy(passCode);
    QVERIFY(xdotool({"key", "ctrl+a", "BackSpace"}));
    QVERIFY(type(QStringLiteral("wwwwww")));
    // The caret blinks: wait for a grab in the same phase (keys typed into
    // a slowed program, under the sanitizers, arrive late).
    QVERIFY(waitFor(
        m_login, QStringLiteral("login-passcode-w"),
        [&](const QImage &image) { return image.copy(passCode) == first; }, 15000));

    // "wwwwww" is not the demo pass code.
    QVERIFY(xdotool({"key", "Return"}));
    QVERIFY(
        waitForColour(m_login, QStringLiteral("login-refused"), QPoint(150, 188), QColor("#df3c39"), 10000));
    // The sign-in took the focus to the button; coming back to the field
    // clears the mark.
    QVERIFY(click(m_login, 150, 207));
    QVERIFY(waitFor(m_login, QStringLiteral("login-cleared"),
                    [](const QImage &image) { return QColor(image.pixel(150, 188)) != QColor("#df3c39"); }));
    QVERIFY(xdotool({"key", "ctrl+a", "BackSpace"}));

    // Six quick clicks on the bottom strip open the data folder.
    QVERIFY(xdotool({"mousemove", "--window", m_login, "300", "320", "sleep", "0.1", "click", "--repeat", "6",
                     "--delay", "150", "1"}));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(opened()).size() > 0, 8000);
    QVERIFY(QString::fromUtf8(hxtest::readFile(opened())).contains(m_data.filePath(QStringLiteral("data"))));

    // The pass code with a space, pasted from the field's own menu.
    const QString code = m_settings.value("HX_DEMO_PASSCODE");
    QGuiApplication::clipboard()->setText(code.left(2) + QLatin1Char(' ') + code.mid(2));
    QVERIFY(xdotool({"mousemove", "--window", m_login, "150", "207", "sleep", "0.1", "click", "3"}));
    QTRY_VERIFY(xdotool({"mousemove", "--window", m_login, "190", "228"})
                && QColor(grab(m_login, QStringLiteral("login-paste-menu")).pixel(175, 222))
                    == QColor("#ffe6e0"));
    QVERIFY(click(m_login, 190, 228));
    // The program asks this process for the clipboard: keep its events
    // going until the masked code shows, a dot per character but the space
    // (any change of the field would also be the focus or the caret, seen
    // before the code arrived in a slowed program).
    const auto dots = [](const QImage &image) {
        int count = 0;
        int run = 0;
        for (int x = 70; x < 300; ++x) {
            if (qGray(image.pixel(x, 208)) < 128) {
                ++run;
                continue;
            }
            count += run >= 4 ? 1 : 0;
            run = 0;
        }
        return count;
    };
    QVERIFY(waitFor(
        m_login, QStringLiteral("login-pasted"),
        [&](const QImage &image) { return dots(image) == code.size(); }, 15000));
    QVERIFY(xdotool({"key", "Return"}));
}

// Signed in: the ready window at its size with its colours, the login
// process gone.
void tst_ClientScreens::readyWindowComesUp()
{
    const QString ready = m_ready = findWindow(QStringLiteral("米文直播 - 备课室"));
    QVERIFY2(!ready.isEmpty(), qPrintable(logs()));
    QTRY_VERIFY_WITH_TIMEOUT(routeProcesses(m_guardian, QStringLiteral("/loginUi")).isEmpty(), 10000);
    QString login;
    xdotool({"search", "--name", "^米文直播$"}, &login);
    QVERIFY(login.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(logs().contains(QStringLiteral("request room info succeeded")), 10000);

    QVERIFY(xdotool({"mousemove", "900", "600"}));
    QImage shot;
    // The pointer left the enter button: its hover colour fades out.
    QVERIFY(waitForColour(ready, QStringLiteral("ready"), QPoint(30, 205), QColor("#ff5722"), 5000, &shot));
    QCOMPARE(shot.size(), QSize(1280, 720));
    QCOMPARE(QColor(shot.pixel(640, 10)), QColor("#ffffff")); // title strip
    QCOMPARE(QColor(shot.pixel(100, 600)), QColor("#ffffff")); // side bar
    QCOMPARE(QColor(shot.pixel(234, 400)),
             QColor("#f5f6fa")); // content area, left of the cards
    QCOMPARE(QColor(shot.pixel(2, 300)),
             QColor("#ff5722")); // the selected view's bar
}

// "Switch Room" in the menu restarts the program: the login window comes
// back with the name filled and the pass code field focused.
void tst_ClientScreens::switchRoomBringsBackTheLogin()
{
    // The menu opens above the "more" button; its entry lights up under the
    // pointer once the menu is there.
    QVERIFY(click(m_ready, 36, 690));
    QTRY_VERIFY(xdotool({"mousemove", "--window", m_ready, "74", "660"})
                && QColor(grab(m_ready, QStringLiteral("menu")).pixel(110, 660)) == QColor("#ffe6e0"));
    QVERIFY(click(m_ready, 74, 660));
    const QString login = findWindow(QStringLiteral("米文直播"));
    QVERIFY2(!login.isEmpty(), qPrintable(logs()));
    QTRY_COMPARE(m_core.state(), QProcess::NotRunning);
    QString pid;
    QVERIFY(xdotool({"getwindowpid", login}, &pid));
    const QList<QByteArray> stat = procFile(pid.toLongLong(), "stat").split(' ');
    QVERIFY(stat.size() > 4);
    m_guardian = stat.at(3).toLongLong();
    QVERIFY(routeOf(pid.toLongLong()) == QLatin1String("/loginUi"));
    QVERIFY(waitForColour(login, QStringLiteral("login-again"), QPoint(20, 100), QColor("#fafafa")));

    // Today's sign-in is in the history: a quick click on the pass code
    // field opens it under the frame, one 26 px row; choosing the row fills
    // the field.
    QVERIFY(xdotool({"windowfocus", "--sync", login}));
    QVERIFY(click(login, 150, 207));
    QTRY_VERIFY(xdotool({"mousemove", "--window", login, "150", "239"})
                && QColor(grab(login, QStringLiteral("login-history")).pixel(45, 229)) == QColor("#ffe6e0"));
    const QImage history = grab(login, QStringLiteral("login-history"));
    // A single row, 26 px under the frame, over the sign-in button.
    QCOMPARE(QColor(history.pixel(45, 250)), QColor("#ffe6e0"));
    QVERIFY(QColor(history.pixel(45, 255)) != QColor("#ffe6e0"));
    QVERIFY(click(login, 150, 239));
    QVERIFY(xdotool({"key", "Return"}));
    m_ready = findWindow(QStringLiteral("米文直播 - 备课室"));
    QVERIFY(!m_ready.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(routeProcesses(m_guardian, QStringLiteral("/loginUi")).isEmpty(), 10000);
}

// The promotion view: a WeChat name without its QR image is not saved (edit
// mode stays); Cancel asks, and "yes" puts the stored values back.
void tst_ClientScreens::promotionCardsMustBeCompleteOrEmpty()
{
    const QPoint editOrSave(1204, 80);
    const QPoint cancel(1040, 64);
    const QRect name(430, 190, 120, 30);
    // The button does nothing until its view has loaded: the selection bar
    // moves once it has.
    QTRY_VERIFY(click(m_ready, 76, 396)
                && QColor(grab(m_ready, QStringLiteral("promotion")).pixel(2, 396)) == QColor("#ff5722"));
    QVERIFY(waitForColour(m_ready, QStringLiteral("promotion"), editOrSave, QColor("#ff5722")));
    const QImage empty = grab(m_ready, QStringLiteral("promotion")).copy(name);
    QVERIFY(click(m_ready, editOrSave.x(), editOrSave.y()));
    // The Cancel button covers the background in edit mode.
    QVERIFY(waitFor(m_ready, QStringLiteral("promotion-edit"),
                    [&](const QImage &image) { return QColor(image.pixel(cancel)) != QColor("#f5f6fa"); }));
    // A UID with a letter is flagged when the field loses the focus.
    const QRect uid(422, 454, 300, 60);
    QVERIFY(!hasColour(grab(m_ready, QStringLiteral("promotion-edit")), uid, QColor("#df3c39")));
    QVERIFY(click(m_ready, 572, 472));
    QVERIFY(type(QStringLiteral("12a")));
    QVERIFY(click(m_ready, 572, 520));
    QVERIFY(waitFor(m_ready, QStringLiteral("promotion-uid-flagged"),
                    [&](const QImage &image) { return hasColour(image, uid, QColor("#df3c39")); }));
    QVERIFY(click(m_ready, 560, 201));
    QVERIFY(type(QStringLiteral("Mivon")));
    QVERIFY(click(m_ready, editOrSave.x(), editOrSave.y()));
    QTest::qWait(300); // nothing is awaited: a refusal changes nothing
    QVERIFY(QColor(grab(m_ready, QStringLiteral("promotion-refused")).pixel(cancel)) != QColor("#f5f6fa"));

    QVERIFY(click(m_ready, cancel.x(), cancel.y()));
    const QString question = findWindow(QStringLiteral("确定要放弃已修改的内容吗？"));
    QVERIFY(!question.isEmpty());
    QVERIFY(click(question, 348, 158));
    QVERIFY(waitForColour(m_ready, QStringLiteral("promotion-given-up"), cancel, QColor("#f5f6fa")));
    QVERIFY(xdotool({"mousemove", "900", "700"}));
    QVERIFY(waitFor(m_ready, QStringLiteral("promotion-given-up"),
                    [&](const QImage &image) { return image.copy(name) == empty; }));
    QVERIFY(!hasColour(grab(m_ready, QStringLiteral("promotion-given-up")), uid, QColor("#df3c39")));
    QVERIFY(click(m_ready, 76, 300));
}

// The cloud-disk view lists the stack's demo document under its upload
// button, a PDF in the PDF colour.
void tst_ClientScreens::cloudDiskViewListsTheDemoDocument()
{
    QTRY_VERIFY(click(m_ready, 76, 348)
                && QColor(grab(m_ready, QStringLiteral("clouddisk")).pixel(2, 348)) == QColor("#ff5722"));
    QVERIFY(xdotool({"mousemove", "900", "700"}));
    QVERIFY(waitForColour(m_ready, QStringLiteral("clouddisk"), QPoint(1204, 81), QColor("#ff5722")));
    QVERIFY(waitForColour(m_ready, QStringLiteral("clouddisk"), QPoint(272, 205), QColor("#ea575c"), 10000));
    QVERIFY(click(m_ready, 76, 300));
}

// The demo teacher is the room's host: Edit, a new name, Save reaches the
// server. A save that fails (the stack is gone) brings the teacher back into
// edit mode with the typed name still there.
void tst_ClientScreens::roomInformationKeepsEditsOnFailedSave()
{
    const QPoint editOrSave(1204, 80);
    const QPoint cancel(1040, 64);
    const QPoint name(480, 205);
    QVERIFY(waitForColour(m_ready, QStringLiteral("room-view"), editOrSave, QColor("#ff5722")));
    QCOMPARE(QColor(grab(m_ready, QStringLiteral("room-view")).pixel(cancel)), QColor("#f5f6fa"));

    QVERIFY(click(m_ready, editOrSave.x(), editOrSave.y()));
    QVERIFY(waitForColour(m_ready, QStringLiteral("room-edit"), cancel, QColor("#ffffff")));
    QVERIFY(click(m_ready, name.x(), name.y()));
    QVERIFY(xdotool({"key", "ctrl+a"}));
    QVERIFY(type(QStringLiteral("Algebra")));
    QVERIFY(click(m_ready, editOrSave.x(), editOrSave.y()));
    QTRY_VERIFY_WITH_TIMEOUT(logs().contains(QStringLiteral("WebReply PUT")), 10000);
    QVERIFY(logs().contains(QStringLiteral("uploadRoomInfo  \"Algebra\"")));
    QVERIFY(waitForColour(m_ready, QStringLiteral("room-saved"), cancel, QColor("#f5f6fa")));

    m_stack.stop();
    QVERIFY(click(m_ready, editOrSave.x(), editOrSave.y()));
    QVERIFY(waitForColour(m_ready, QStringLiteral("room-edit-again"), cancel, QColor("#ffffff")));
    QVERIFY(click(m_ready, name.x(), name.y()));
    QVERIFY(xdotool({"key", "ctrl+a"}));
    QVERIFY(type(QStringLiteral("Geometry")));
    const QImage typed = grab(m_ready, QStringLiteral("room-typed")).copy(QRect(306, 190, 60, 30));
    QVERIFY(xdotool({"mousemove", "900", "700"}));
    QVERIFY(click(m_ready, editOrSave.x(), editOrSave.y()));
    QTRY_VERIFY_WITH_TIMEOUT(logs().contains(QStringLiteral("error: PUT")), 10000);
    // The web service retries before it gives up.
    QTRY_VERIFY_WITH_TIMEOUT(logs().contains(QStringLiteral("uploadRoomInfo  \"Geometry\"")), 10000);
    QVERIFY(waitForColour(m_ready, QStringLiteral("room-failed"), cancel, QColor("#ffffff"), 40000));
    QVERIFY(xdotool({"mousemove", "900", "700"}));
    QVERIFY(waitFor(m_ready, QStringLiteral("room-kept"),
                    [&](const QImage &image) { return image.copy(QRect(306, 190, 60, 30)) == typed; }));
}

// With no lesson open, closing the ready window ends every process.
void tst_ClientScreens::closingTheReadyWindowEndsEveryProcess()
{
    QVERIFY(click(m_ready, 1260, 20));
    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(m_guardian), 20000);
}

QTEST_MAIN(tst_ClientScreens)
#include "tst_client_screens.moc"
