/*
 * Loads the chat room window afresh for each test and drives it from both ends: clicks on the
 * visible items on one side, kernel properties and invoked slots or signals on the other. The
 * results are read back from item properties, from the messages the MQTT peer received and from
 * the requests the web peer logged. One fixture and one teacher host are started once in
 * initTestCase() and shared, while init() and cleanup() load and drop the view around each test.
 * What crosses a connection or settles over time is waited for with the QTRY macros; what must
 * hold as soon as a call returns is compared directly.
 */
#include "chatqmlfixture.h"
#include <hxteacherhost.h>
#include <hxtestlogcapture.h>

#include <QAbstractItemModel>
#include <QQmlComponent>
#include <QTranslator>

// The chat room window offscreen, as the client hosts it: the module's
// kernel against the broker and the web API, and the client core's live
// configuration source on a local node behind "HxQuick.Teacher".
class tst_ChatRoomWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { QVERIFY(f.load("HxChatRoom.qml")); }
    void cleanup() { f.view.reset(); }

    void createdByItsTypeName();
    void startQueriesInOrder();
    void tabsSwitchTheBoards();
    void stripRows_data();
    void stripRows();
    void callRowTimeline();
    void raisedHandClickDuringCallSendsOverFirst();
    void raisedHandsMoreButton();
    void handOrderFollowsLoweringAndRaising();
    void emptyActivePusherHangsUp();
    void mediaBridge();
    void microphoneExchangeGoesOut();
    void questionBadge();
    void boardBadgesWhileHidden();
    void switchButtonSwaps();
    void readsTheCatalogue();

private:
    QObject *students() const { return f.kernelPart("studentListViewHandler"); }
    QObject *callInterface() const { return f.kernelPart("callMessageInterface"); }
    // Reads a property of the window's root item. A misspelt name gives an invalid QVariant, which
    // toInt() turns into 0, the same value as the first tab's index.
    QVariant window(const char *name) const { return f.board()->property(name); }
    void addStudents(int handsUp, int total = 4);
    void answerHandsUp(int isHandsup);
    bool visible(const QString &name) const;
    // Looks a raised-hand cell up by its student, because the number in its object name follows
    // the hand order and not the student. Only raisedHand_0 to raisedHand_9 are tried; nullptr
    // means that none of them shows that name.
    QQuickItem *cellOf(const QString &userName) const
    {
        for (int i = 0; i < 10; ++i) {
            QQuickItem *cell = f.find(QStringLiteral("raisedHand_%1").arg(i));
            if (cell && cell->property("userName").toString() == userName)
                return cell;
        }
        return nullptr;
    }
    // Waits until the strip has reached its height for this many 30-unit rows. The count includes
    // the one row that is there without any call, tip or hand, so one raised row means settle(2),
    // a height of 60. Tests call it before clicking in the strip, so that the click does not land
    // on a moving item.
    void settle(int rows) { QTRY_COMPARE(f.find("connectMicStrip")->height(), 30.0 * rows); }
    QStringList callPaths() const;
    void setHand(const QString &userID, int status);
    static QString namesIn(QAbstractItemModel *proxy);
    void addRows(const char *handler, int first, int count);
    // Gives an empty string when the badge has no text item, so comparing with QString() is how
    // the tests ask for an absent badge.
    QString badge(const QString &name) const
    {
        QQuickItem *text = f.find("badgeText", f.find(name));
        return text ? text->property("text").toString() : QString();
    }

    ChatQmlFixture f;
    HxTeacherHost m_teacher;
};

void tst_ChatRoomWindow::initTestCase()
{
    QVERIFY(qEnvironmentVariableIsSet("HX_STAGE_DIR"));
    QVERIFY(m_teacher.start());
    HxTeacherHost::registerTypes();
    // The replica gets its content asynchronously from the teacher host, so a non-null instance
    // alone is not enough. The instance is tested first because it may still be null while this is
    // being polled, and the fixture starts only once the replica is ready.
    QTRY_VERIFY(HxLiveConfigReplica::instance() && HxLiveConfigReplica::instance()->isInitialized());
    QVERIFY(f.start());
}

