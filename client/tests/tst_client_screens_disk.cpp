// The staged MivonLiveTV started with credentials, against the local
// classroom stack under Xvfb: the room's files in the cloud-disk view and
// window, and the ready window's answers to the shared state that the test
// writes through the program's own node.
#include <hxscreensfixture.h>

#include <hxnodechannel.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRemoteObjectDynamicReplica>
#include <QRemoteObjectNode>
#include <QUuid>

using namespace mvtest;

class tst_ClientScreensDisk : public QObject, public HxScreensFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void startCredentialsSignInWithoutAClick();
    void viewListsTheRoomFilesByEnding();
    void uploadsGoThroughTheFileDialog();
    void sharingMarksTheRow();
    void windowCountsAndOpensTheDocument();
    void removingAsksInTheRowFirst();
    void renamingGoesThroughTheServer();
    void dateTimePopupWantsFiveMinuteSteps();
    void contactsDeleteLocallyUntilGivenUp();
    void enterOpensTheStreamWindow();
    void roomDisabledOnTheServerDisablesEnter();

private:
    bool hover(int x, int y) const;
    QRemoteObjectDynamicReplica *replica(const QString &type);
    static bool isViewable(const QString &window);

    QString m_ready;
    QRemoteObjectNode m_node;
    bool m_connected = false;
    QMap<QString, QRemoteObjectDynamicReplica *> m_replicas;
};

// Rows of the view: the card starts 24 px right of the side bar, its rows
// 60 px below its top; the status column ends 16 px before the card's edge.
namespace {
constexpr int RowTop = 40 + 82 + 60;
constexpr int RowHeight = 60;
constexpr int IconX = 216 + 24 + 24;
constexpr int StatusX = 1280 - 24 - 16 - 72;

int rowCentre(int row)
{
    return RowTop + row * RowHeight + RowHeight / 2;
}

// Inside the document shape, above the cut-out letters.
QPoint iconPoint(int row)
{
    return QPoint(IconX + 8, RowTop + row * RowHeight + 18 + 5);
}
} // namespace

bool tst_ClientScreensDisk::hover(int x, int y) const
{
    return xdotool({"mousemove", "--window", m_ready, QString::number(x), QString::number(y)});
}

bool tst_ClientScreensDisk::isViewable(const QString &window)
{
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    return info.waitForFinished(10000) && info.readAllStandardOutput().contains("Map State: IsViewable");
}

QRemoteObjectDynamicReplica *tst_ClientScreensDisk::replica(const QString &type)
{
    if (!m_replicas.contains(type)) {
        if (!m_connected) {
            // The ready process was started with the core's node URL.
            const QList<qint64> ready = routeProcesses(m_guardian, QStringLiteral("/readyUi"));
            const QStringList arguments = ready.isEmpty() ? QStringList() : commandLine(ready.first());
            const int at = arguments.indexOf(QStringLiteral("--host-url"));
            const QString run = ready.isEmpty()
                ? QString()
                : environment(ready.first()).value(QStringLiteral("HX_SCHEDULER_RUN"));
            m_connected = at >= 0 && at + 1 < arguments.size()
                && HxNodeChannel::connect(&m_node, QUrl(arguments.at(at + 1)), 2000, run);
            if (!m_connected) {
                qWarning() << "no node in" << ready << arguments;
                return nullptr;
            }
        }
        QRemoteObjectDynamicReplica *acquired = m_node.acquireDynamic(type);
        acquired->setParent(this);
        if (!acquired->waitForSource(10000)) {
            qWarning() << "no source of type" << type << m_node.lastError();
            return nullptr;
        }
        m_replicas.insert(type, acquired);
    }
    return m_replicas.value(type);
}

