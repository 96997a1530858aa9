// The hand-over of a live between two teachers of one room, each in a
// staged MivonLiveTV of its own (own data folder and home) under one Xvfb
// with the PulseAudio microphone: the pushing teacher asks from the chat
// room's staff list, the other answers on its card, and nginx-rtmp relays
// whichever client pushes.
#include <hxscreensfixture.h>
#include <mvtestproc.h>

#include <hxnodechannel.h>

#include <hxtestffmpeg.h>
#include <hxtestprocess.h>
#include <hxtestutils.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QRemoteObjectDynamicReplica>
#include <QRemoteObjectNode>
#include <QtTest>

namespace {

// Asks until the answer is yes or the time is up; for checks that take
// seconds each (a pull from nginx-rtmp), which QTRY_* would go on asking
// after the time is up, to report how long they would have needed.
bool eventually(const std::function<bool()> &check, int timeout)
{
    QElapsedTimer waited;
    waited.start();
    while (!check()) {
        if (waited.elapsed() > timeout)
            return false;
        QTest::qWait(500);
    }
    return true;
}

bool near(QRgb a, const QColor &b, int tolerance = 12)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance
        && qAbs(qBlue(a) - b.blue()) <= tolerance;
}

// The bounding box of the pixels of one colour inside an area.
QRect areaOf(const QImage &image, const QRect &within, const QColor &colour, int tolerance = 6)
{
    QRect found;
    const QRect area = within.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (near(image.pixel(x, y), colour, tolerance))
                found |= QRect(x, y, 1, 1);
    return found;
}

const QColor StaffLink("#4490f7");
const QColor Primary("#ff5722");
const QColor Warning("#ffbf42");
const QColor Success("#52c41a");
const QColor NoCourseware("#31384c");

} // namespace

class tst_ClientStreamHandover : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void bothTeachersEnterTheRoom();
    void firstTeacherGoesLive();
    void refusalKeepsTheFirstTeacherPushing();
    void unansweredRequestIsRefusedAfterAMinute();
    void acceptanceMovesThePushToTheSecond();
    void sitterModeShowsThePulledClass();
    void miniAppsPlayIntoTheLesson();
    void desktopShareSelectsSuperAndRestores();
    void handBackWithoutMicrophoneAsksInstead();

private:
    struct Teacher
    {
        HxScreensFixture screens;
        QString name;
        QString passCode;
        QString stream;
        QStringList windows;
    };

    QString findNewWindow(const QString &title) const;
    bool enterRoom(Teacher &teacher);
    bool raise(const Teacher &teacher) const;
    QImage shot(const Teacher &teacher, const QString &name) const;
    bool askForHandOver(const Teacher &pusher, const QString &name);
    QRect cardButtons(const Teacher &asked) const;
    QRect cardAccept(const Teacher &asked, const QString &name) const;
    bool answerCard(const Teacher &asked, const QPoint &button, const QString &name) const;
    bool alertShown(const Teacher &teacher, const QColor &tone) const;
    bool inClassFace(const Teacher &teacher, const QString &name) const;
    QRect sitterLink(const QString &name) const;
    QString pullUrl() const;
    QImage pullFrame(const QString &name) const;
    bool streamIsH264() const;
    QSize streamSize() const;
    QRemoteObjectDynamicReplica *kernelOf(const Teacher &teacher);
    QString report() const;
    double pulledLevel() const;
    bool chooseFile(const QString &title, const QString &path, const QString &name);
    QString makeMedia(const QString &name, const QStringList &input) const;

    Teacher m_a;
    Teacher m_b;
    QTemporaryDir m_homeB;
    HxTestProcess m_tone;
    QStringList m_known; // every window id seen so far
    int m_tabTop = -1; // of A's chat room tab bar
    QRemoteObjectNode m_node;
};