// Appends students s1 to s<total>, named "Student 1" and so on, then raises the first handsUp of
// them through the list handler. With addStudents(2), s2 goes up before s1 while s3 and s4 stay
// down. A failing QVERIFY in here leaves only this helper; the calling test runs on, already
// marked as failed.
void tst_ChatRoomWindow::addStudents(int handsUp, int total)
{
    QVariantList records;
    for (int i = 0; i < total; ++i) {
        records.append(QVariantMap {{"userID", QStringLiteral("s%1").arg(i + 1)},
                                    {"userName", QStringLiteral("Student %1").arg(i + 1)},
                                    {"systemType", "android"},
                                    {"messageID", 1}});
    }
    QVERIFY(QMetaObject::invokeMethod(students(), "slotAppendData", Q_ARG(QVariantList, records)));
    // Raised in reverse, so the earliest hand is the last student.
    for (int i = handsUp; i > 0; --i) {
        QVERIFY(QMetaObject::invokeMethod(students(), "slotChangeIsHandsupAtUserID",
                                          Q_ARG(QString, QStringLiteral("s%1").arg(i)), Q_ARG(int, 1)));
        QTest::qWait(5); // distinct hands-up times
    }
}

// Emits the interface's own signal as if the message had just arrived, which spares a trip through
// the broker. The value 1 ends up as a checked handsUpCheckBox and 0 as an unchecked one, as
// stripRows() verifies.
void tst_ChatRoomWindow::answerHandsUp(int isHandsup)
{
    QVERIFY(QMetaObject::invokeMethod(f.kernelPart("handsupMessageInterface"), "signalMessageReceived",
                                      Q_ARG(QVariantMap, (QVariantMap {{"isHandsup", isHandsup}}))));
}

// Effective visibility: an item inside a hidden parent counts as hidden too. A name that is not
// found also gives false, so a negated check passes for a missing item as well as for a hidden
// one.
bool tst_ChatRoomWindow::visible(const QString &name) const
{
    QQuickItem *item = f.find(name);
    return item && item->isVisible();
}

// Lists the call requests held by the peer as "topic path", for example "s2_r1 call/apply",
// keeping their order so that a test can compare the sequence. Other messages are skipped, and so
// is a payload that is not JSON, since its path reads as empty.
QStringList tst_ChatRoomWindow::callPaths() const
{
    QStringList list;
    for (const HxTestMqttMessage &message : f.m_peer.messages()) {
        const QString path = QJsonDocument::fromJson(message.payload).object().value("path").toString();
        if (path.startsWith("call/apply") || path.startsWith("call/over"))
            list.append(message.topic + " " + path);
    }
    return list;
}

void tst_ChatRoomWindow::createdByItsTypeName()
{
    // A new engine is used so that the type has to be found through the staged import path and its
    // module name, not through the file name the fixture loads. The room is declared last and is
    // therefore destroyed before the component and the engine it depends on.
    f.view.reset();
    QQmlEngine engine;
    engine.addImportPath(qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/imports"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.12\nimport HxQuick.ChatRoom 1.0\nItem { HxChatRoom {} }", QUrl());
    QScopedPointer<QObject> room(component.create());
    QVERIFY2(room, qPrintable(component.errorString()));
}

// In the order the window issues them: the web peer may take parallel
// connections in another order, the client's own log of each request not.
void tst_ChatRoomWindow::startQueriesInOrder()
{
    // init() has already loaded the window once, before any log capture existed. The view is
    // dropped and loaded again so that the start requests fall inside the capture.
    f.view.reset();
    HxTestLogCapture log;
    QVERIFY(f.load("HxChatRoom.qml"));
    const QStringList wanted {"/api/v1/users", "/api/v1/questions", "/api/v1/announce", "/api/user/getTime"};
    QStringList seen;
    for (const QString &line : log.matching("Hx.WebService GET ")) {
        // The URL is the last word of the log line, and path() cuts off host and query, so a URL
        // ending in "/api/v1/users?page=2" counts as "/api/v1/users". Only the first request to
        // each wanted path is kept; repeats and other paths do not disturb the order.
        const QString path = QUrl(line.section(' ', -1)).path();
        if (wanted.contains(path) && !seen.contains(path))
            seen.append(path);
    }
    QCOMPARE(seen, wanted);
}

