// A whole lesson as a teacher lives it: the program started by
// tools/run.sh on the local classroom stack, under Xvfb with a window
// manager (openbox) and the test's own PulseAudio, and a student simulated
// over MQTT (tools/classroom/hxstudent). Sign-in, the ready window, the
// room, the courseware, 上课, what the students receive, the chat, a hand
// raised and the call to the stage, the footer's tools, 下课, and the end of
// the program with nothing left behind. Every log of every process is read
// for faults at the end.
#include <conmictoneplayer.h>
#include <hxscreensfixture.h>
#include <mvtestproc.h>

#include <hxtestprocess.h>
#include <hxtestutils.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using namespace mvtest;

namespace {

bool near(QRgb a, const QColor &b, int tolerance = 12)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance
        && qAbs(qBlue(a) - b.blue()) <= tolerance;
}

bool hasNear(const QImage &image, const QRect &area, const QColor &colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (near(image.pixel(x, y), colour, 24))
                return true;
    return false;
}

// Polls `condition` until it holds or `timeoutMs` passed; spins the event loop.
bool eventually(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(100);
    }
    return true;
}

} // namespace

class tst_ClientLesson : public QObject, public HxScreensFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void signIn();
    void readyWindow();
    void enterTheRoom();
    void openTheCourseware();
    void attendPushesVideoAndSound();
    void pageFlipAndStrokeReachTheStudents();
    void chatWithTheStudent();
    void handUpAndCallToTheStage();
    void footerToolsOpenAndClose();
    void classOff();
    void programEndsLeavingNothing();
    void logsHoldNoFault();

private:
    QString studentOutput() const { return QString::fromUtf8(m_student.output()); }
    bool studentSaid(const QString &line, int timeoutMs = 60000);
    QString pushUrl() const;
    QJsonObject probe() const;
    // The loudest sound in `seconds` of the pushed stream, in dB.
    double pushedLoudness(int seconds = 3) const;
    QString allLogs() const;
    QImage pullFrame(const QString &name) const;

    HxTestProcess m_wm;
    HxTestProcess m_run;
    HxTestProcess m_student;
    std::unique_ptr<ConmicTonePlayer> m_studentVoice;
    QString m_envFile;
    qint64 m_program = 0;
    QString m_ready;
    QString m_stream;
    int m_studentSeen = 0;
};

QString tst_ClientLesson::pushUrl() const
{
    const QRegularExpression url(QStringLiteral("live push url: (rtmp://[^\\s?]+)"));
    QString last;
    auto it = url.globalMatch(logs());
    while (it.hasNext())
        last = it.next().captured(1);
    return last;
}

QJsonObject tst_ClientLesson::probe() const
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {"-v", "error", "-rw_timeout", "4000000", "-show_streams", "-of", "json", pushUrl()});
    if (!ffprobe.waitForFinished(20000) || ffprobe.exitCode() != 0)
        return {};
    QJsonObject result;
    for (const QJsonValue &value :
         QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object()["streams"].toArray())
        result.insert(value.toObject()["codec_type"].toString(), value.toObject());
    return result;
}

double tst_ClientLesson::pushedLoudness(int seconds) const
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "info", "-rw_timeout", "4000000", "-i", pushUrl(), "-t",
                                            QString::number(seconds), "-vn", "-af", "volumedetect", "-f", "null", "-"});
    if (!ffmpeg.waitForFinished(30000))
        return -1000;
    const QRegularExpressionMatch level = QRegularExpression(QStringLiteral("max_volume: (-?[0-9.]+) dB"))
                                              .match(QString::fromUtf8(ffmpeg.readAllStandardError()));
    return level.hasMatch() ? level.captured(1).toDouble() : -1000;
}

QString tst_ClientLesson::allLogs() const
{
    return logs() + hxtest::readFile(m_data.filePath(QStringLiteral("run.log")));
}

bool tst_ClientLesson::studentSaid(const QString &line, int timeoutMs)
{
    return eventually(
        [&] {
            const int at = studentOutput().indexOf(QStringLiteral("student: ") + line, m_studentSeen);
            if (at < 0)
                return false;
            m_studentSeen = at + 1;
            return true;
        },
        timeoutMs);
}