// Both clients name their windows alike: the one asked for is the one of
// that title not seen before.
QString tst_ClientStreamHandover::findNewWindow(const QString &title) const
{
    QStringList fresh;
    QElapsedTimer waited;
    waited.start();
    do {
        QString output;
        HxScreensFixture::xdotool(
            {"search", "--onlyvisible", "--name", QLatin1Char('^') + title + QLatin1Char('$')}, &output);
        fresh.clear();
        for (const QString &id : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!m_known.contains(id))
                fresh << id;
        if (fresh.size() != 1)
            QTest::qWait(200);
    } while (fresh.size() != 1 && waited.elapsed() < 90000);
    if (fresh.size() != 1)
        qWarning() << "new windows named" << title << ":" << fresh;
    return fresh.size() == 1 ? fresh.first() : QString();
}

// Without a window manager the windows lie on each other at the same place:
// the one looked at or clicked comes to the top first.
bool tst_ClientStreamHandover::raise(const Teacher &teacher) const
{
    const bool raised = HxScreensFixture::xdotool({"windowraise", teacher.stream});
    QTest::qWait(300);
    return raised;
}

QImage tst_ClientStreamHandover::shot(const Teacher &teacher, const QString &name) const
{
    return teacher.screens.grab(teacher.stream, name);
}

bool tst_ClientStreamHandover::enterRoom(Teacher &teacher)
{
    HxScreensFixture &screens = teacher.screens;
    const QString login = findNewWindow(QStringLiteral("米文直播"));
    if (login.isEmpty())
        return false;
    m_known << login;
    QElapsedTimer waited;
    waited.start();
    while (!screens.logs().contains(QStringLiteral("/login step 3:")) && waited.elapsed() < 20000)
        QTest::qWait(100);
    // Typing before the window has drawn can lose keys.
    if (!screens.waitForColour(login, teacher.name + QStringLiteral("-login"), QPoint(20, 100),
                               QColor("#fafafa"), 20000))
        return false;
    if (!HxScreensFixture::xdotool({"windowfocus", "--sync", login}) || !HxScreensFixture::type(teacher.name)
        || !HxScreensFixture::click(login, 150, 207) || !HxScreensFixture::type(teacher.passCode)
        || !HxScreensFixture::xdotool({"key", "Return"}))
        return false;
    const QString ready = findNewWindow(QStringLiteral("米文直播 - 备课室"));
    if (ready.isEmpty())
        return false;
    m_known << ready;
    // The login process ends once the ready window is up. The X server hands
    // a gone client's ids to the next client, so the other teacher's login
    // window may come with this one's id: a window that is gone is not known.
    waited.restart();
    while (HxScreensFixture::xdotool({"getwindowname", login}) && waited.elapsed() < 20000)
        QTest::qWait(100);
    if (!HxScreensFixture::xdotool({"getwindowname", login}))
        m_known.removeAll(login);
    waited.restart();
    while (!screens.logs().contains(QStringLiteral("request room info succeeded"))
           && waited.elapsed() < 20000)
        QTest::qWait(100);
    HxScreensFixture::xdotool({"windowraise", ready});
    if (!HxScreensFixture::click(ready, 100, 205)) // "进入房间"
        return false;
    teacher.stream = findNewWindow(QStringLiteral("Demo lesson"));
    m_known << teacher.stream;
    return !teacher.stream.isEmpty();
}

// The stream as a student pulls it: the address without the pusher's key.
QString tst_ClientStreamHandover::pullUrl() const
{
    const QRegularExpression url(QStringLiteral("live pull url: (rtmp://\\S+)"));
    const QRegularExpressionMatch match = url.match(m_a.screens.logs());
    return match.hasMatch() ? match.captured(1) : QString();
}

QImage tst_ClientStreamHandover::pullFrame(const QString &name) const
{
    const QString file = m_a.screens.m_artefacts + QLatin1Char('/') + name + QStringLiteral(".png");
    QFile::remove(file);
    QProcess ffmpeg;
    // A frame a moment into the stream: the first may be the key frame of
    // an older picture.
    ffmpeg.start(HxTestFfmpeg::ffmpegProgram(),
                 {"-v", "error", "-rw_timeout", "4000000", "-i", pullUrl(), "-vf", "select=gte(n\\,10)",
                  "-frames:v", "1", "-y", file});
    if (!ffmpeg.waitForFinished(20000) || ffmpeg.exitCode() != 0)
        return {};
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

bool tst_ClientStreamHandover::streamIsH264() const
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {"-v", "error", "-rw_timeout", "4000000", "-show_streams", "-of", "json", pullUrl()});
    if (!ffprobe.waitForFinished(15000) || ffprobe.exitCode() != 0)
        return false;
    QStringList codecs;
    for (const QJsonValue &value :
         QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object()["streams"].toArray())
        codecs << value.toObject()["codec_name"].toString();
    return codecs.contains(QStringLiteral("h264")) && codecs.contains(QStringLiteral("aac"));
}