void tst_ChatRoomWindow::tabsSwitchTheBoards()
{
    // The position in this list is the tab index the board belongs to, which the inner loop relies
    // on: with tab 2 open, administrationBoard must be visible and the other three hidden.
    const QStringList boards {"discussBoard", "questionBoard", "administrationBoard", "studentBoard"};
    // Tab 0 comes last because the window opens on it; clicked after tab 3, it is a real change.
    for (int tab : {1, 2, 3, 0}) {
        f.click(f.find(QStringLiteral("tab_%1").arg(tab)));
        QCOMPARE(window("currentIndex").toInt(), tab);
        for (int i = 0; i < boards.size(); ++i)
            QCOMPARE(visible(boards.at(i)), i == tab);
        QTRY_COMPARE(f.find(QStringLiteral("tab_%1").arg(tab))->property("color").value<QColor>(),
                     QColor("white"));
    }
    // The loop ended on tab 0, so tab 1 must have gone back from white to the colour of an
    // unselected tab.
    QTRY_COMPARE(f.find("tab_1")->property("color").value<QColor>(), QColor("#484d5c"));
}

void tst_ChatRoomWindow::stripRows_data()
{
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("raised");
    QTest::addColumn<bool>("call");
    QTest::addColumn<bool>("studentTab");
    // The names of the rows expected below the strip's first one, separated by spaces. An
    // unchecked box hides them whatever else is set. Otherwise a call shows its row on either kind
    // of tab, the raised row gives way on the student tab, and the tip appears on that tab when
    // there is no call.
    QTest::addColumn<QString>("rows");
    QTest::newRow("unchecked") << false << true << true << false << "";
    QTest::newRow("no hand, call") << true << false << true << false << "call";
    QTest::newRow("no hand, no call") << true << false << false << true << "tip";
    QTest::newRow("hand, call, student tab") << true << true << true << true << "call";
    QTest::newRow("hand, call, other tab") << true << true << true << false << "call raised";
    QTest::newRow("hand, no call, student tab") << true << true << false << true << "tip";
    QTest::newRow("hand, no call, other tab") << true << true << false << false << "raised";
}

void tst_ChatRoomWindow::stripRows()
{
    QFETCH(bool, checked);
    QFETCH(bool, raised);
    QFETCH(bool, call);
    QFETCH(bool, studentTab);
    QFETCH(QString, rows);
    // A pusher has to be set before the hands-up answer arrives, since an empty activePusher goes
    // with an unchecked box, as emptyActivePusherHangsUp() shows.
    f.kernel()->setProperty("activePusher", "t1");
    addStudents(raised ? 1 : 0);
    answerHandsUp(checked ? 1 : 0);
    if (call)
        f.kernel()->setProperty("callerName", "Student 1");
    if (studentTab)
        f.click(f.find("tab_3"));
    QVERIFY(f.find("handsUpCheckBox")->property("checked").toBool() == checked);
    // Without SkipEmptyParts the empty string would split into one empty entry, and the unchecked
    // case would expect a row too many.
    const QStringList expected = rows.split(' ', Qt::SkipEmptyParts);
    QQuickItem *strip = f.find("connectMicStrip");
    // The rows' own visibility, and the strip as high as the rows it counts.
    if (checked) {
        QCOMPARE(visible("callRow"), expected.contains("call"));
        QCOMPARE(visible("tipRow"), expected.contains("tip"));
        QCOMPARE(visible("raisedRow"), expected.contains("raised"));
    }
    // For "call raised" this is 30 * (1 + 2) = 90, for an unchecked box 30. The height is the only
    // thing checked in the unchecked case.
    QTRY_COMPARE(strip->height(), 30.0 * (1 + expected.size()));
}