QImage tst_ClientLesson::pullFrame(const QString &name) const
{
    const QString file = m_artefacts + QLatin1Char('/') + name + QStringLiteral(".png");
    QFile::remove(file);
    QProcess ffmpeg;
    // A frame a moment into the stream: the first may be the key frame of
    // an older picture.
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-rw_timeout", "4000000", "-i", pushUrl(), "-vf",
                                            "select=gte(n\\,10)", "-frames:v", "1", "-y", file});
    if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0)
        return {};
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

// The demo pages: a blue band on top, one orange block per page number in
// a row. The most orange blocks that one line of the picture crosses.
static int orangeBlocks(const QImage &frame)
{
    int most = 0;
    for (int y = 0; y < frame.height(); y += 2) {
        int runs = 0;
        bool inside = false;
        for (int x = 0; x < frame.width(); ++x) {
            const bool orange = near(frame.pixel(x, y), QColor(255, 160, 0), 40);
            if (orange && !inside)
                ++runs;
            inside = orange;
        }
        most = qMax(most, runs);
    }
    return most;
}

void tst_ClientLesson::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("PULSE_SERVER"), "runs with its own PulseAudio daemon");
    QVERIFY(m_data.isValid());
    m_artefacts = qEnvironmentVariable("HX_BINARY_DIR") + QStringLiteral("/test-output/tst_client_lesson");
    QDir(m_artefacts).removeRecursively();
    QVERIFY(QDir().mkpath(m_artefacts));

    // The desktop of a teacher: a window manager that maximises, decorates
    // and focuses as a real one does.
    m_wm.setLogFile(m_data.filePath(QStringLiteral("openbox.log")));
    QVERIFY(m_wm.startAndWait(QStringLiteral("openbox"), {"--sm-disable"}));
    QVERIFY2(eventually(
                 [] {
                     QProcess xprop;
                     xprop.start(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"});
                     return xprop.waitForFinished(5000)
                         && xprop.readAllStandardOutput().contains("window id");
                 },
                 20000),
             qPrintable(m_wm.report()));

    // The student's microphone: a sink of its own, whose monitor it records,
    // playing a 440 Hz tone; the teacher's own microphone stays silent, so
    // any sound in the class is the student's.
    QCOMPARE(QProcess::execute(QStringLiteral("pactl"), {"load-module", "module-null-sink", "sink_name=student_mic"}),
             0);
    m_studentVoice.reset(new ConmicTonePlayer("student_mic", 440, 8000));
    QVERIFY(m_studentVoice->isPlaying());

    // The program as tools/run.sh starts it, with the stack.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HX_RUN_SKIP_BUILD"), QStringLiteral("1"));
    environment.insert(QStringLiteral("HX_BUILD_DIR"), qEnvironmentVariable("HX_BINARY_DIR"));
    environment.insert(QStringLiteral("HX_DATA_PATH"), m_data.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("HX_DEMO_PASSCODE"),
                       QString::number(QRandomGenerator::global()->bounded(100000, 1000000)));
    environment.insert(QStringLiteral("HX_CAMERA_VIRTUAL"),
                       QStringLiteral("cam0|Test Camera|Format_YUYV|640x480|15"));
    m_run.setProcessEnvironment(environment);
    m_run.setLogFile(m_data.filePath(QStringLiteral("run.log")));
    QVERIFY(m_run.startAndWait(QStringLiteral("bash"),
                               {qEnvironmentVariable("HX_SOURCE_DIR") + QStringLiteral("/tools/run.sh")}));
    const QRegularExpression envLine(QStringLiteral("--env-file (\\S+)"));
    QVERIFY2(eventually([&] { return envLine.match(QString::fromUtf8(m_run.output())).hasMatch(); }, 60000),
             qPrintable(m_run.report()));
    m_envFile = envLine.match(QString::fromUtf8(m_run.output())).captured(1);
    for (QString line : QString::fromUtf8(hxtest::readFile(m_envFile)).split('\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("export ")))
            line = line.mid(7);
        const int equals = line.indexOf('=');
        m_settings.insert(line.left(equals), line.mid(equals + 2).chopped(1));
    }
    QVERIFY(!m_settings.value("HX_RTC_SERVER_HOST").isEmpty());
    QVERIFY2(eventually(
                 [&] {
                     for (qint64 child : childrenOf(m_run.processId()))
                         if (procFile(child, "comm").trimmed() == "MivonLiveTV")
                             m_program = child;
                     return m_program != 0 && (m_guardian = guardianOf(m_program)) != 0;
                 },
                 30000),
             qPrintable(m_run.report()));

    // The student joins the room.
    QProcessEnvironment student = QProcessEnvironment::systemEnvironment();
    student.insert(QStringLiteral("PULSE_SOURCE"), QStringLiteral("student_mic.monitor"));
    m_student.setProcessEnvironment(student);
    m_student.setLogFile(m_data.filePath(QStringLiteral("student.log")));
    QVERIFY(m_student.startAndWait(qEnvironmentVariable("HX_BINARY_DIR") + QStringLiteral("/tools/hxstudent"),
                                   {"--env-file", m_envFile}));
    QVERIFY2(studentSaid(QStringLiteral("in room")), qPrintable(m_student.report()));
}

void tst_ClientLesson::cleanupTestCase()
{
    if (QTest::currentTestFailed())
        qWarning().noquote() << allLogs().right(20000) << m_student.report();
    if (m_student.state() != QProcess::NotRunning) {
        m_student.write("quit\n");
        m_student.waitForFinished(10000);
    }
    m_student.stop();
    m_run.stop(20000);
    m_studentVoice.reset();
    m_wm.stop();
}

void tst_ClientLesson::signIn()
{
    const QString login = findWindow(QStringLiteral("米文直播"));
    QVERIFY2(!login.isEmpty(), qPrintable(allLogs()));
    QTRY_VERIFY_WITH_TIMEOUT(logs().contains(QStringLiteral("/login step 3:")), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(QColor(grab(login, QStringLiteral("login")).pixel(20, 100)), QColor("#fafafa"), 120000);
    QVERIFY(xdotool({"windowactivate", "--sync", login}));
    QVERIFY(xdotool({"windowfocus", "--sync", login}));
    QVERIFY(type(m_settings.value("HX_DEMO_TEACHER")));
    QVERIFY(click(login, 150, 207));
    QVERIFY(type(m_settings.value("HX_DEMO_PASSCODE")));
    QVERIFY(xdotool({"key", "Return"}));
}

void tst_ClientLesson::readyWindow()
{
    m_ready = findWindow(QStringLiteral("米文直播 - 备课室"));
    QVERIFY2(!m_ready.isEmpty(), qPrintable(logs()));
    QTRY_VERIFY_WITH_TIMEOUT(logs().contains(QStringLiteral("request room info succeeded")), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!pushUrl().isEmpty(), 30000);
    grab(m_ready, QStringLiteral("ready"));
}

void tst_ClientLesson::enterTheRoom()
{
    QVERIFY(click(m_ready, 100, 205)); // "进入房间"
    m_stream = findWindow(QStringLiteral("Demo lesson"));
    QVERIFY2(!m_stream.isEmpty(), qPrintable(logs()));
    const QSize size = windowSize(m_stream);
    QVERIFY(size.width() >= 1024 && size.height() >= 600);
    // The content fades in; the notice band sits above the 91 px footer.
    QVERIFY(waitFor(
        m_stream, QStringLiteral("room"),
        [&](const QImage &shot) { return near(shot.pixel(400, size.height() - 91 - 30), QColor("#e6f7ff"), 4); },
        30000));
}

void tst_ClientLesson::attendPushesVideoAndSound()
{
    const QSize size = windowSize(m_stream);
    QVERIFY(clickUntilLogged(m_stream, 64, size.height() - 45, QStringLiteral("Switcher(start class)")));
    QTRY_VERIFY_WITH_TIMEOUT(logs().contains(QStringLiteral("room_status_online")), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!probe().isEmpty(), 60000);
    const QJsonObject streams = probe();
    QCOMPARE(streams["video"].toObject()["codec_name"].toString(), QStringLiteral("h264"));
    QCOMPARE(streams["audio"].toObject()["codec_name"].toString(), QStringLiteral("aac"));
    // The class buttons carry their labels: white "下课" on the orange
    // button, orange "休息" on the white one (blank under the glyph race).
    QVERIFY2(waitFor(
                 m_stream, QStringLiteral("in-class"),
                 [&](const QImage &shot) {
                     return hasNear(shot, QRect(40, size.height() - 38, 50, 20), Qt::white)
                         && hasNear(shot, QRect(40, size.height() - 73, 50, 20), QColor("#ff5722"));
                 },
                 30000),
             "the class buttons' labels are blank");
}

void tst_ClientLesson::openTheCourseware()
{
    const QSize size = windowSize(m_stream);
    QVERIFY(click(m_stream, size.width() - 430, size.height() - 69)); // "课件"
    const QString disk = findWindow(QStringLiteral("课件"));
    QVERIFY2(!disk.isEmpty(), qPrintable(logs().right(3000)));
    // The demo document's row: "Open" once its pages are here.
    const int row = 40 + 64 + 60 + 30;
    QVERIFY(waitFor(
        disk, QStringLiteral("cloud-disk"),
        [&](const QImage &shot) { return hasColour(shot, QRect(930, row - 10, 60, 20), QColor("#ff895f")); }, 60000));
    QVERIFY(click(disk, 950, row));
    // The first page in the teaching area: its blue band.
    QVERIFY(waitFor(
        m_stream, QStringLiteral("courseware"),
        [&](const QImage &shot) { return hasColour(shot, QRect(0, 40, size.width() - 322, size.height() - 131), QColor(30, 136, 229)); },
        60000));
}

void tst_ClientLesson::pageFlipAndStrokeReachTheStudents()
{
    const QSize size = windowSize(m_stream);
    QVERIFY2(eventually([&] { return orangeBlocks(pullFrame(QStringLiteral("pulled-page1"))) == 1; }, 60000),
             "the students do not see page 1");
    // The next page, as the keyboard turns it.
    QVERIFY(click(m_stream, (size.width() - 322) / 2, size.height() / 2));
    QVERIFY(xdotool({"key", "--window", m_stream, "Right"}));
    QVERIFY2(eventually([&] { return orangeBlocks(pullFrame(QStringLiteral("pulled-page2"))) == 2; }, 60000),
             "the students do not see page 2");

    // "白板", and a stroke across it.
    QVERIFY(click(m_stream, size.width() - 358, size.height() - 69));
    QVERIFY2(eventually(
                 [&] {
                     const QImage frame = pullFrame(QStringLiteral("pulled-whiteboard"));
                     return !frame.isNull() && near(frame.pixel(frame.width() / 4, frame.height() / 2), Qt::white, 16);
                 },
                 60000),
             "the students do not see the whiteboard");
    const QImage blank = pullFrame(QStringLiteral("pulled-whiteboard"));
    // The pen of the whiteboard's tool bar, centred above the page.
    QVERIFY(click(m_stream, (size.width() - 322) / 2 - 118, 72));
    const int y = size.height() / 2;
    QVERIFY(xdotool({"mousemove", "--window", m_stream, QString::number(200), QString::number(y), "mousedown", "1"}));
    for (int x = 220; x <= 600; x += 20)
        QVERIFY(xdotool({"mousemove", "--window", m_stream, QString::number(x), QString::number(y + (x % 40))}));
    QVERIFY(xdotool({"mouseup", "1"}));
    grab(m_stream, QStringLiteral("stroke"));
    QVERIFY2(eventually(
                 [&] {
                     const QImage frame = pullFrame(QStringLiteral("pulled-stroke"));
                     if (frame.isNull() || frame.size() != blank.size())
                         return false;
                     int changed = 0;
                     for (int py = frame.height() / 4; py < frame.height() * 3 / 4; ++py)
                         for (int px = 0; px < frame.width() * 2 / 3; ++px)
                             if (!near(frame.pixel(px, py), QColor(blank.pixel(px, py)), 40))
                                 ++changed;
                     return changed > 200;
                 },
                 60000),
             "the stroke does not reach the students");
}

void tst_ClientLesson::chatWithTheStudent()
{
    const QSize size = windowSize(m_stream);
    // The discussion board: the right 320 px of the window.
    const QRect board(size.width() - 320, 120, 318, size.height() - 120 - 200);
    const QImage before = grab(m_stream, QStringLiteral("chat-before")).copy(board);
    m_student.write("say Good morning, teacher\n");
    QVERIFY(studentSaid(QStringLiteral("said ")));
    QVERIFY2(waitFor(
                 m_stream, QStringLiteral("chat-shown"),
                 [&](const QImage &shot) { return shot.copy(board) != before; }, 30000),
             "the student's message does not show on the board");

    // The teacher answers: typed into the board's box and sent with Enter.
    QVERIFY(click(m_stream, size.width() - 160, size.height() - 60));
    QVERIFY(type(QStringLiteral("Welcome")));
    QVERIFY(xdotool({"key", "Return"}));
    QVERIFY2(studentSaid(QStringLiteral("heard ")), qPrintable(studentOutput()));
    QVERIFY(studentOutput().contains(QStringLiteral("Welcome")));
}

void tst_ClientLesson::handUpAndCallToTheStage()
{
    const QSize size = windowSize(m_stream);
    // Nothing but the student makes a sound in this class.
    QVERIFY2(pushedLoudness() < -50, "the class is not silent before the call");
    // "allow hands up": the server tells the room, and the student may raise a hand.
    QVERIFY(click(m_stream, size.width() - 299, 62));
    QVERIFY2(studentSaid(QStringLiteral("hands up allowed")), qPrintable(studentOutput()));
    m_student.write("hand up\n");
    QVERIFY(studentSaid(QStringLiteral("hand raised")));
    QVERIFY(click(m_stream, size.width() - 25, 335)); // the students' tab
    // The raised hand in front of the first student, on the students' tab
    // (white while it is current) and below the raised-hand notice, which
    // moves the list 30 px down once it shows. A slow program shows the
    // chat a while after the click, and a teacher's orange role badge there
    // stands where the hand will be; the list shows before the notice.
    const QPoint student(size.width() - 246, 223);
    QVERIFY(waitFor(
        m_stream, QStringLiteral("hand-raised"),
        [&](const QImage &shot) {
            return near(shot.pixel(size.width() - 10, 365), Qt::white, 8)
                && hasColour(shot, QRect(size.width() - 305, 213, 20, 20), QColor("#ff5722"));
        },
        60000));

    // The call, from the student's menu: the student accepts and is heard.
    const auto menuEntry = [&](int row) {
        // The menu opens below the pointer: wait until it is drawn.
        const QRect menu(student.x() + 5, student.y() + 100, 56, 33);
        const QImage before = grab(m_stream, QStringLiteral("student-menu")).copy(menu);
        QVERIFY(xdotool({"mousemove", "--window", m_stream, QString::number(student.x()), QString::number(student.y()),
                         "sleep", "0.1", "click", "3"}));
        QVERIFY(waitFor(
            m_stream, QStringLiteral("student-menu"), [&](const QImage &shot) { return shot.copy(menu) != before; },
            30000));
        QVERIFY(click(m_stream, student.x() + 5 + 28, student.y() + 100 + 16 + 33 * row));
    };
    menuEntry(0);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(studentSaid(QStringLiteral("called by ")), qPrintable(studentOutput() + logs().right(3000)));
    QVERIFY2(studentSaid(QStringLiteral("on stage")), qPrintable(studentOutput()));
    QVERIFY2(eventually([&] { return pushedLoudness() > -30; }, 60000), "the student is not heard in the class");
    grab(m_stream, QStringLiteral("on-stage"));

    // Hang up: "挂断" in the same menu, confirmed.
    menuEntry(0);
    if (QTest::currentTestFailed())
        return;
    // Found in either language, so that the hang-up is tried; its title is
    // checked once the call is over.
    const QString question = findWindow(QStringLiteral("(确认断开连麦吗？|are you sure to hang up the call\\?)"));
    QVERIFY2(!question.isEmpty(), "no hang-up question");
    QString questionTitle;
    xdotool({"getwindowname", question}, &questionTitle);
    QVERIFY(click(question, 487, 181)); // "确认"
    QVERIFY2(studentSaid(QStringLiteral("call over")), qPrintable(studentOutput()));
    QVERIFY2(eventually([&] { return pushedLoudness() < -50; }, 60000), "the student is still heard");
    // The server heard of both ends of the call.
    const QString stackLog = QFileInfo(m_envFile).dir().filePath(QStringLiteral("classroom.log"));
    QTRY_VERIFY_WITH_TIMEOUT(hxtest::readFile(stackLog).contains("classroom: call started: Student Zhao"), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(hxtest::readFile(stackLog).contains("classroom: call ended: Student Zhao"), 30000);
    QCOMPARE(questionTitle, QStringLiteral("确认断开连麦吗？"));
}

void tst_ClientLesson::footerToolsOpenAndClose()
{
    const QSize size = windowSize(m_stream);
    // The tools' buttons, told apart by the gaps between them: icon and
    // label of one button stand closer than two buttons.
    const QImage shot = grab(m_stream, QStringLiteral("footer"));
    const int y = size.height() - 29;
    const QColor background(shot.pixel(140, y));
    QList<QPair<int, int>> buttons;
    int gap = 100;
    for (int x = 136; x < size.width() - 322; ++x) {
        const bool ink = !near(shot.pixel(x, y), background, 24) || !near(shot.pixel(x, y - 4), background, 24)
            || !near(shot.pixel(x, y + 4), background, 24);
        if (ink) {
            if (gap > 11)
                buttons.append({x, x});
            buttons.last().second = x;
            gap = 0;
        } else {
            ++gap;
        }
    }
    // Appraise, Clicker, Timer, Signs, Effects, Lottery, ScreenShare, Audio,
    // Video, Whiting: all but the timer (in the page) and the screen share
    // (the desktop itself) open a window.
    QCOMPARE(buttons.size(), 10);
    for (int i : {0, 1, 3, 4, 5, 7, 8, 9}) {
        QString before;
        xdotool({"search", "--onlyvisible", "--classname", "."}, &before);
        const QStringList known = before.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QImage screenBefore
            = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(click(m_stream, (buttons.at(i).first + buttons.at(i).second) / 2, y));
        QString opened;
        QVERIFY2(eventually(
                     [&] {
                         QString now;
                         xdotool({"search", "--onlyvisible", "--classname", "."}, &now);
                         for (const QString &id : now.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                             if (!known.contains(id))
                                 opened = id;
                         return !opened.isEmpty();
                     },
                     30000),
                 qPrintable(QStringLiteral("footer button %1 opened no window").arg(i)));
        QString title;
        xdotool({"getwindowname", opened}, &title);
        title = title.trimmed();
        QVERIFY2(!title.isEmpty() && title != QLatin1String("Mivon Live TV"),
                 qPrintable(QStringLiteral("footer button %1 opened a window without a name of its own").arg(i)));
        // Looked at once drawn: a window just mapped shows what lay under it
        // until its first frame. The classroom tools' windows are white
        // inside their frame, and nothing of theirs runs into their right
        // edge, where a text cut off by the window's fixed width would show.
        const bool classroomTool = i != 7 && i != 8; // audio and video: Qt's file dialogs
        const QImage under = screenBefore.copy(windowGeometry(opened));
        QImage shot;
        QImage previous;
        QVERIFY2(waitFor(
                     opened, QStringLiteral("tool-%1").arg(i),
                     [&](const QImage &image) {
                         const bool settled = image == previous;
                         previous = image;
                         if (!settled || image == under)
                             return false;
                         // A classroom tool is drawn once its frame is.
                         const QColor frame("#e6e6e6");
                         const int middle = image.height() / 2;
                         return !classroomTool
                             || (near(image.pixel(0, middle), frame, 8)
                                 && near(image.pixel(image.width() - 1, middle), frame, 8));
                     },
                     20000, &shot),
                 qPrintable(QStringLiteral("tool window \"%1\" is not drawn").arg(title)));
        if (classroomTool) {
            const QRect edge(shot.width() - 14, 44, 10, shot.height() - 48);
            for (int y = edge.top(); y <= edge.bottom(); ++y)
                for (int x = edge.left(); x <= edge.right(); ++x)
                    QVERIFY2(near(shot.pixel(x, y), Qt::white, 8),
                             qPrintable(QStringLiteral("tool window \"%1\" is drawn to its right edge at %2,%3")
                                            .arg(title)
                                            .arg(x)
                                            .arg(y)));
        }
        // Closed as the window manager closes it.
        QVERIFY(xdotool({"windowactivate", "--sync", opened}));
        QVERIFY(xdotool({"key", "alt+F4"}));
        QVERIFY2(eventually(
                     [&] {
                         QString now;
                         xdotool({"search", "--onlyvisible", "--classname", "."}, &now);
                         return !now.split(QLatin1Char('\n'), Qt::SkipEmptyParts).contains(opened);
                     },
                     30000),
                 qPrintable(QStringLiteral("tool window \"%1\" does not close").arg(title)));
    }
}

void tst_ClientLesson::classOff()
{
    const QSize size = windowSize(m_stream);
    QVERIFY(click(m_stream, 64, size.height() - 45 + 18));
    const QString question = findWindow(QStringLiteral("您确定要下课吗？"));
    QVERIFY2(!question.isEmpty(), qPrintable(logs().right(4000)));
    QVERIFY(click(question, 348, 158));
    QTRY_VERIFY_WITH_TIMEOUT(logs().contains(QStringLiteral("room_status_down")), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(probe().isEmpty(), 60000);
}

void tst_ClientLesson::programEndsLeavingNothing()
{
    // Closing the stream window only hides it; the ready window's close
    // ends the program, and run.sh then the stack.
    QVERIFY(click(m_stream, windowSize(m_stream).width() - 20, 20));
    // The stream window lies over the ready window: until it is unmapped
    // the second click lands on it, not on the ready window's close (a slow
    // program takes seconds to hide it).
    QVERIFY2(eventually(
                 [&] {
                     QString visible;
                     xdotool({"search", "--onlyvisible", "--name", "."}, &visible);
                     return !visible.split(QLatin1Char('\n'), Qt::SkipEmptyParts).contains(m_stream);
                 },
                 60000),
             "the stream window does not hide");
    QVERIFY(click(m_ready, windowSize(m_ready).width() - 20, 20));
    QVERIFY2(m_run.waitForFinished(60000), qPrintable(m_run.report()));
    QCOMPARE(m_run.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(m_program), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(m_guardian), 20000);
    // No crash dump, no runtime file of the program.
    const QDir crashes(m_data.filePath(QStringLiteral("data/crashes")));
    QVERIFY2(crashes.entryList(QDir::Files).isEmpty(), qPrintable(crashes.entryList(QDir::Files).join(", ")));
    const QDir runtime(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    QStringList left;
    for (const QFileInfo &entry : runtime.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        if (entry.fileName().startsWith(QLatin1String("mivon")) || entry.fileName().startsWith(QLatin1String("hx")))
            left << entry.fileName();
    QVERIFY2(left.isEmpty(), qPrintable(left.join(", ")));
    QFileInfo stackState(m_envFile);
    QVERIFY2(!stackState.dir().exists(), "run.sh left the stack's folder");
}

void tst_ClientLesson::logsHoldNoFault()
{
    const QString text = allLogs();
    const QRegularExpression fault(QStringLiteral("^.*(load glyph failed|TypeError|ReferenceError).*$"),
                                   QRegularExpression::MultilineOption);
    const QRegularExpressionMatch found = fault.match(text);
    QVERIFY2(!found.hasMatch(), qPrintable(found.captured(0)));
}

QTEST_MAIN(tst_ClientLesson)
#include "tst_client_lesson.moc"