QSize tst_ClientStreamHandover::streamSize() const
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {"-v", "error", "-rw_timeout", "4000000", "-select_streams", "v", "-show_streams", "-of",
                   "json", pullUrl()});
    if (!ffprobe.waitForFinished(15000) || ffprobe.exitCode() != 0)
        return {};
    const QJsonObject video = QJsonDocument::fromJson(ffprobe.readAllStandardOutput())
                                  .object()["streams"]
                                  .toArray()
                                  .first()
                                  .toObject();
    return QSize(video["width"].toInt(), video["height"].toInt());
}

// The shared state of a client's core, as its ready process sees it.
QRemoteObjectDynamicReplica *tst_ClientStreamHandover::kernelOf(const Teacher &teacher)
{
    const QList<qint64> ready
        = mvtest::routeProcesses(teacher.screens.m_guardian, QStringLiteral("/readyUi"));
    if (ready.isEmpty())
        return nullptr;
    const QStringList arguments = mvtest::commandLine(ready.first());
    const int at = arguments.indexOf(QStringLiteral("--host-url"));
    const QString run = mvtest::environment(ready.first()).value(QStringLiteral("HX_SCHEDULER_RUN"));
    if (at < 0 || at + 1 >= arguments.size()
        || !HxNodeChannel::connect(&m_node, QUrl(arguments.at(at + 1)), 2000, run))
        return nullptr;
    QRemoteObjectDynamicReplica *kernel = m_node.acquireDynamic(QStringLiteral("HxKernel"));
    kernel->setParent(this);
    return kernel->waitForSource(10000) ? kernel : nullptr;
}

// An alert of that tone at the top of the teaching area.
bool tst_ClientStreamHandover::alertShown(const Teacher &teacher, const QColor &tone) const
{
    raise(teacher);
    return teacher.screens.waitFor(
        teacher.stream, teacher.name + QStringLiteral("-alert"),
        [&](const QImage &image) { return !areaOf(image, QRect(200, 40, 560, 200), tone, 8).isEmpty(); },
        10000);
}

// The in-class face of the footer's switcher has "下课" filled in the
// primary colour; the waiting one ("待交接") is grey.
bool tst_ClientStreamHandover::inClassFace(const Teacher &teacher, const QString &name) const
{
    raise(teacher);
    return !areaOf(shot(teacher, name),
                   QRect(0, HxScreensFixture::windowSize(teacher.stream).height() - 91, 127, 91), Primary, 6)
                .isEmpty();
}

// The link at the right of the band that names the teacher who holds the
// class.
QRect tst_ClientStreamHandover::sitterLink(const QString &name) const
{
    raise(m_a);
    const QSize size = HxScreensFixture::windowSize(m_a.stream);
    QRect link;
    m_a.screens.waitFor(
        m_a.stream, name,
        [&](const QImage &image) {
            link = areaOf(image, QRect(size.width() - 321 - 200, size.height() - 91 - 40, 200, 40), StaffLink,
                          40);
            return link.width() > 20;
        },
        10000);
    return link;
}

// The pushing teacher opens the staff board of its chat room and clicks the
// exchange link on the other teacher's row (the only row that has one).
bool tst_ClientStreamHandover::askForHandOver(const Teacher &pusher, const QString &name)
{
    raise(pusher);
    const QSize size = HxScreensFixture::windowSize(pusher.stream);
    QImage image = shot(pusher, name + QStringLiteral("-chat"));
    // The tab bar is the 48 px column at the right edge; its tabs are 72 px
    // high, the first one white while it is the current one (as it is at
    // first).
    for (int y = 60; y < size.height() && m_tabTop < 0; ++y)
        if (near(image.pixel(size.width() - 5, y), QColor("#484d5c"), 4))
            m_tabTop = y - 72;
    const int tabTop = m_tabTop;
    if (tabTop < 0)
        return false;
    if (!HxScreensFixture::click(pusher.stream, size.width() - 24, tabTop + 2 * 72 + 36))
        return false;
    const QRect rows(size.width() - 48 - 70, tabTop, 70, 3 * 44);
    QRect link;
    const bool listed = pusher.screens.waitFor(
        pusher.stream, name + QStringLiteral("-staff"),
        [&](const QImage &staff) { return !(link = areaOf(staff, rows, StaffLink, 40)).isEmpty(); }, 20000);
    return listed && HxScreensFixture::click(pusher.stream, link.center().x(), link.center().y());
}