void tst_ChatRoomWindow::callRowTimeline()
{
    // Follows the row through a whole call by setting callStatus on the kernel: the plain status
    // while connecting, a running counter once connected, the status again after hanging up, and
    // then the row's delayed disappearance.
    QVERIFY(!visible("callRow"));
    f.kernel()->setProperty("callerName", "Student 1");
    QVERIFY(visible("callRow"));
    QQuickItem *text = f.find("callStatusText");
    f.kernel()->setProperty("callStatus", "call_connecting");
    QCOMPARE(text->property("text").toString(), "call_connecting");
    QVERIFY(visible("hangUpButton"));
    f.kernel()->setProperty("callStatus", "call_connected");
    QCOMPARE(text->property("text").toString(), "00:00");
    // The counter moves once a second; the 2.5 second limit leaves room for a slow machine without
    // accepting a counter that stands still.
    QTRY_COMPARE_WITH_TIMEOUT(text->property("text").toString(), "00:01", 2500);
    // A minute on: the counter, not the clock, is what the row shows.
    f.find("callRow")->setProperty("elapseTime", 74);
    // The counter was put to 74, so the next tick makes 75 seconds, shown as one minute and 15
    // seconds.
    QTRY_COMPARE_WITH_TIMEOUT(text->property("text").toString(), "01:15", 2500);
    f.kernel()->setProperty("callStatus", "call_hangup");
    QCOMPARE(text->property("text").toString(), "call_hangup");
    QCOMPARE(f.find("callRow")->property("elapseTime").toInt(), 0);
    QVERIFY(!visible("hangUpButton"));
    QVERIFY(visible("callRow"));
    // Brackets the delay before the row goes: it must still be there 1.5 seconds after the hang-up
    // and be gone within about another 1.5 seconds.
    QTest::qWait(1500);
    QVERIFY(visible("callRow"));
    QTRY_VERIFY_WITH_TIMEOUT(!visible("callRow"), 1500);
    // The name is still set, so the row went because of the ended call and not because its caller
    // was cleared. That is also why a new status alone brings it back below.
    QCOMPARE(f.kernel()->property("callerName").toString(), "Student 1");
    f.kernel()->setProperty("callStatus", "call_refuse");
    QVERIFY(visible("callRow"));
    QCOMPARE(text->property("text").toString(), "call_refuse");
}

void tst_ChatRoomWindow::raisedHandClickDuringCallSendsOverFirst()
{
    f.kernel()->setProperty("activePusher", "t1");
    addStudents(2);
    answerHandsUp(1);
    // The earliest hand first: student 2 went up before student 1.
    QTRY_VERIFY(f.find("raisedHand_1"));
    QCOMPARE(f.find("raisedHand_0")->property("userName").toString(), "Student 2");
    QCOMPARE(f.find("raisedHand_1")->property("userName").toString(), "Student 1");
    settle(2);
    // Empties the peer's record so that callPaths() shows only what the next click sends.
    f.m_peer.clearMessages();
    f.click(cellOf("Student 2"));
    QCOMPARE(f.kernel()->property("callerID").toString(), "s2");
    QCOMPARE(f.kernel()->property("callStatus").toString(), "call_connecting");
    // The topic starts with the ID of the student called, so this checks the addressee as well as
    // the request.
    QTRY_COMPARE(callPaths(), QStringList {"s2_r1 call/apply"});
    f.kernel()->setProperty("callStatus", "call_connected");
    f.m_peer.clearMessages();
    // First row, call row and raised row make three. The new row shifts the cells, so the second
    // student's cell is looked up only after the strip has settled.
    settle(3); // the call row came in above
    QQuickItem *other = cellOf("Student 1");
    QVERIFY(other);
    f.click(other);
    QCOMPARE(f.kernel()->property("callerID").toString(), "s1");
    // The first student must be told that the call is over before the second one is asked; the
    // list comparison fails if the two messages swap places.
    QTRY_COMPARE(callPaths(), (QStringList {"s2_r1 call/over", "s1_r1 call/apply"}));
}

void tst_ChatRoomWindow::raisedHandsMoreButton()
{
    f.kernel()->setProperty("activePusher", "t1");
    answerHandsUp(1);
    addStudents(3);
    QTRY_VERIFY(visible("raisedRow"));
    // Three raised hands do without the button; the fourth, s4 below, is what makes it appear.
    QVERIFY(!visible("moreButton"));
    QVERIFY(QMetaObject::invokeMethod(students(), "slotChangeIsHandsupAtUserID", Q_ARG(QString, "s4"),
                                      Q_ARG(int, 1)));
    QTRY_VERIFY(visible("moreButton"));
    settle(2);
    // The button leads to the student tab, where the raised row gives way to the tip, the same
    // rule as "hand, no call, student tab" in stripRows_data().
    f.click(f.find("moreButton"));
    QCOMPARE(window("currentIndex").toInt(), 3);
    QVERIFY(!visible("raisedRow"));
    QCOMPARE(f.find("tipText")->property("text").toString(),
             "student hands up,please select student to connect");
}

void tst_ChatRoomWindow::setHand(const QString &userID, int status)
{
    QVERIFY(QMetaObject::invokeMethod(students(), "slotChangeIsHandsupAtUserID", Q_ARG(QString, userID),
                                      Q_ARG(int, status)));
    QTest::qWait(5); // distinct hands-up times
}