void tst_ClientScreensDisk::initTestCase()
{
    QVERIFY(startStack(QStringLiteral("tst_client_screens_disk")));
    QVERIFY(hxtest::writeFile(m_data.filePath(QStringLiteral("LESSON.PDF")),
                              QByteArrayLiteral("%PDF-1.4\n% a lesson of our own\n%%EOF\n")));
    QVERIFY(hxtest::writeFile(m_data.filePath(QStringLiteral("empty.pdf")), QByteArray()));
    QVERIFY(startProgram({QStringLiteral("--username"), m_settings.value("HX_DEMO_TEACHER"),
                          QStringLiteral("--password"), m_settings.value("HX_DEMO_PASSCODE")}));
}

void tst_ClientScreensDisk::cleanupTestCase()
{
    qDeleteAll(m_replicas);
    m_replicas.clear();
    m_core.stop();
    m_stack.stop();
}

// Credentials on the command line sign in at once: the ready window comes
// up without anything typed or clicked.
void tst_ClientScreensDisk::startCredentialsSignInWithoutAClick()
{
    m_ready = findWindow(QStringLiteral("米文直播 - 备课室"));
    QVERIFY2(!m_ready.isEmpty(), qPrintable(logs()));
    QTRY_VERIFY_WITH_TIMEOUT(routeProcesses(m_guardian, QStringLiteral("/loginUi")).isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(logs().contains(QStringLiteral("request room info succeeded")), 10000);
}

// The stack's demo document is a PDF: its icon in the PDF colour, "Ready"
// once it is prepared, and a hovered row in its light colour.
void tst_ClientScreensDisk::viewListsTheRoomFilesByEnding()
{
    QTRY_VERIFY(click(m_ready, 76, 348)
                && QColor(grab(m_ready, QStringLiteral("disk")).pixel(2, 348)) == QColor("#ff5722"));
    QVERIFY(hover(900, 650));
    QVERIFY(waitForColour(m_ready, QStringLiteral("disk-demo"), iconPoint(0), QColor("#ea575c"), 10000));
    // The empty picture is gone while a file is listed.
    QImage shot = grab(m_ready, QStringLiteral("disk-demo"));
    QVERIFY(!hasColour(shot, QRect(600, 400, 200, 60), QColor("#ff895f")));

    QVERIFY(hover(700, rowCentre(0)));
    QVERIFY(waitForColour(m_ready, QStringLiteral("disk-hovered"), QPoint(700, rowCentre(0) - 20),
                          QColor("#fff7f5")));
    // A Completed file shows its three actions under the pointer.
    QVERIFY(waitFor(m_ready, QStringLiteral("disk-actions"), [](const QImage &image) {
        return hasColour(image, QRect(StatusX + 48, rowCentre(0) - 10, 24, 20), QColor("#737885"));
    }));
}

// Qt's own file dialog under Xvfb: a PDF named in capitals gets the PDF
// icon; the same file again and an empty file are refused with a notice.
void tst_ClientScreensDisk::uploadsGoThroughTheFileDialog()
{
    const auto upload = [&](const QString &name) {
        if (!click(m_ready, 1204, 81))
            return false;
        const QString dialog = findWindow(QStringLiteral("上传课件"));
        return !dialog.isEmpty() && xdotool({"windowfocus", "--sync", dialog}) && type(m_data.filePath(name))
            && xdotool({"key", "Return"});
    };
    QVERIFY(upload(QStringLiteral("LESSON.PDF")));
    QVERIFY2(waitForColour(m_ready, QStringLiteral("disk-uploaded"), iconPoint(1), QColor("#ea575c"), 20000),
             qPrintable(logs()));
    // Uploaded and converted by the stack's service: "Ready" in the status
    // column, no spinner left.
    QVERIFY(hover(900, 650));
    QVERIFY2(waitFor(
                 m_ready, QStringLiteral("disk-converted"),
                 [](const QImage &image) {
                     return hasColour(image, QRect(StatusX, rowCentre(1) - 10, 40, 20), QColor("#484d5c"))
                         && !hasColour(image, QRect(StatusX, rowCentre(1) - 12, 24, 24), QColor("#cccccc"));
                 },
                 60000),
             qPrintable(logs()));

    QVERIFY(upload(QStringLiteral("LESSON.PDF")));
    QString notice = findWindow(QStringLiteral("文件“LESSON.PDF”已存在"));
    QVERIFY(!notice.isEmpty());
    QVERIFY(click(notice, 348, 158));
    QVERIFY(upload(QStringLiteral("empty.pdf")));
    notice = findWindow(QStringLiteral("您上传的是空文件"));
    QVERIFY(!notice.isEmpty());
    QVERIFY(click(notice, 348, 158));
    // Neither made a row.
    QVERIFY(hover(900, 650));
    QVERIFY(waitForColour(m_ready, QStringLiteral("disk-two-rows"), QPoint(700, rowCentre(2)),
                          QColor("#ffffff")));
}

// The share button flips the file's private flag on the server; the row
// of a file shared with the class carries the marker, and sharing again
// withdraws it.
void tst_ClientScreensDisk::sharingMarksTheRow()
{
    const QPoint marker(240 + 2, RowTop + 2);
    QVERIFY(QColor(grab(m_ready, QStringLiteral("disk-private")).pixel(marker)) != QColor("#ff5722"));
    QVERIFY(hover(700, rowCentre(0)));
    QTest::qWait(300); // the actions fade in
    QVERIFY(click(m_ready, StatusX + 12, rowCentre(0)));
    QVERIFY2(waitForColour(m_ready, QStringLiteral("disk-shared"), marker, QColor("#ff5722"), 10000),
             qPrintable(logs()));
    QVERIFY(click(m_ready, StatusX + 12, rowCentre(0)));
    QVERIFY(waitFor(
        m_ready, QStringLiteral("disk-private-again"),
        [&](const QImage &image) { return QColor(image.pixel(marker)) != QColor("#ff5722"); }, 10000));
}

// The lesson's face: 1040 x 600, "共 2 个文件", each prepared document
// "打开" in its colour; choosing one hides the window for the live view.
void tst_ClientScreensDisk::windowCountsAndOpensTheDocument()
{
    QRemoteObjectDynamicReplica *liveConfig = replica(QStringLiteral("HxLiveConfig"));
    QVERIFY(liveConfig);
    QVERIFY(QMetaObject::invokeMethod(liveConfig, "callCloudDiskWindow"));
    // A search that waits (--sync) can miss a window that maps while it
    // runs: look again until it is there.
    QString window;
    QTRY_VERIFY_WITH_TIMEOUT(
        xdotool({"search", "--onlyvisible", "--name", "^课件$"}, &window) && !window.isEmpty(), 20000);
    QVERIFY(xdotool({"mousemove", "--window", window, "500", "580"}));
    QImage shot;
    const QRect status(1040 - 24 - 16 - 72, 40 + 64 + 60, 72, 120);
    QVERIFY(waitFor(
        window, QStringLiteral("window"),
        [&](const QImage &image) {
            return image.size() == QSize(1040, 600) && hasColour(image, status, QColor("#ff895f"));
        },
        20000, &shot));
    QCOMPARE(shot.size(), QSize(1040, 600));
    // The count line in its own colour, left above the card.
    QVERIFY(hasColour(shot, QRect(24, 40 + 14, 100, 20), QColor("#484d5c")));
    const QImage count = shot.copy(QRect(24, 40 + 12, 120, 24));

    QVERIFY(click(window, status.x() + 14, 40 + 64 + 60 + 30));
    QTRY_VERIFY_WITH_TIMEOUT(!isViewable(window), 10000);
    QVERIFY(!count.isNull());
    count.save(m_artefacts + QStringLiteral("/window-count.png"));
}

// Remove slides a red "Comfirm" in from the row's right edge; leaving the
// row withdraws it, and clicking it deletes the file on the server. With
// every file gone the empty picture shows.
void tst_ClientScreensDisk::removingAsksInTheRowFirst()
{
    const QPoint confirmPoint(1280 - 24 - 6, rowCentre(1));
    for (int round = 0; round < 2; ++round) {
        QVERIFY(hover(700, rowCentre(1)));
        QTest::qWait(300);
        QVERIFY(click(m_ready, StatusX + 60, rowCentre(1)));
        QVERIFY(waitForColour(m_ready, QStringLiteral("disk-confirm"), confirmPoint, QColor("#df3c39")));
        if (round == 0) {
            QVERIFY(hover(700, 650));
            QVERIFY(waitFor(m_ready, QStringLiteral("disk-withdrawn"), [&](const QImage &image) {
                return QColor(image.pixel(confirmPoint)) != QColor("#df3c39");
            }));
        }
    }
    QVERIFY(click(m_ready, confirmPoint.x() - 30, confirmPoint.y()));
    QVERIFY2(waitForColour(m_ready, QStringLiteral("disk-removed"), QPoint(700, rowCentre(1)),
                           QColor("#ffffff"), 10000),
             qPrintable(logs()));
    QCOMPARE(QColor(grab(m_ready, QStringLiteral("disk-removed")).pixel(iconPoint(0))), QColor("#ea575c"));

    QVERIFY(hover(700, rowCentre(0)));
    QTest::qWait(300);
    QVERIFY(click(m_ready, StatusX + 60, rowCentre(0)));
    QVERIFY(waitForColour(m_ready, QStringLiteral("disk-confirm-last"),
                          QPoint(confirmPoint.x(), rowCentre(0)), QColor("#df3c39")));
    QVERIFY(click(m_ready, confirmPoint.x() - 30, rowCentre(0)));
    QVERIFY(hover(700, 650));
    QVERIFY(waitFor(
        m_ready, QStringLiteral("disk-empty"),
        [](const QImage &image) { return hasColour(image, QRect(600, 300, 200, 200), QColor("#ff895f")); },
        10000));
}

// Clicking the teacher's picture opens the name dialog with the current
// name; Return saves it through the web API and the side bar shows it.
void tst_ClientScreensDisk::renamingGoesThroughTheServer()
{
    const QRect nickname(24, 160, 168, 30);
    QVERIFY(hover(900, 650));
    const QImage before = grab(m_ready, QStringLiteral("rename-before")).copy(nickname);
    QVERIFY(click(m_ready, 108, 108));
    QString dialog;
    QTRY_VERIFY_WITH_TIMEOUT(
        xdotool({"search", "--onlyvisible", "--name", "^个人信息$"}, &dialog) && !dialog.isEmpty(), 20000);
    QVERIFY(xdotool({"windowfocus", "--sync", dialog}));
    QVERIFY(xdotool({"key", "ctrl+a"}));
    QVERIFY(type(QStringLiteral("Teacher Li")));
    QVERIFY(xdotool({"key", "Return"}));
    QTRY_VERIFY_WITH_TIMEOUT(logs().contains(QStringLiteral("modifyUserName  200")), 10000);
    QVERIFY(waitFor(m_ready, QStringLiteral("rename-after"),
                    [&](const QImage &image) { return image.copy(nickname) != before; }));
}

// The room's start in the date-time popup: a minute that is not a
// multiple of 5 is refused with the red note under the ok button.
void tst_ClientScreensDisk::dateTimePopupWantsFiveMinuteSteps()
{
    QTRY_VERIFY(click(m_ready, 76, 300)
                && QColor(grab(m_ready, QStringLiteral("room")).pixel(2, 300)) == QColor("#ff5722"));
    QVERIFY(hover(900, 650));
    QVERIFY(waitForColour(m_ready, QStringLiteral("room"), QPoint(1204, 80), QColor("#ff5722")));
    QVERIFY(click(m_ready, 1204, 80));
    QVERIFY(waitForColour(m_ready, QStringLiteral("room-edit"), QPoint(1040, 64), QColor("#ffffff")));
    const QRect start(368, 278, 140, 30);
    const QImage before = grab(m_ready, QStringLiteral("room-edit")).copy(start);
    const QRect note(440, 604, 90, 20);
    const QColor red("#df3c39");
    QVERIFY(click(m_ready, 447, 293));
    // The popup under the field: the calendar's selected day in its colour.
    QVERIFY(waitFor(m_ready, QStringLiteral("datetime-popup"), [](const QImage &image) {
        return hasColour(image, QRect(370, 320, 230, 220), QColor("#ff5722"));
    }));
    QVERIFY(!hasColour(grab(m_ready, QStringLiteral("datetime-popup")), note, red));
    QVERIFY(click(m_ready, 445, 574));
    QVERIFY(xdotool({"key", "ctrl+a"}));
    // The popup starts near the present minute: a minute far from it, so
    // that the chosen start differs from the one shown before.
    QVERIFY(type(QTime::currentTime().minute() < 30 ? QStringLiteral("37") : QStringLiteral("07")));
    QVERIFY(click(m_ready, 405, 614));
    QVERIFY(waitFor(m_ready, QStringLiteral("datetime-refused"),
                    [&](const QImage &image) { return hasColour(image, note, red); }));
    // The up arrow snaps 37 down to 35 (07 to 05), which hides the note; ok
    // takes it.
    QVERIFY(click(m_ready, 468, 568));
    QVERIFY(waitFor(m_ready, QStringLiteral("datetime-snapped"),
                    [&](const QImage &image) { return !hasColour(image, note, red); }));
    QVERIFY(click(m_ready, 405, 614));
    QVERIFY(waitFor(m_ready, QStringLiteral("datetime-chosen"), [&](const QImage &image) {
        return !hasColour(image, QRect(370, 320, 230, 220), QColor("#ff5722")) && image.copy(start) != before;
    }));
}

// In edit mode a contact's "删除" slides in the red confirmation; taking
// it drops the row from the list. Giving the edits up brings it back.
void tst_ClientScreensDisk::contactsDeleteLocallyUntilGivenUp()
{
    const QRect firstContact(264, 686, 700, 26);
    QVERIFY(hover(900, 650));
    const QImage before = grab(m_ready, QStringLiteral("contacts")).copy(firstContact);
    QVERIFY(click(m_ready, 1004, 699));
    QVERIFY(waitForColour(m_ready, QStringLiteral("contacts-confirm"), QPoint(1040, 690), QColor("#df3c39")));
    QVERIFY(click(m_ready, 1040, 699));
    QVERIFY(waitFor(m_ready, QStringLiteral("contacts-deleted"),
                    [&](const QImage &image) { return image.copy(firstContact) != before; }));

    QVERIFY(click(m_ready, 1084, 80));
    const QString question = findWindow(QStringLiteral("确定要放弃已修改的内容吗？"));
    QVERIFY(!question.isEmpty());
    QVERIFY(click(question, 348, 158));
    QVERIFY(waitForColour(m_ready, QStringLiteral("contacts-given-up"), QPoint(1040, 64), QColor("#f5f6fa")));
    // Out of edit mode the cards are shorter: the first contact moves up.
    QVERIFY(hover(900, 650));
    QVERIFY(waitFor(m_ready, QStringLiteral("contacts-restored"), [&](const QImage &image) {
        return image.copy(firstContact.translated(0, -116)) == before;
    }));
}

// "进入房间" goes through the live configuration's request to the stream
// window, a second 1280 x 720 window of the ready process.
void tst_ClientScreensDisk::enterOpensTheStreamWindow()
{
    QVERIFY(click(m_ready, 108, 220));
    // The stream window carries the room's name.
    const QString stream = findWindow(QStringLiteral("Demo lesson"));
    QVERIFY2(!stream.isEmpty(), qPrintable(logs()));
    QString pid;
    QVERIFY(xdotool({"getwindowpid", stream}, &pid));
    QCOMPARE(routeOf(pid.toLongLong()), QStringLiteral("/readyUi"));
    // Its content comes after the window: the live view's page covers the white.
    QVERIFY(waitFor(
        stream, QStringLiteral("stream"),
        [](const QImage &image) {
            return image.size() == QSize(1280, 720) && QColor(image.pixel(400, 360)) != QColor("#ffffff");
        },
        30000));
    // Without a sound server here the window first asks about the
    // microphone, behind its input shield: cancel the question.
    if (waitForColour(stream, QStringLiteral("stream-question"), QPoint(640, 470), QColor("#ffffff"), 5000)) {
        QVERIFY(click(stream, 665, 457));
        QVERIFY(waitFor(
            stream, QStringLiteral("stream-answered"),
            [](const QImage &image) { return QColor(image.pixel(640, 470)) != QColor("#ffffff"); }, 10000));
    }
    // Closing the stream window only hides it.
    QVERIFY(click(stream, 1260, 20));
    QTRY_VERIFY_WITH_TIMEOUT(!isViewable(stream), 10000);
}

// Another teacher of the room marks it invalid on the server (status 4):
// the room's MQTT message turns the enter button into "房间已失效",
// disabled, and the picture into the disabled one.
void tst_ClientScreensDisk::roomDisabledOnTheServerDisablesEnter()
{
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    const QUrl base(m_settings.value("HX_WEB_BASE_URL"));
    const auto call = [&](const QByteArray &method, const QString &path, const QJsonObject &body,
                          const QByteArray &token) {
        QNetworkRequest request(base.resolved(QUrl(QStringLiteral("api/v1/") + path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token);
        QNetworkReply *reply = network.sendCustomRequest(request, method, QJsonDocument(body).toJson());
        QSignalSpy finished(reply, &QNetworkReply::finished);
        finished.wait(10000);
        reply->deleteLater();
        return QJsonDocument::fromJson(reply->readAll()).object();
    };
    const QByteArray token = call("POST", QStringLiteral("users"),
                                  {{"nickname", m_settings.value("HX_DEMO_TEACHER")},
                                   {"password", m_settings.value("HX_DEMO_PASSCODE")},
                                   {"uuid", QUuid::createUuid().toString(QUuid::WithoutBraces)}},
                                  QByteArray())
                                 .value("data")
                                 .toObject()
                                 .value("access_token")
                                 .toString()
                                 .toUtf8();
    QVERIFY(!token.isEmpty());
    // Our sign-in makes the stack restart its broker for the new user: the
    // program reconnects, and a message sent meanwhile is lost. Say it
    // again until the window answers.
    QVERIFY(hover(900, 650));
    const auto disabled = [](const QImage &image) {
        // The enter button fades to its disabled colour; the picture greys.
        return QColor(image.pixel(30, 205)) != QColor("#ff5722")
            && !hasColour(image, QRect(64, 64, 88, 88), QColor("#ff895f"));
    };
    bool answered = false;
    for (int attempt = 0; attempt < 10 && !answered; ++attempt) {
        QCOMPARE(
            call("PUT", QStringLiteral("room_status_down"), {{"status", 4}}, token).value("code").toInt(),
            200);
        answered = waitFor(m_ready, QStringLiteral("room-disabled"), disabled, 2000);
    }
    QVERIFY2(answered, qPrintable(logs().right(3000)));
    // Disabled: a click on it opens nothing.
    QVERIFY(click(m_ready, 108, 220));
    QTest::qWait(500);
    QString visible;
    xdotool({"search", "--onlyvisible", "--name", "^米文直播$"}, &visible);
    QVERIFY(visible.isEmpty());
}

QTEST_MAIN(tst_ClientScreensDisk)
#include "tst_client_screens_disk.moc"