// The card's "交接" button on the second teacher's window, once it shows.
// Where the card's buttons stand: the card is 400 px wide and 130 px high,
// centred at the top of the teaching area (under the 40 px title strip),
// its buttons at its bottom right.
QRect tst_ClientStreamHandover::cardButtons(const Teacher &asked) const
{
    const int middle = (HxScreensFixture::windowSize(asked.stream).width() - 321) / 2;
    return QRect(middle - 40, 40 + 60, 240, 75);
}

QRect tst_ClientStreamHandover::cardAccept(const Teacher &asked, const QString &name) const
{
    raise(asked);
    const QRect buttons = cardButtons(asked);
    QRect accept;
    asked.screens.waitFor(
        asked.stream, name,
        [&](const QImage &image) {
            // Both buttons are drawn in the primary colour, "交接" filled:
            // its fill is the run at the right end, above the text.
            const QRect both = areaOf(image, buttons, Primary, 6);
            if (both.height() < 20)
                return false;
            const int y = both.top() + 4;
            int left = both.right() - 4;
            while (left > both.left() && near(image.pixel(left - 1, y), Primary, 6))
                --left;
            accept = QRect(QPoint(left, both.top()), both.bottomRight());
            return accept.width() > 30;
        },
        20000);
    return accept.width() > 30 ? accept : QRect();
}

// Clicks one of the card's buttons until the card has gone: the first press
// into a window that has just come to the top can be taken by a popup of it
// closing.
bool tst_ClientStreamHandover::answerCard(const Teacher &asked, const QPoint &button,
                                          const QString &name) const
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        raise(asked);
        if (!HxScreensFixture::click(asked.stream, button.x(), button.y()))
            return false;
        if (asked.screens.waitFor(
                asked.stream, name,
                [&](const QImage &image) {
                    return areaOf(image, cardButtons(asked), Primary, 6).width() < 30;
                },
                3000))
            return true;
    }
    return false;
}

// The loudest sample of three seconds of the pulled sound, in dB.
double tst_ClientStreamHandover::pulledLevel() const
{
    QProcess ffmpeg;
    ffmpeg.start(HxTestFfmpeg::ffmpegProgram(),
                 {"-v", "info", "-rw_timeout", "4000000", "-i", pullUrl(), "-t", "3", "-vn", "-af",
                  "volumedetect", "-f", "null", "-"});
    if (!ffmpeg.waitForFinished(20000))
        return -200;
    const QRegularExpressionMatch level = QRegularExpression(QStringLiteral("max_volume: (-?[0-9.]+) dB"))
                                              .match(QString::fromUtf8(ffmpeg.readAllStandardError()));
    return level.hasMatch() ? level.captured(1).toDouble() : -200;
}