// Flattens a proxy model into its row order, so that "3 1" stands for Student 3 followed by
// Student 1. The role is found by its name, as its number is the model's own affair. A row that
// yields no object shows as "?", which makes a comparison fail visibly instead of crashing.
QString tst_ChatRoomWindow::namesIn(QAbstractItemModel *proxy)
{
    const int role = proxy->roleNames().key("modelData", -1);
    QStringList names;
    for (int row = 0; row < proxy->rowCount(); ++row) {
        QObject *person = proxy->index(row, 0).data(role).value<QObject *>();
        names.append(person ? person->property("userName").toString().remove("Student ") : QString("?"));
    }
    return names.join(' ');
}

// A lowered hand goes back among the others by name, whatever time it was
// raised at, and a hand raised again queues behind the hands already up.
void tst_ChatRoomWindow::handOrderFollowsLoweringAndRaising()
{
    f.kernel()->setProperty("activePusher", "t1");
    answerHandsUp(1);
    addStudents(0);
    f.click(f.find("tab_3"));
    auto *raised = f.find<QAbstractItemModel>("raisedHands");
    QVERIFY(raised);
    // The student list's proxy is looked for only after its tab has been opened, and waited for,
    // before the pointer is taken.
    QTRY_VERIFY(f.find<QAbstractItemModel>("studentProxy"));
    auto *all = f.find<QAbstractItemModel>("studentProxy");
    // Student 3 goes up first and so leads both lists. The raised list holds only the hands that
    // are up, while the full list puts them ahead of the rest, which stay in name order: "3 1 2
    // 4".
    setHand("s3", 1);
    setHand("s1", 1);
    QTRY_COMPARE(namesIn(raised), "3 1");
    QTRY_COMPARE(namesIn(all), "3 1 2 4");
    setHand("s3", 0);
    QTRY_COMPARE(namesIn(raised), "1");
    QTRY_COMPARE(namesIn(all), "1 2 3 4");
    // Had the first raising time been kept, student 3 would lead again; the new time puts it
    // behind student 1.
    setHand("s3", 1);
    QTRY_COMPARE(namesIn(raised), "1 3");
    QTRY_COMPARE(namesIn(all), "1 3 2 4");
    // Lowered and raised with no check in between, student 1 must still lose its place to student
    // 3.
    setHand("s1", 0);
    setHand("s1", 1);
    QTRY_COMPARE(namesIn(raised), "3 1");
    QTRY_COMPARE(namesIn(all), "3 1 2 4");
    QVERIFY(QMetaObject::invokeMethod(students(), "slotPutAllHandsDown"));
    QTRY_COMPARE(namesIn(raised), "");
    QTRY_COMPARE(namesIn(all), "1 2 3 4");
}

void tst_ChatRoomWindow::emptyActivePusherHangsUp()
{
    f.kernel()->setProperty("activePusher", "t1");
    addStudents(1);
    answerHandsUp(1);
    f.kernel()->setProperty("callerName", "Student 1");
    f.kernel()->setProperty("callerID", "s1");
    f.kernel()->setProperty("callStatus", "call_connected");
    // Waits for the request that the set-up itself causes before clearing the record. If it
    // arrived after the clearing, it would be counted with the single one expected further down.
    QTRY_VERIFY(f.m_web.requests("POST", "/api/v1/set_handsup").size() >= 1);
    f.m_web.clearRequests();
    f.m_peer.clearMessages();
    // The one change under test. The box, the call status, its text and the student's hand are
    // compared without waiting, so they must all have changed by the time setProperty() returns.
    f.kernel()->setProperty("activePusher", "");
    QVERIFY(!f.find("handsUpCheckBox")->property("checked").toBool());
    QCOMPARE(f.kernel()->property("callStatus").toString(), "call_hangup");
    QCOMPARE(f.find("callStatusText")->property("text").toString(), "call_hangup");
    QCOMPARE(students()->property("studentList").toList().first().toMap().value("isHandsup").toInt(), 0);
    // No longer the pusher: the hands-down and the call status still go out,
    // the "over" to the student is the interface's to refuse.
    QTRY_COMPARE(f.m_web.requests("POST", "/api/v1/set_handsup").size(), 1);
    // The single request must carry status 0, hands down, and not be a late copy of the earlier
    // one.
    QCOMPARE(f.bodies("POST", "/api/v1/set_handsup").first().value("handsup_status").toInt(), 0);
    // Ending the call is reported after asking the server's record of calls.
    QTRY_COMPARE(f.m_web.requests("GET", "/api/v1/check_calling").size(), 1);
}

void tst_ChatRoomWindow::mediaBridge()
{
    // The teacher host's end of the live configuration. The request travels from the call
    // interface to this source and the response travels back to the kernel, each over the local
    // node, hence the waiting comparisons in both directions.
    auto *source = m_teacher.liveConfig;
    const QVariantMap request {{"type", "sub"}, {"fid", "s1"}, {"tid", "t1"}, {"sdp", "v=0"}};
    QVERIFY(
        QMetaObject::invokeMethod(callInterface(), "signalSetCallSdkRequest", Q_ARG(QVariantMap, request)));
    QTRY_COMPARE(source->callRequest(), request);

    f.kernel()->setProperty("activePusher", "t1");
    f.kernel()->setProperty("callerName", "Student 1");
    f.kernel()->setProperty("callerID", "s1");
    f.kernel()->setProperty("callStatus", "call_connecting");
    // The call is put into call_connecting first, so that the change to call_connected can only
    // come from this answer.
    source->setCallResponse(QVariantMap {{"type", "answer"}, {"content", "v=0 answer"}});
    QTRY_COMPARE(f.kernel()->property("callStatus").toString(), "call_connected");
}

void tst_ChatRoomWindow::microphoneExchangeGoesOut()
{
    f.kernel()->setProperty("activePusher", "t1");
    // Clears the record once for both halves of the test: the message from sendUserInfo is the
    // first on sys_r1, and the staff board's request must bring the total to exactly two.
    f.m_peer.clearMessages();
    QVERIFY(QMetaObject::invokeMethod(f.board(), "sendUserInfo",
                                      Q_ARG(QVariant,
                                            (QVariantMap {{"destUserName", "Teacher Wang"},
                                                          {"destUserID", "t2"},
                                                          {"destUserType", "teacher"},
                                                          {"exchangeStatus", "accepted"}}))));
    QTRY_VERIFY(!f.m_peer.messages("sys_r1").isEmpty());
    const QJsonObject sent = QJsonDocument::fromJson(f.m_peer.messages("sys_r1").first().payload).object();
    QCOMPARE(sent.value("path").toString(), "chat/exchange_microphone_create");
    QCOMPARE(sent.value("data").toObject().value("exchangeStatus").toString(), "accepted");

    // The staff board's request goes the same way and opens the exchange.
    QObject *board = f.find<QObject>("administrationBoard");
    QVERIFY(QMetaObject::invokeMethod(board, "signalSendExchangeMessage",
                                      Q_ARG(QVariant,
                                            (QVariantMap {{"destUserName", "Teacher Wang"},
                                                          {"destUserID", "t2"},
                                                          {"destUserType", "teacher"},
                                                          {"exchangeStatus", "apply"}}))));
    // Checked right after the signal, so the flag must be set without waiting for a reply from the
    // other teacher.
    QVERIFY(f.kernel()->property("isExchangingMicrophone").toBool());
    QTRY_COMPARE(f.m_peer.messages("sys_r1").size(), 2);
}

void tst_ChatRoomWindow::questionBadge()
{
    QObject *questions = f.kernelPart("noAnswerQuestionListViewHandler");
    // The badge's content exists only while there is something to count: its item is null at a
    // count of 0, at the start and again at the end.
    QVERIFY(!f.find("questionBadge")->property("item").value<QObject *>());
    // One count on each side of the limit: 5 is shown as it is, 100 as "99+".
    for (int count : {5, 100}) {
        questions->setProperty("noAnswerQuestionCount", count);
        QQuickItem *text = f.find("badgeText", f.find("questionBadge"));
        QVERIFY(text);
        QCOMPARE(text->property("text").toString(), count > 99 ? "99+" : QString::number(count));
    }
    f.click(f.find("tab_1"));
    QVERIFY(f.find("badgeText", f.find("questionBadge"))); // also on its own tab
    questions->setProperty("noAnswerQuestionCount", 0);
    QVERIFY(!f.find("questionBadge")->property("item").value<QObject *>());
}