QString tst_ClientStreamHandover::makeMedia(const QString &name, const QStringList &input) const
{
    const QString path = m_homeB.filePath(name);
    QProcess ffmpeg;
    ffmpeg.start(HxTestFfmpeg::ffmpegProgram(),
                 QStringList {"-v", "error", "-y"} + input + QStringList {path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0 ? path : QString();
}

// The file dialog of a mini app on B's screen: the path typed, then Return.
bool tst_ClientStreamHandover::chooseFile(const QString &title, const QString &path, const QString &name)
{
    const QString dialog = findNewWindow(title);
    if (dialog.isEmpty())
        return false;
    m_known << dialog;
    QTest::qWait(1000);
    m_b.screens.grab(dialog, name);
    if (!HxScreensFixture::xdotool({"windowraise", dialog})
        || !HxScreensFixture::xdotool({"windowfocus", dialog}))
        return false;
    QTest::qWait(300);
    if (!HxScreensFixture::type(path) || !HxScreensFixture::xdotool({"key", "Return"}))
        return false;
    QString left;
    QElapsedTimer waited;
    waited.start();
    do {
        QTest::qWait(200);
        HxScreensFixture::xdotool({"search", "--onlyvisible", "--name", QLatin1Char('^') + title + '$'},
                                  &left);
    } while (!left.isEmpty() && waited.elapsed() < 10000);
    if (!left.isEmpty())
        m_b.screens.grab(dialog, name + QStringLiteral("-left"));
    return left.isEmpty();
}

QString tst_ClientStreamHandover::report() const
{
    return QStringLiteral("--- A ---\n%1\n--- B ---\n%2")
        .arg(m_a.screens.logs().right(6000), m_b.screens.logs().right(6000));
}

void tst_ClientStreamHandover::initTestCase()
{
    QVERIFY(m_homeB.isValid());
    QVERIFY(m_a.screens.startStack(QStringLiteral("tst_client_stream_handover")));
    m_b.screens.m_settings = m_a.screens.m_settings;
    m_b.screens.m_artefacts = m_a.screens.m_artefacts;
    m_a.name = m_a.screens.m_settings.value("HX_DEMO_TEACHER");
    m_a.passCode = m_a.screens.m_settings.value("HX_DEMO_PASSCODE");
    m_b.name = m_a.screens.m_settings.value("HX_DEMO_TEACHER2");
    m_b.passCode = m_a.screens.m_settings.value("HX_DEMO_PASSCODE2");
    QVERIFY(!m_b.name.isEmpty() && m_b.passCode.size() > 3);
    // The sitter view plays the pulled sound on the speaker the footer
    // chose, a PulseAudio device, which SDL's dummy driver does not have.
    qputenv("SDL_AUDIODRIVER", "pulseaudio");
    // The device library's virtual camera for both.
    qputenv("HX_CAMERA_VIRTUAL", "cam0|Test Camera|Format_YUYV|640x480|15");
    // A tone on the virtual microphone, so that each push has sound.
    QVERIFY2(m_tone.startAndWait(HxTestFfmpeg::ffmpegProgram(),
                                 {"-re", "-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000", "-f",
                                  "pulse", "-device", "virt_mic", "tone"}),
             qPrintable(m_tone.report()));
}

void tst_ClientStreamHandover::cleanupTestCase()
{
    // The clients' logs stay beside the grabs.
    hxtest::writeFile(m_a.screens.m_artefacts + QStringLiteral("/a.log"), m_a.screens.logs().toUtf8());
    hxtest::writeFile(m_a.screens.m_artefacts + QStringLiteral("/b.log"), m_b.screens.logs().toUtf8());
    m_b.screens.m_core.stop();
    m_a.screens.m_core.stop();
    m_a.screens.m_stack.stop();
    m_tone.stop();
}

void tst_ClientStreamHandover::bothTeachersEnterTheRoom()
{
    QVERIFY(m_a.screens.startProgram({}));
    QVERIFY2(enterRoom(m_a), qPrintable(m_a.screens.logs().right(6000)));

    // The second client in a home of its own.
    const QByteArray home = m_homeB.path().toLocal8Bit();
    QHash<QByteArray, QByteArray> saved;
    for (const QByteArray &name : {QByteArray("HOME"), QByteArray("XDG_CONFIG_HOME"),
                                   QByteArray("XDG_CACHE_HOME"), QByteArray("XDG_DATA_HOME")}) {
        saved.insert(name, qgetenv(name.constData()));
        qputenv(name.constData(), name == "HOME" ? home : home + '/' + name.toLower());
    }
    const bool started = m_b.screens.startProgram({});
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        qputenv(it.key().constData(), it.value());
    QVERIFY(started);
    QVERIFY2(enterRoom(m_b), qPrintable(m_b.screens.logs().right(6000)));
}

// A goes live and turns its page to the whiteboard: white behind the
// students' picture, where B's page is the dark "no courseware" one, so a
// pulled frame tells who pushes.
void tst_ClientStreamHandover::firstTeacherGoesLive()
{
    raise(m_a);
    const QSize size = HxScreensFixture::windowSize(m_a.stream);
    QVERIFY2(m_a.screens.clickUntilLogged(m_a.stream, 64, size.height() - 45,
                                          QStringLiteral("Switcher(start class)")),
             qPrintable(report()));
    QVERIFY2(eventually([this] { return m_a.screens.logs().contains(QStringLiteral("room_status_online")); },
                        30000),
             qPrintable(report()));
    QVERIFY(eventually([&] { return streamIsH264(); }, 40000));
    // "白板", until A's own page is the whiteboard: a press into a window
    // that is busy starting its push can be lost, and the pulled frames
    // would then wait for a page that never comes.
    bool whiteboard = false;
    for (int attempt = 0; attempt < 3 && !whiteboard; ++attempt) {
        raise(m_a);
        QVERIFY(HxScreensFixture::click(m_a.stream, 917, size.height() - 68));
        whiteboard = m_a.screens.waitForColour(m_a.stream, QStringLiteral("a-whiteboard"), QPoint(100, 300),
                                               Qt::white, 10000);
    }
    QVERIFY2(whiteboard, qPrintable(report()));
    QVERIFY(eventually(
        [&] { return near(pullFrame(QStringLiteral("pulled-a")).pixel(100, 270), Qt::white, 16); }, 30000));
    // B sees that someone else holds the class: "待交接", no "上课".
    raise(m_b);
    QVERIFY(m_b.screens.waitFor(
        m_b.stream, QStringLiteral("b-waiting"),
        [&](const QImage &image) {
            return areaOf(image, QRect(0, image.height() - 91, 127, 91), Primary, 6).isEmpty();
        },
        15000));
}

// B refuses on its card: A is told and keeps pushing.
void tst_ClientStreamHandover::refusalKeepsTheFirstTeacherPushing()
{
    QVERIFY2(askForHandOver(m_a, QStringLiteral("a")), qPrintable(report()));
    const QRect accept = cardAccept(m_b, QStringLiteral("b-card"));
    QVERIFY2(!accept.isEmpty(), qPrintable(report()));
    // "暂不(60)" stands left of "交接".
    QVERIFY2(
        answerCard(m_b, QPoint(accept.left() - 12 - 30, accept.center().y()), QStringLiteral("b-refused")),
        qPrintable(report()));
    QVERIFY2(alertShown(m_a, Warning), qPrintable(report()));
    QTest::qWait(3000); // a push that stops would be gone from nginx by now
    QVERIFY(streamIsH264());
    QVERIFY(near(pullFrame(QStringLiteral("pulled-after-refusal")).pixel(100, 270), Qt::white, 16));
}

// Nobody answers: B's card counts down and refuses by itself after 60 s,
// A is told and keeps pushing.
void tst_ClientStreamHandover::unansweredRequestIsRefusedAfterAMinute()
{
    QVERIFY2(askForHandOver(m_a, QStringLiteral("a")), qPrintable(report()));
    QElapsedTimer asked;
    asked.start();
    QVERIFY2(!cardAccept(m_b, QStringLiteral("b-card-unanswered")).isEmpty(), qPrintable(report()));
    QVERIFY(m_b.screens.waitFor(
        m_b.stream, QStringLiteral("b-card-gone"),
        [&](const QImage &image) { return areaOf(image, cardButtons(m_b), Primary, 6).width() < 30; },
        80000));
    QVERIFY2(asked.elapsed() > 55000, qPrintable(QString::number(asked.elapsed())));
    QTRY_COMPARE_WITH_TIMEOUT(m_a.screens.logs().count(QStringLiteral("hand-over rejected from")), 2, 10000);
    QVERIFY(streamIsH264());
    QVERIFY(near(pullFrame(QStringLiteral("pulled-after-timeout")).pixel(100, 270), Qt::white, 16));
}

// B accepts: A says so and stops, B pushes, and the students' stream, still
// H.264 and AAC, shows B's page.
void tst_ClientStreamHandover::acceptanceMovesThePushToTheSecond()
{
    QVERIFY2(askForHandOver(m_a, QStringLiteral("a")), qPrintable(report()));
    const QRect accept = cardAccept(m_b, QStringLiteral("b-card-2"));
    QVERIFY2(!accept.isEmpty(), qPrintable(report()));
    QVERIFY2(answerCard(m_b, accept.center(), QStringLiteral("b-accepted")), qPrintable(report()));
    QVERIFY2(alertShown(m_a, Success), qPrintable(report()));
    QTRY_VERIFY_WITH_TIMEOUT(m_a.screens.logs().contains(QStringLiteral("room_status_down")), 10000);
    QVERIFY2(
        eventually([&] { return near(pullFrame(QStringLiteral("pulled-b")).pixel(100, 270), NoCourseware); },
                   60000),
        qPrintable(report()));
    QVERIFY(streamIsH264());
    QVERIFY(m_a.screens.logs().contains(QStringLiteral("set activePush: false")));
    // B holds the class now: its footer shows the in-class face ("休息" and
    // "下课"), A's the waiting one.
    QTRY_VERIFY_WITH_TIMEOUT(inClassFace(m_b, QStringLiteral("b-live")), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!inClassFace(m_a, QStringLiteral("a-after")), 20000);
}

// A, no longer pushing, watches B's class as the students receive it, and
// goes back to its own page.
void tst_ClientStreamHandover::sitterModeShowsThePulledClass()
{
    const QPoint page(100, 300);
    QRect link = sitterLink(QStringLiteral("a-band"));
    QVERIFY2(!link.isEmpty(), qPrintable(report()));
    QVERIFY(HxScreensFixture::click(m_a.stream, link.center().x(), link.center().y()));
    raise(m_a);
    QImage seen;
    QVERIFY2(m_a.screens.waitFor(
                 m_a.stream, QStringLiteral("a-sitter"),
                 [&](const QImage &image) { return near(image.pixel(page), NoCourseware, 14); }, 30000,
                 &seen),
             qPrintable(QColor(seen.pixel(page)).name()));
    link = sitterLink(QStringLiteral("a-band-sitter"));
    QVERIFY(!link.isEmpty());
    QVERIFY(HxScreensFixture::click(m_a.stream, link.center().x(), link.center().y()));
    raise(m_a);
    QVERIFY(m_a.screens.waitForColour(m_a.stream, QStringLiteral("a-own-page"), page, Qt::white, 10000));
}

// B, pushing now, plays a file of its own into the lesson from each of the
// two player apps: with the microphone muted, the MP3's tone is what the
// students hear, then the MP4's sound, and its solid green should stand in
// the picture.
void tst_ClientStreamHandover::miniAppsPlayIntoTheLesson()
{
    const QString mp3 = makeMedia(QStringLiteral("tone.mp3"),
                                  {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=60",
                                   "-c:a", "libmp3lame", "-b:a", "128k"});
    // A film as users have them, with sound: the media library's player
    // opens no MP4 without an audio track.
    const QString mp4
        = makeMedia(QStringLiteral("green.mp4"),
                    {"-f", "lavfi", "-i", "color=c=0x00ff00:size=640x360:rate=15:d=60", "-f", "lavfi", "-i",
                     "sine=frequency=660:sample_rate=44100:duration=60", "-c:v", "libx264", "-pix_fmt",
                     "yuv420p", "-c:a", "aac", "-shortest", "-movflags", "+faststart"});
    QVERIFY(!mp3.isEmpty() && !mp4.isEmpty());
    const int height = HxScreensFixture::windowSize(m_b.stream).height();

    raise(m_b);
    QVERIFY(HxScreensFixture::click(m_b.stream, 157, height - 69)); // the microphone: muted
    QVERIFY(eventually([&] { return pulledLevel() < -60; }, 30000));
    raise(m_b);
    QVERIFY(HxScreensFixture::click(m_b.stream, 660, height - 29)); // "音频"
    QVERIFY2(chooseFile(QStringLiteral("选择音频文件"), mp3, QStringLiteral("b-audio-dialog")),
             qPrintable(report()));
    QVERIFY2(eventually([&] { return pulledLevel() > -30; }, 30000), qPrintable(report()));

    raise(m_b);
    QVERIFY(HxScreensFixture::click(m_b.stream, 722, height - 29)); // "视频"
    QVERIFY2(chooseFile(QStringLiteral("选择视频文件"), mp4, QStringLiteral("b-video-dialog")),
             qPrintable(report()));
    qInfo() << "video chosen" << QTime::currentTime();
    const auto green = [this] {
        const QImage frame = pullFrame(QStringLiteral("pulled-video"));
        qInfo() << "pulled" << frame.size() << QTime::currentTime();
        int count = 0;
        for (int y = 0; y < frame.height(); y += 4)
            for (int x = 0; x < frame.width(); x += 4)
                if (near(frame.pixel(x, y), QColor(0, 255, 0), 40))
                    ++count;
        return count > 100;
    };
    QTRY_VERIFY_WITH_TIMEOUT(
        m_b.screens.logs().contains(QStringLiteral("VideoPlayerAdaptor set status: HxMediaPlayer::Playing")),
        10000);
    QVERIFY2(eventually([this] { return pulledLevel() > -30; }, 30000), qPrintable(report()));
    raise(m_b);
    shot(m_b, QStringLiteral("b-video"));
    QVERIFY(eventually([&] { return green(); }, 15000));
}

// A desktop share started on B (the share tool's "Start" hands the live core
// the shared window, here A's) switches the push to "超清", 1280 x 720;
// "Stop" (-2) brings back the earlier "标清", 960 x 540.
void tst_ClientStreamHandover::desktopShareSelectsSuperAndRestores()
{
    QCOMPARE(streamSize(), QSize(960, 540));
    QRemoteObjectDynamicReplica *kernel = kernelOf(m_b);
    QVERIFY2(kernel, qPrintable(QString::number(m_node.lastError())));
    QVERIFY(kernel->setProperty("desktopShareHwnd", m_a.stream.toInt()));
    QVERIFY2(eventually([this] { return streamSize() == QSize(1280, 720); }, 90000), qPrintable(report()));
    QVERIFY(kernel->setProperty("desktopShareHwnd", -2));
    QVERIFY2(eventually([this] { return streamSize() == QSize(960, 540); }, 90000), qPrintable(report()));
}

// B hands the class back while the microphone is gone: A accepts, B stops,
// and A, with no microphone, asks about it instead of pushing; nginx-rtmp
// relays nothing.
void tst_ClientStreamHandover::handBackWithoutMicrophoneAsksInstead()
{
    QVERIFY(HxScreensFixture::unplugMicrophone());
    // Both clients ask about the microphone at once; both questions are put
    // away ("取消").
    const QString title = QStringLiteral("无法检测到你的麦克风，");
    const auto questions = [&title] {
        QString ids;
        HxScreensFixture::xdotool({"search", "--onlyvisible", "--name", QLatin1Char('^') + title + '$'},
                                  &ids);
        return ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    QVERIFY(eventually([&] { return questions().size() == 2; }, 20000));
    for (const QString &question : questions()) {
        HxScreensFixture::xdotool({"windowraise", question});
        QVERIFY(HxScreensFixture::click(question, 348, 158));
    }
    QVERIFY(eventually([&] { return questions().isEmpty(); }, 10000));
    const int starts = m_a.screens.logs().count(QStringLiteral("set activePush: true"));

    QVERIFY2(askForHandOver(m_b, QStringLiteral("b")), qPrintable(report()));
    const QRect accept = cardAccept(m_a, QStringLiteral("a-card"));
    QVERIFY2(!accept.isEmpty(), qPrintable(report()));
    QVERIFY2(answerCard(m_a, accept.center(), QStringLiteral("a-accepted")), qPrintable(report()));
    QTRY_VERIFY_WITH_TIMEOUT(m_a.screens.logs().contains(QStringLiteral("hand-over finished from")), 10000);
    // A's question, the only one.
    QVERIFY2(eventually([&] { return questions().size() == 1; }, 15000), qPrintable(report()));
    QVERIFY2(eventually([this] { return streamSize().isEmpty(); }, 30000), qPrintable(report()));
    QCOMPARE(m_a.screens.logs().count(QStringLiteral("set activePush: true")), starts);
}

QTEST_MAIN(tst_ClientStreamHandover)
#include "tst_client_stream_handover.moc"