// Appends count messages with IDs from first upwards, so (3, 3) gives 3, 4 and 5. The handler's
// name decides whether they come from a student or from a teacher. Callers pass ranges that do not
// overlap within one handler, so that each row is a new message.
void tst_ChatRoomWindow::addRows(const char *handler, int first, int count)
{
    const bool student = qstrcmp(handler, "studentDiscussListViewHandler") == 0;
    for (int id = first; id < first + count; ++id) {
        QVERIFY(QMetaObject::invokeMethod(f.kernelPart(handler), "slotAppendData", Q_ARG(bool, student),
                                          Q_ARG(QVariantMap,
                                                (QVariantMap {{"userName", student ? "Wang" : "Teacher Wang"},
                                                              {"userID", student ? "s1" : "t2"},
                                                              {"messageID", id},
                                                              {"userType", student ? "student" : "teacher"},
                                                              {"time", "10:00:00"},
                                                              {"isSpecialMessage", 0},
                                                              {"messageBody", QString("row %1").arg(id)}}))));
    }
}

// The discussion and staff badges count what came while their board was
// hidden, and go when it is shown.
void tst_ChatRoomWindow::boardBadgesWhileHidden()
{
    addRows("studentDiscussListViewHandler", 1, 2);
    // An absent badge would satisfy a waiting comparison at once, so the test pauses first to give
    // a wrong badge time to appear.
    QTest::qWait(100);
    QCOMPARE(badge("discussBadge"), QString()); // its board is shown
    f.click(f.find("tab_1"));
    addRows("studentDiscussListViewHandler", 3, 3);
    addRows("teacherDiscussListViewHandler", 1, 100);
    // Three and not five: the two rows added while the board was shown do not count.
    QTRY_COMPARE(badge("discussBadge"), QString("3"));
    QTRY_COMPARE(badge("administrationBadge"), QString("99+"));
    f.click(f.find("tab_0"));
    QTRY_COMPARE(badge("discussBadge"), QString());
    QCOMPARE(badge("administrationBadge"), QString("99+"));
    f.click(f.find("tab_2"));
    QTRY_COMPARE(badge("administrationBadge"), QString());
    // With both boards hidden again, the counts already seen must not come back.
    f.click(f.find("tab_1"));
    QTest::qWait(100);
    QCOMPARE(badge("discussBadge"), QString());
    QCOMPARE(badge("administrationBadge"), QString());
    // One new row gives "1", not "99+", which proves that showing the board reset the count and
    // did not merely hide the badge.
    addRows("teacherDiscussListViewHandler", 200, 1);
    QTRY_COMPARE(badge("administrationBadge"), QString("1"));
}

void tst_ChatRoomWindow::switchButtonSwaps()
{
    // The signal is declared in QML and has no C++ member to point to, so the spy needs the string
    // form.
    QSignalSpy clicked(f.board(), SIGNAL(switchButtonClicked()));
    QQuickItem *button = f.find("switchButton");
    QCOMPARE(button->property("toolTipText").toString(), "expand");
    f.click(button);
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(button->property("toolTipText").toString(), "shrink");
    QVERIFY(button->property("buttonImage").toString().endsWith("main/shrink.svg"));
    // The click must leave the keyboard focus with the window itself, not with the button.
    QVERIFY(f.board()->hasActiveFocus());
    f.click(button);
    QCOMPARE(clicked.size(), 2);
    QCOMPARE(button->property("toolTipText").toString(), "expand");
}

void tst_ChatRoomWindow::readsTheCatalogue()
{
    // The translator has to be installed before the window is created for its texts to be looked
    // up in the catalogue, so the view loaded by init() is dropped first.
    f.view.reset();
    QTranslator translator;
    QVERIFY(translator.load(":/translations/HxChatRoom_zh.qm"));
    QCoreApplication::installTranslator(&translator);
    // The result is kept and checked only after the translator has been removed, since a failing
    // QVERIFY returns at once and would skip the removal. The texts below are read after that, so
    // the loaded window must keep them.
    const bool loaded = f.load("HxChatRoom.qml");
    QCoreApplication::removeTranslator(&translator);
    QVERIFY(loaded);
    QCOMPARE(f.find("handsUpCheckBox")->property("text").toString(), QString::fromUtf8("允许举手连麦"));
    QCOMPARE(f.find("switchButton")->property("toolTipText").toString(), QString::fromUtf8("展开"));
}

// The test class is declared in a source file and not in a header, so its moc output has to be
// included here, after the class.
QTEST_MAIN(tst_ChatRoomWindow)
#include "tst_chatroomwindow.moc"
