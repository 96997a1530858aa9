/*
 * Drives the chat boards' QML with key and mouse events and checks both the items on screen and
 * what reaches the web and broker peers. A test loads one board through the shared fixture, brings
 * rows in by invoking slots on the kernel's handlers or by publishing on the room's topic, then
 * acts and compares. The fixture is started once in initTestCase and lives for the whole run,
 * while cleanup drops just the view. Results arrive through the event loop, so the QTRY_ macros
 * wait for what should happen, and a fixed qWait often stands before a check that something did
 * not happen.
 */
#include "chatqmlfixture.h"

#include <hxtestlogcapture.h>
#include "hxossservice.h"

#include <QElapsedTimer>
#include <QImage>
#include <QNetworkProxy>
#include <QTimer>

// The announcement and question boards, offscreen, with the module's
// kernel against the broker, the web API and the object store.
class tst_ChatBoards : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // The application proxy is global to the process, so it is put back once the last test has
    // run.
    void cleanupTestCase() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }
    // Qt Test calls this after each test function and after each data row. The window goes with
    // its items, so a QQuickItem pointer must not be kept from one test to the next.
    void cleanup() { f.view.reset(); }

    void announcementEditPublishesThenDeletesTheFullId();
    void announcementBoardUploadsItsPictures();
    void announcementDropAndDeleteDialogs();
    void announcementScrollsForOwnOnly();
    void announcementPictureOpensTheViewer();

    void questionCountsAndBanButton_data();
    void questionCountsAndBanButton();
    void replyOpenSendAndClose();
    void replyStateSurvivesScrolling();
    void answeredQuestionFadesOut();

    void discussEnterSendsThenUploads();
    void discussLengthLimits();
    void discussInputSurvivesOthersMessages();
    void discussSendsAnnouncement();
    void discussMentionFlow();
    void discussNameMenu_data();
    void discussNameMenu();
    void discussAnnouncementDeleteCarriesTheFullId();
    void discussAnnouncementEditsInPlace();
    void discussRowHeader_data();
    void discussRowHeader();
    void discussNicknameIsNotMarkup();
    void discussOnlyTeacher();
    void discussUnreadWhilePinned();
    void discussFollowsABurst();
    void discussFollowsAStream();
    void discussPullLoadsOlderPages();
    void administrationSendsOnTheStaffTopic();
    void administrationTeacherListSizing();

private:
    // The handlers are looked up by name in the kernel at each call, so nothing here holds a
    // pointer to them.
    QObject *announcements() const { return f.kernelPart("announcementListViewHandler"); }
    QObject *allQuestions() const { return f.kernelPart("allQuestionListViewHandler"); }
    void addAnnouncement(qlonglong id, const QString &userID, const QString &body);
    void addQuestion(QObject *handler, qlonglong id, const QString &body);
    QString picture(const QString &name);
    void type(const QString &text);
    bool publishBoard(qint64 id, const QString &uuid, const QString &type, const QString &text,
                      const QString &nickname = QString());
    // An announcement "note" by teacher t2, as the room's broker brings it.
    bool publishAnnouncement(qint64 id);
    QString inputText() const;
    void focusInput();
    QList<QJsonObject> published(const QString &path) const;
    void addRows(int first, int count, const QString &userID);
    static QJsonArray historyPage(int newest, int count);
    void pullDown(QQuickItem *list);

    // One fixture for all tests: the peers and the kernel behind it outlast a single test, so a
    // route added in one has to be removed there.
    ChatQmlFixture f;
};

void tst_ChatBoards::initTestCase()
{
    // A failed check in initTestCase makes Qt Test skip the test functions, so without this
    // variable nothing else runs.
    QVERIFY(qEnvironmentVariableIsSet("HX_STAGE_DIR"));
    // Has to come before the proxy is set below: a broker socket opened afterwards would take the
    // application proxy as well and be sent to the web peer.
    QVERIFY(f.start());
    // Everything HTTP goes through the web peer, the object store's host
    // included; the broker's connection is made already.
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, hxtest::loopbackHost(), f.m_web.port()));
    // The .invalid domain is reserved and does not resolve. It need not: with an HTTP proxy set,
    // the host name goes to the proxy as it stands, and the uploads show up at the web peer as PUT
    // requests under /ChatPictures/.
    HxOssService *oss = HxOssService::instance();
    oss->setEndPoint("oss-test.invalid");
    oss->setBucketName("lessons");
    oss->setAccessId("id");
    oss->setAccessSecret("secret");
}

// Puts a row straight into the announcement handler, without broker or server. The userID decides
// whether the board takes it for the user's own: the tests use "t1" for that and "t2" for somebody
// else.
void tst_ChatBoards::addAnnouncement(qlonglong id, const QString &userID, const QString &body)
{
    // The parentheses round the QVariantMap keep the preprocessor from splitting it at its commas.
    // The check fails if the handler has no such slot; it then returns from this helper only, and
    // the calling test goes on, already marked as failed.
    QVERIFY(QMetaObject::invokeMethod(announcements(), "slotAppendData",
                                      Q_ARG(QVariantMap,
                                            (QVariantMap {{"userName", "N" + userID},
                                                          {"userID", userID},
                                                          {"messageID", id},
                                                          {"time", "10:00:00"},
                                                          {"messageBody", body}}))));
}

// The caller picks the handler, since the list of all questions and the list of unanswered ones
// are filled separately. A question added to one is not put into the other here.
void tst_ChatBoards::addQuestion(QObject *handler, qlonglong id, const QString &body)
{
    QVERIFY(QMetaObject::invokeMethod(handler, "slotAppendQuestionData",
                                      Q_ARG(QVariantMap,
                                            (QVariantMap {{"userName", "Wang"},
                                                          {"userID", "s1"},
                                                          {"messageID", id},
                                                          {"time", "2026-12-26 10:05:00"},
                                                          {"isAnswered", 0},
                                                          {"messageBody", body}}))));
}

// A picture in a folder whose name has a blank, as a file dialog names it.
QString tst_ChatBoards::picture(const QString &name)
{
    // The blank has to survive the way from file URL to path and upload. The folder lies under the
    // fixture's data directory, and mkpath also succeeds if an earlier call has made it.
    const QString folder = f.m_data.path() + "/my pictures";
    QDir().mkpath(folder);
    // A new QImage has undefined pixels, hence the fill. The file format is taken from the suffix
    // of the name, so callers have to pass one such as ".png".
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = folder + "/" + name;
    image.save(path);
    return path;
}

// Sends the keys to the window, which hands them to whatever item has the focus, so the caller has
// to focus an editor first. Only plain Latin characters work: toLatin1 gives 0 for a character
// outside Latin-1.
void tst_ChatBoards::type(const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(f.view.get(), c.toLatin1());
}

// Editing replaces an announcement: the new text is posted as a new one and the old id is deleted.
// Cut to 32 bits, the id 1766743200123 would become 1511641467, and the DELETE path waited for
// below would not come.
void tst_ChatBoards::announcementEditPublishesThenDeletesTheFullId()
{
    QVERIFY(f.load("HxAnnouncementView.qml"));
    const qlonglong id = 1766743200123LL; // milliseconds: far above 2^31
    addAnnouncement(id, "t1", "old text");
    QQuickItem *item = nullptr;
    // The view creates its delegates some time after the model has changed, so the lookup is
    // repeated until it gives an item. The inner parentheses keep the assignment inside the
    // macro's condition.
    QTRY_VERIFY((item = f.find(QStringLiteral("announcement_%1").arg(id))));
    f.click(f.find("editButton", item));
    QTRY_VERIFY(item->property("isEditting").toBool());
    QTRY_VERIFY(f.find("publishButton", item));
    QVERIFY(!f.find("publishButton", item)->isEnabled()); // nothing changed yet
    // Calls the board's QML function with a list of URLs, which spares the test a file dialog.
    // Parameters of QML functions are passed as QVariant, so the list is wrapped in one.
    QMetaObject::invokeMethod(f.board(), "insertChosenPictures",
                              Q_ARG(QVariant, QVariantList {QUrl::fromLocalFile(picture("a b.png"))}));
    // Typed without a click into the text, so this also needs the edit to have taken the focus.
    type(" new");
    QTRY_VERIFY(f.find("publishButton", item)->isEnabled());
    // From here on the counts cover just what the publish button causes.
    f.m_web.clearRequests();
    f.click(f.find("publishButton", item));

    // The two requests are awaited one by one, so they may reach the peer in either order.
    QTRY_COMPARE(f.m_web.requestCount("DELETE", QStringLiteral("/api/v1/announce/%1").arg(id)), 1);
    QTRY_COMPARE(f.m_web.requestCount("POST", "/api/v1/announce"), 1);
    const QJsonObject posted = f.bodies("POST", "/api/v1/announce").first();
    const QByteArray json = QJsonDocument(posted).toJson(QJsonDocument::Compact);
    QVERIFY2(json.contains("old text") && json.contains(" new"), json);
    // The posted content names the thumbnail, whose file name carries "_small".
    QVERIFY2(json.contains("_small"), json);
    // The new announcement's thumbnail and full-size picture.
    QTRY_COMPARE(f.m_web.requestCount("PUT", "/ChatPictures/*"), 2);
}

void tst_ChatBoards::announcementBoardUploadsItsPictures()
{
    QVERIFY(f.load("HxAnnouncementBoard.qml"));
    // The editor is reached through a property of the board, and its own function gives it the
    // focus; without that the keys typed next would not get there.
    QQuickItem *editor = f.board()->property("editor").value<QQuickItem *>();
    QMetaObject::invokeMethod(editor, "setActiveFocus");
    type("hello ");
    QMetaObject::invokeMethod(f.board(), "insertChosenPicture",
                              Q_ARG(QVariant, QUrl::fromLocalFile(picture("c d.png"))));
    QTest::keyClick(f.view.get(), Qt::Key_Return);
    QTRY_COMPARE(f.m_web.requestCount("POST", "/api/v1/announce"), 1);
    QTRY_COMPARE(f.m_web.requestCount("PUT", "/ChatPictures/*"), 2);
    bool small = false;
    // The two uploads may come in any order, so it is enough that one of the paths names the
    // thumbnail.
    for (const HxTestHttpRequest &request : f.m_web.requests("PUT", "/ChatPictures/*"))
        small |= request.path.contains("_small");
    QVERIFY(small);
    QVariant empty;
    // The QML function returns its result as a QVariant, so the return argument has to be declared
    // as one and turned into a bool afterwards.
    QMetaObject::invokeMethod(editor, "isEmpty", Q_RETURN_ARG(QVariant, empty));
    QVERIFY(empty.toBool()); // cleared after the send

    // Empty sends nothing; 501 characters show the tip.
    f.m_web.clearRequests();
    // The editor was just found empty, so this Return has nothing to send. Its effect is checked
    // together with that of the long text, by the empty list of requests at the end.
    QTest::keyClick(f.view.get(), Qt::Key_Return);
    // 501 is the first length past the limit of 500.
    type(QString(501, 'x'));
    QTest::keyClick(f.view.get(), Qt::Key_Return);
    QQuickItem *tip = f.board()->property("errorTip").value<QQuickItem *>();
    QTRY_VERIFY(tip->isVisible());
    QCOMPARE(tip->property("text").toString(),
             QString("more than the number of 500 words, please send it in section"));
    // Gives a request sent by mistake the time to arrive; compared at once, the list could be
    // empty just because nothing had come yet.
    QTest::qWait(200);
    QCOMPARE(f.bodies("POST", "/api/v1/announce"), QList<QJsonObject>());
}

void tst_ChatBoards::announcementDropAndDeleteDialogs()
{
    QVERIFY(f.load("HxAnnouncementView.qml"));
    const qlonglong id = 4294967297LL; // 2^32 + 1: an int keeps 1 of it
    addAnnouncement(id, "t2", "keep me");
    QQuickItem *item = nullptr;
    QTRY_VERIFY((item = f.find(QStringLiteral("announcement_%1").arg(id))));
    f.click(f.find("editButton", item));
    QTRY_VERIFY(f.find("cancelButton", item));
    // With the text changed, cancelling asks first; the dialog awaited next depends on this
    // typing.
    type("zz");
    f.click(f.find("cancelButton", item));
    QWindow *drop = nullptr;
    QTRY_VERIFY((drop = f.find<QWindow>("dropDialog")));
    QTRY_VERIFY(drop->isVisible());
    // The dialog is a window of its own, so its answer function is called directly, where a click
    // would have to go to that other window.
    QMetaObject::invokeMethod(drop, "answer", Q_ARG(QVariant, true));
    QTRY_VERIFY(!item->property("isEditting").toBool());
    QVariant text;
    // Dropping the edit has to bring the old text back, without the "zz" typed before.
    QMetaObject::invokeMethod(f.find("announcementEditor", item), "plainText", Q_RETURN_ARG(QVariant, text));
    QCOMPARE(text.toString(), QString("keep me"));
    // Waits until the first dialog is gone before the next one is opened.
    QTRY_VERIFY(!f.find<QWindow>("dropDialog"));

    f.click(f.find("deleteButton", item));
    QWindow *del = nullptr;
    QTRY_VERIFY((del = f.find<QWindow>("deleteDialog")));
    QTRY_VERIFY(del->isVisible());
    QMetaObject::invokeMethod(del, "answer", Q_ARG(QVariant, true));
    // Confirming sends the request with all of the id. Cut to an int it would be
    // /api/v1/announce/1.
    QTRY_COMPARE(f.m_web.requestCount("DELETE", QStringLiteral("/api/v1/announce/%1").arg(id)), 1);
    // The row goes when the server's broadcast returns.
    QVERIFY(f.publish("chat_r1", "chat/announcement_delete", QJsonObject {{"id", double(id)}}));
    QTRY_VERIFY(!f.find(QStringLiteral("announcement_%1").arg(id)));
}

void tst_ChatBoards::announcementScrollsForOwnOnly()
{
    QVERIFY(f.load("HxAnnouncementView.qml"));
    // Thirty rows are meant to be taller than the list, and the check below waits until they are.
    // Without that overflow there would be no way to scroll off the end.
    for (int i = 1; i <= 30; ++i)
        addAnnouncement(1000 + i, "t2", QStringLiteral("line %1").arg(i));
    QQuickItem *list = f.board()->property("listView").value<QQuickItem *>();
    QTRY_VERIFY(list->property("contentHeight").toDouble() > list->height());
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    // isPin turns true once the list has left its end. It must be set before the next row comes,
    // or the row would be followed.
    QTRY_VERIFY(f.board()->property("isPin").toBool());
    const double top = list->property("contentY").toDouble();
    addAnnouncement(2001, "t2", "another's"); // scrolled away: stays
    // Time for a wrong scroll to take place; right after the append the position would still be
    // the old one in either case.
    QTest::qWait(200);
    QCOMPARE(list->property("contentY").toDouble(), top);
    addAnnouncement(2002, "t1", "mine"); // own: to the end
    // The user's own row takes the list to its end, and being there ends the pinned state.
    QTRY_VERIFY(!f.board()->property("isPin").toBool());
    QTRY_VERIFY(list->property("atYEnd").toBool());
}

void tst_ChatBoards::announcementPictureOpensTheViewer()
{
    QVERIFY(f.load("HxAnnouncementView.qml"));
    const QString a = picture("one.png");
    const QString b = picture("two.png");
    // The viewer shows the pictures registered with the kernel, not those found in the rows: the
    // announcement below holds just the first, yet both are in the viewer's list.
    QMetaObject::invokeMethod(f.kernel(), "addAnnouncementImage", Q_ARG(QString, a));
    QMetaObject::invokeMethod(f.kernel(), "addAnnouncementImage", Q_ARG(QString, b));
    addAnnouncement(7, "t2", QStringLiteral("<img src=\"%1\"/>").arg(QUrl::fromLocalFile(a).toString()));
    QQuickItem *item = nullptr;
    QTRY_VERIFY((item = f.find("announcement_7")));
    // Signals can be invoked like slots, so this stands for a click on the picture in the row.
    QMetaObject::invokeMethod(item, "signalOpenImageViewerDialog", Q_ARG(QString, a));
    QWindow *viewer = f.board()->property("imageViewer").value<QWindow *>();
    QTRY_VERIFY(viewer->isVisible());
    QObject *pane = viewer->property("pane").value<QObject *>();
    // The list runs from the picture added last to the one added first. With a added before b it
    // is {b, a}, and opening a gives index 1.
    QCOMPARE(pane->property("pathList").toStringList(), (QStringList {b, a}));
    QCOMPARE(pane->property("currentIndex").toInt(), 1);
}

void tst_ChatBoards::questionCountsAndBanButton_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("shown");
    // The rows take both sides of the limit: 999 is the last count shown as a number, 1000 the
    // first shown as "999+".
    QTest::newRow("none") << 0 << "(0)";
    QTest::newRow("999") << 999 << "(999)";
    QTest::newRow("1000") << 1000 << "(999+)";
}

void tst_ChatBoards::questionCountsAndBanButton()
{
    QFETCH(int, count);
    QFETCH(QString, shown);
    QVERIFY(f.load("HxQuestionBoard.qml"));
    // The counts are set on the handlers themselves, so no thousand questions have to be made. The
    // button texts are compared at once, as the bindings run while the property is set.
    allQuestions()->setProperty("allQuestionCount", count);
    f.kernelPart("noAnswerQuestionListViewHandler")->setProperty("noAnswerQuestionCount", count);
    QCOMPARE(f.find("allAnswerButton")->property("text").toString(), "all answer" + shown);
    QCOMPARE(f.find("noAnswerButton")->property("text").toString(), "no answer" + shown);
    QQuickItem *ban = f.find("banQuestionButton");
    // The label reads "unban to question" before isBanQuestion is set and "ban to question" when
    // it is 1; the click that follows is made in that second state.
    QCOMPARE(ban->property("text").toString(), QString("unban to question"));
    allQuestions()->setProperty("isBanQuestion", 1);
    QCOMPARE(ban->property("text").toString(), QString("ban to question"));
    f.click(ban);
    QTRY_COMPARE(f.m_web.requestCount("PUT", "/api/v1/ask_status"), 1);
}

// One button opens the reply and later sends it: its text goes from "reply" to "send" and back.
// The id 3000000000001 is too wide for an int and has to stand in the posted answer in full.
void tst_ChatBoards::replyOpenSendAndClose()
{
    QVERIFY(f.load("HxQuestionBoard.qml"));
    addQuestion(allQuestions(), 3000000000001LL, "why?");
    QQuickItem *row = nullptr;
    QTRY_VERIFY((row = f.find("question_3000000000001")));
    // Kept for both later height checks: an open reply adds 100 pixels, and closing has to take
    // exactly these away again.
    const double closed = row->height();
    QQuickItem *reply = f.find("replyButton", row);
    f.click(reply);
    QTRY_VERIFY(f.find("replyEditor", row));
    QCOMPARE(reply->property("text").toString(), QString("send"));
    QTRY_COMPARE(row->height(), closed + 100);

    // A reply may have 200 characters, so 201 is the shortest text that is refused.
    type(QString(201, 'a'));
    QTest::keyClick(f.view.get(), Qt::Key_Return);
    QQuickItem *tip = f.find("errorTip", row);
    QTRY_VERIFY(tip->isVisible());
    // Looked at once the tip is up, which shows that the Return has been handled.
    QCOMPARE(f.m_web.requestCount("POST", "/api/v1/answer"), 0);
    QTest::keyClick(f.view.get(), Qt::Key_Backspace); // 200 go
    QTRY_VERIFY(!tip->isVisible());
    QTest::keyClick(f.view.get(), Qt::Key_Return);
    QTRY_COMPARE(f.m_web.requestCount("POST", "/api/v1/answer"), 1);
    const QJsonObject body = f.bodies("POST", "/api/v1/answer").first();
    QVERIFY2(QJsonDocument(body).toJson().contains(QByteArray(200, 'a')), QJsonDocument(body).toJson());
    QVERIFY2(QJsonDocument(body).toJson().contains("3000000000001"), QJsonDocument(body).toJson());
    // Still open for more, then closed by the timer.
    QVERIFY(f.find("replyEditor", row));
    // The editor stays open a while after sending, so this wait has a limit of its own, 3 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!f.find("replyEditor", row), 3000);
    QCOMPARE(reply->property("text").toString(), QString("reply"));
    QTRY_COMPARE(row->height(), closed);
}

// The list destroys the delegate of a row scrolled far away and makes a new one when it comes
// back. An open reply therefore survives only if its state is kept outside the delegate.
void tst_ChatBoards::replyStateSurvivesScrolling()
{
    QVERIFY(f.load("HxQuestionBoard.qml"));
    // Sixty rows, so that the first one is far enough from the end to lose its delegate.
    for (int i = 1; i <= 60; ++i)
        addQuestion(allQuestions(), i, QStringLiteral("question %1").arg(i));
    QQuickItem *list = f.find("questionList");
    QTRY_VERIFY(list->property("atYEnd").toBool()); // new questions keep it at the end
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    QQuickItem *row = nullptr;
    QTRY_VERIFY((row = f.find("question_1")));
    f.click(f.find("replyButton", row));
    QTRY_VERIFY(f.find("replyEditor", row));
    const double open = row->height();
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    QTRY_VERIFY(!f.find("question_1")); // its delegate is gone
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    // The old pointer is dangling by now, so the row has to be looked up anew.
    QTRY_VERIFY((row = f.find("question_1")));
    // Compared without waiting: the new delegate has to be made at its open height, or the list
    // would jump as it comes into view.
    QCOMPARE(row->height(), open);
    QTRY_VERIFY(f.find("replyEditor", row));
    QCOMPARE(f.find("replyButton", row)->property("text").toString(), QString("send"));
}

void tst_ChatBoards::answeredQuestionFadesOut()
{
    QVERIFY(f.load("HxQuestionBoard.qml"));
    QObject *noAnswer = f.kernelPart("noAnswerQuestionListViewHandler");
    addQuestion(noAnswer, 77, "open one");
    // Shows the list of unanswered questions, which is where the row was added.
    f.click(f.find("noAnswerButton"));
    QQuickItem *row = nullptr;
    // The search starts at the loader of this list, so a row of the same name in the list of all
    // questions could not be taken for it.
    QTRY_VERIFY((row = f.find("question_77", f.board()->property("noAnswerLoader").value<QObject *>())));
    // Has to exist before the removal, so that messages logged during the fade are captured.
    HxTestLogCapture log;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(QMetaObject::invokeMethod(noAnswer, "slotRemoveQuestionData", Q_ARG(qlonglong, 77)));
    QTRY_VERIFY(row->opacity() < 0.9);
    // Half of a bracket round the fade, together with the 950 ms at the end: the row must already
    // be fading before 900 ms have gone, and must not vanish before 950. A removal at once or a
    // late start fails one of them.
    QVERIFY(clock.elapsed() < 900);
    QTest::qWait(200);
    QVERIFY(f.find("question_77", f.board()->property("noAnswerLoader").value<QObject *>())); // still fading
    QTRY_VERIFY_WITH_TIMEOUT(!f.find("question_77", f.board()->property("noAnswerLoader").value<QObject *>()),
                             2000);
    QVERIFY(clock.elapsed() >= 950);
    // The row fades out after its question is gone: nothing reads it then.
    QVERIFY2(log.matching("qml").isEmpty() && log.matching("TypeError").isEmpty(), qPrintable(log.text()));
}

// Brings a chat message into the room by way of the broker. The path is the same for every sender;
// user_type tells student, teacher and assistant apart. Without a nickname the sender is called
// "N" and the uuid, "Ns7" for "s7".
bool tst_ChatBoards::publishBoard(qint64 id, const QString &uuid, const QString &type, const QString &text,
                                  const QString &nickname)
{
    // JSON numbers are doubles, which hold whole numbers exactly up to 2^53, about 9.0e15. Ids
    // such as 1766743200500 fit without loss.
    const QJsonObject data {{"nickname", nickname.isEmpty() ? "N" + uuid : nickname},
                            {"uuid", uuid},
                            {"id", double(id)},
                            {"user_type", type},
                            {"time", "2026-12-26 10:00:00"},
                            {"content", QJsonArray {QJsonObject {{"type", "text"}, {"data", text}}}}};
    return f.publish("chat_r1", "chat/student_message_create", data);
}

bool tst_ChatBoards::publishAnnouncement(qint64 id)
{
    // Carries no user_type: the path alone makes the row an announcement.
    const QJsonObject data {{"nickname", "Li"},
                            {"uuid", "t2"},
                            {"id", double(id)},
                            {"time", "2026-12-26 10:00:00"},
                            {"content", QJsonArray {QJsonObject {{"type", "text"}, {"data", "note"}}}}};
    return f.publish("chat_r1", "chat/announcement_create", data);
}

QString tst_ChatBoards::inputText() const
{
    // The editor's text without markup. A picture or a mention in it counts as one character,
    // U+FFFC, as the mention test shows.
    QVariant text;
    QMetaObject::invokeMethod(f.board()->property("editor").value<QObject *>(), "plainText",
                              Q_RETURN_ARG(QVariant, text));
    return text.toString();
}

void tst_ChatBoards::focusInput()
{
    QMetaObject::invokeMethod(f.board()->property("editor").value<QObject *>(), "setActiveFocus");
}

QList<QJsonObject> tst_ChatBoards::published(const QString &path) const
{
    // Takes the broker peer's messages on the room's topic, unwraps the envelope and keeps the
    // data of those with the wanted path. A payload that is not a JSON object gives an empty path
    // and is passed over.
    QList<QJsonObject> list;
    for (const HxTestMqttMessage &message : f.m_peer.messages("chat_r1")) {
        const QJsonObject envelope = QJsonDocument::fromJson(message.payload).object();
        if (envelope.value("path").toString() == path)
            list << envelope.value("data").toObject();
    }
    return list;
}

void tst_ChatBoards::discussEnterSendsThenUploads()
{
    QVERIFY(f.load("HxDiscussBoard.qml"));
    focusInput();
    type("hi ");
    QMetaObject::invokeMethod(f.board(), "insertChosenPictures",
                              Q_ARG(QVariant, QVariantList {QUrl::fromLocalFile(picture("e f.png"))}));
    QTest::keyClick(f.view.get(), Qt::Key_Return);
    // The message itself goes over the broker; the web peer gets just the picture and its
    // thumbnail.
    QTRY_COMPARE(published("chat/student_message_create").size(), 1);
    const QByteArray content = QJsonDocument(published("chat/student_message_create").first()).toJson();
    QVERIFY2(content.contains("hi ") && content.contains("_small"), content);
    QTRY_COMPARE(f.m_web.requestCount("PUT", "/ChatPictures/*"), 2);
    QTRY_COMPARE(inputText(), QString());
}

void tst_ChatBoards::discussLengthLimits()
{
    QVERIFY(f.load("HxDiscussBoard.qml"));
    focusInput();
    // Should this Return or the one after 501 characters send something, the count of one message
    // further down would be too high.
    QTest::keyClick(f.view.get(), Qt::Key_Return); // empty: nothing
    type(QString(501, 'y'));
    QTest::keyClick(f.view.get(), Qt::Key_Return);
    QQuickItem *tip = f.board()->property("errorTip").value<QQuickItem *>();
    QTRY_VERIFY(tip->isVisible());
    // One character less makes 500, the longest text allowed, and takes the tip away.
    QTest::keyClick(f.view.get(), Qt::Key_Backspace);
    QTRY_VERIFY(!tip->isVisible());
    QTest::keyClick(f.view.get(), Qt::Key_Return);
    QTRY_COMPARE(published("chat/student_message_create").size(), 1);
    // QTRY_COMPARE stops at the first match, so the count is looked at again after a pause to
    // catch a second message.
    QTest::qWait(200);
    QCOMPARE(published("chat/student_message_create").size(), 1);
    QVERIFY(QJsonDocument(published("chat/student_message_create").first())
                .toJson()
                .contains(QByteArray(500, 'y')));
}

void tst_ChatBoards::discussInputSurvivesOthersMessages()
{
    QVERIFY(f.load("HxDiscussBoard.qml"));
    focusInput();
    type("half typed");
    // Typed text is at risk when a new row comes in and the list moves, so a message from somebody
    // else arrives in the middle of the typing.
    QVERIFY(publishBoard(1766743200500LL, "s7", "student", "from another"));
    QTRY_VERIFY(f.find("entry_1766743200500"));
    QTest::qWait(100);
    QCOMPARE(inputText(), QString("half typed"));
}

// With the box checked, the text goes to the web API as an announcement and not to the broker as a
// chat message.
void tst_ChatBoards::discussSendsAnnouncement()
{
    QVERIFY(f.load("HxDiscussBoard.qml"));
    QQuickItem *box = f.board()->property("announcementBox").value<QQuickItem *>();
    f.click(box);
    QVERIFY(box->property("checked").toBool());
    focusInput();
    type("notice");
    QTest::keyClick(f.view.get(), Qt::Key_Return);
    QTRY_COMPARE(f.m_web.requestCount("POST", "/api/v1/announce"), 1);
    // The box holds for one message only: it is unchecked after the send, so the next text is an
    // ordinary one again.
    QVERIFY(!box->property("checked").toBool());
    QCOMPARE(published("chat/student_message_create").size(), 0);
}

void tst_ChatBoards::discussMentionFlow()
{
    QVERIFY(f.load("HxDiscussBoard.qml"));
    // The mention list draws on the student handler, so it has to be filled before the "@" is
    // typed.
    QVERIFY(QMetaObject::invokeMethod(
        f.kernelPart("studentListViewHandler"), "slotAppendData",
        Q_ARG(QVariantList,
              (QVariantList {QVariantMap {{"userID", "s3"}, {"userName", QString::fromUtf8("张三")}},
                             QVariantMap {{"userID", "s4"}, {"userName", "bob"}}}))));
    focusInput();
    // Latin letters find a Chinese name by its reading: 张三 is read Zhang San, which begins with
    // "ZH". The other student, bob, does not match, so one row is left.
    type("hey @ZH");
    QObject *dialog = nullptr;
    QTRY_VERIFY((dialog = f.find<QObject>("atDialog")));
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(dialog->property("count").toInt(), 1);
    QTRY_VERIFY(f.find("atRow_s3")); // its row is shown
    // While the list is open, Return belongs to it. The same key sends the message later on, after
    // the list has closed.
    QTest::keyClick(f.view.get(), Qt::Key_Return); // chooses, does not send
    QTest::qWait(200);
    QCOMPARE(published("chat/student_message_create").size(), 0);
    // The mention is a picture of its own in the input.
    QTRY_COMPARE(inputText().trimmed(), QString::fromUtf8("hey \uFFFC"));
    // With Ctrl held, Return must not send. The message is still unsent afterwards and goes out
    // with the plain Return below.
    QTest::keyClick(f.view.get(), Qt::Key_Return, Qt::ControlModifier); // a line break
    QTest::qWait(100);
    QCOMPARE(published("chat/student_message_create").size(), 0);
    type("x");
    QTest::keyClick(f.view.get(), Qt::Key_Return);
    QTRY_COMPARE(published("chat/student_message_create").size(), 1);
    const QByteArray content = QJsonDocument(published("chat/student_message_create").first()).toJson();
    // A mention is sent as a piece of its own marked "@", its data being name and user id joined
    // by a comma.
    QVERIFY2(content.contains("\"@\"") && content.contains(QString::fromUtf8("张三,s3").toUtf8()), content);
}

void tst_ChatBoards::discussNameMenu_data()
{
    QTest::addColumn<int>("isBan");
    QTest::addColumn<int>("isOust");
    QTest::addColumn<QString>("banText"); // empty: no menu
    QTest::newRow("free") << 0 << 0 << "ban";
    QTest::newRow("banned") << 1 << 0 << "no ban";
    // Someone ousted gets no menu at all, which the empty text stands for.
    QTest::newRow("ousted") << 0 << 1 << "";
}

void tst_ChatBoards::discussNameMenu()
{
    QFETCH(int, isBan);
    QFETCH(int, isOust);
    QFETCH(QString, banText);
    QVERIFY(f.load("HxDiscussBoard.qml"));
    // The menu's state comes from the student list and not from the message, so the sender "s7"
    // has to be in that list with the flags of this data row.
    QVERIFY(QMetaObject::invokeMethod(
        f.kernelPart("studentListViewHandler"), "slotAppendData",
        Q_ARG(QVariantList,
              (QVariantList {QVariantMap {
                  {"userID", "s7"}, {"userName", "Ns7"}, {"isBan", isBan}, {"isOust", isOust}}}))));
    QVERIFY(publishBoard(11, "s7", "student", "hello"));
    QQuickItem *entry = nullptr;
    QTRY_VERIFY((entry = f.find("entry_11")));
    QQuickItem *name = f.find("nameText", entry);
    // From outside the name: a pointer already resting there from the row
    // before would bring no hover.
    QTest::mouseMove(f.view.get(), QPoint(1, 1));
    // A point 6 pixels below the top of the name, in scene coordinates, as the window expects
    // them.
    QTest::mouseMove(f.view.get(), name->mapToScene(QPointF(name->width() / 2, 6)).toPoint());
    if (banText.isEmpty()) {
        // The menu opens on hover, so its absence is checked after a pause in which it could have
        // opened.
        QTest::qWait(300);
        QVERIFY(!f.find<QObject>("nameMenu"));
        return;
    }
    QObject *menu = nullptr;
    QTRY_VERIFY((menu = f.find<QObject>("nameMenu")));
    // Looked up below the menu object itself, not in the row it belongs to.
    QCOMPARE(menu->findChild<QQuickItem *>("banMenuItem")->property("text").toString(), banText);
    QVERIFY(menu->findChild<QQuickItem *>("atMenuItem")->isVisible());
    // The row goes under the open menu: its actions then do nothing.
    QVERIFY(QMetaObject::invokeMethod(f.kernelPart("studentDiscussListViewHandler"), "slotClear",
                                      Q_ARG(bool, true)));
    QTRY_VERIFY(!f.find("entry_11"));
    // Stands for a click on the ban entry. With its row gone the menu has nobody to act on, so no
    // request for "s7" may follow.
    QMetaObject::invokeMethod(menu, "signalBanMenuClicked");
    QTest::qWait(200);
    QCOMPARE(f.m_web.requestCount("PUT", "/api/v1/users/s7"), 0);
}

void tst_ChatBoards::discussAnnouncementDeleteCarriesTheFullId()
{
    QVERIFY(f.load("HxDiscussBoard.qml"));
    const qlonglong id = 1766743200777LL;
    QVERIFY(publishAnnouncement(id));
    QQuickItem *entry = nullptr;
    QTRY_VERIFY((entry = f.find(QStringLiteral("entry_%1").arg(id))));
    // The same list shows chat messages and announcements; this property tells them apart.
    QCOMPARE(entry->property("chatUserType").toString(), QString("announcement"));
    f.click(f.find("deleteButton", entry));
    QWindow *dialog = nullptr;
    QTRY_VERIFY((dialog = f.find<QWindow>("deleteDialog")));
    QTRY_VERIFY(dialog->isVisible());
    QMetaObject::invokeMethod(dialog, "answer", Q_ARG(QVariant, true));
    QTRY_COMPARE(f.m_web.requestCount("DELETE", QStringLiteral("/api/v1/announce/%1").arg(id)), 1);
}

void tst_ChatBoards::discussAnnouncementEditsInPlace()
{
    QVERIFY(f.load("HxDiscussBoard.qml"));
    const qlonglong id = 1766743200888LL;
    QVERIFY(publishAnnouncement(id));
    QQuickItem *entry = nullptr;
    QTRY_VERIFY((entry = f.find(QStringLiteral("entry_%1").arg(id))));
    QVERIFY(!f.find("publishButton", entry));
    // The height while the text is only shown, for comparison with the row once it is being
    // edited.
    const qreal shown = entry->height();
    f.click(f.find("editButton", entry));
    QTRY_VERIFY(f.find("publishButton", entry));
    QQuickItem *publish = f.find("publishButton", entry);
    QVERIFY(!publish->isEnabled()); // nothing changed yet
    type(" new");
    QTRY_VERIFY(publish->isEnabled());

    // The tools lie under the 100 pixels of the edited text, inside the row.
    QQuickItem *editor = entry->property("editor").value<QQuickItem *>();
    QCOMPARE(editor->height(), 100.0);
    QTRY_VERIFY(entry->height() > shown);
    // Both edges are mapped into the row's coordinates, as the editor and the button need not
    // share a parent.
    const qreal editorBottom = editor->mapToItem(entry, QPointF(0, editor->height())).y();
    const qreal publishTop = publish->mapToItem(entry, QPointF()).y();
    QVERIFY2(publishTop >= editorBottom, qPrintable(QString("%1 < %2").arg(publishTop).arg(editorBottom)));
    QVERIFY(publishTop + publish->height() <= entry->height());

    // Too long: the tip, nothing sent; shorter again: the edit goes out.
    f.m_web.clearRequests();
    // The text is "note new" by now, 8 characters, so 500 more make 508, past the limit of 500.
    type(QString(500, 'x'));
    QTest::keyClick(f.view.get(), Qt::Key_Return);
    QQuickItem *tip = f.find("errorTip", entry);
    QVERIFY(tip);
    QTRY_VERIFY(tip->isVisible());
    // The tip has to end above the editor's top edge, so that it does not cover the text being
    // edited.
    QVERIFY(tip->mapToItem(entry, QPointF(0, tip->height())).y() <= editor->mapToItem(entry, QPointF()).y());
    QTest::qWait(200);
    QCOMPARE(f.m_web.requestCount("POST", "/api/v1/announce"), 0);
    // Takes away exactly what was typed too much and leaves "note new", which the posted text is
    // checked for.
    for (int i = 0; i < 500; ++i)
        QTest::keyClick(f.view.get(), Qt::Key_Backspace);
    QTRY_VERIFY(!tip->isVisible());
    QTest::keyClick(f.view.get(), Qt::Key_Return);
    QTRY_COMPARE(f.m_web.requestCount("POST", "/api/v1/announce"), 1);
    QTRY_COMPARE(f.m_web.requestCount("DELETE", QStringLiteral("/api/v1/announce/%1").arg(id)), 1);
    const QByteArray json = QJsonDocument(f.bodies("POST", "/api/v1/announce").first()).toJson();
    QVERIFY2(json.contains("note") && json.contains(" new") && !json.contains("xxx"), json);
}

void tst_ChatBoards::discussRowHeader_data()
{
    QTest::addColumn<QString>("type");
    // Names the item expected before the nickname; for a student it is empty, and the name comes
    // first.
    QTest::addColumn<QString>("lead"); // what stands before the name
    QTest::newRow("student") << "student" << QString();
    QTest::newRow("teacher") << "teacher"
                             << "roleBadge";
    QTest::newRow("assistant") << "assistant"
                               << "roleBadge";
    QTest::newRow("announcement") << "announcement"
                                  << "announcementMark";
}

// The header line, 6 pixels in from the row's sides: 10 pixels inside it
// from the left, the name after what leads it, the time 10 pixels after the
// name; an announcement's buttons end 10 pixels before its right.
void tst_ChatBoards::discussRowHeader()
{
    QFETCH(QString, type);
    QFETCH(QString, lead);
    QVERIFY(f.load("HxDiscussBoard.qml"));
    const qint64 id = 1766743200990LL;
    if (type == "announcement") {
        QVERIFY(publishAnnouncement(id));
    } else {
        QVERIFY(publishBoard(id, "u1", type, "hello"));
    }
    QQuickItem *entry = nullptr;
    QTRY_VERIFY((entry = f.find(QStringLiteral("entry_%1").arg(id))));
    QQuickItem *name = f.find("nameText", entry);
    QQuickItem *time = f.find("timeText", entry);
    // The header is 6 pixels narrower than the row on each side, 12 in all.
    const qreal headerWidth = entry->width() - 12;
    // Gives an item's left edge counted from the header's own left edge, which is why the 6 pixels
    // are taken off.
    auto left = [entry](QQuickItem *item) { return item->mapToItem(entry, QPointF()).x() - 6; };
    // Gives null both for an item that was not created and for one that is hidden, so either way
    // of leaving something out passes.
    auto shown = [&](const char *objectName) {
        QQuickItem *item = f.find(objectName, entry);
        return item && item->isVisible() ? item : nullptr;
    };
    // The positions below hang on the width of the name, so nothing is measured before it has one.
    QTRY_VERIFY(name->width() > 0);
    for (const char *other : {"roleBadge", "announcementMark"})
        QCOMPARE(bool(shown(other)), lead == other);
    // With a badge 30 pixels wide, say, the badge runs from 10 to 40 and the name starts at 50.
    // Without one the name itself starts at 10.
    const qreal nameLeft
        = lead.isEmpty() ? 10 : left(shown(qPrintable(lead))) + shown(qPrintable(lead))->width() + 10;
    if (!lead.isEmpty())
        QCOMPARE(left(shown(qPrintable(lead))), 10.0);
    QCOMPARE(left(name), nameLeft);
    QCOMPARE(left(time), nameLeft + name->width() + 10);
    // The message came with a date, "2026-12-26 10:00:00", and the header shows just the time of
    // day.
    QVERIFY(time->property("text").toString().startsWith("10:00"));
    QQuickItem *remove = shown("deleteButton");
    QCOMPARE(bool(remove), type == "announcement");
    if (remove)
        QCOMPARE(left(remove) + remove->width(), headerWidth - 10);
    QVERIFY(!shown("tipLine"));
    // An announcement's header and body lie on grey: nothing white may
    // cover the body's; other rows draw nothing behind their text.
    const QColor behindBody
        = entry->property("editor").value<QQuickItem *>()->property("color").value<QColor>();
    if (type == "announcement") {
        QCOMPARE(behindBody, QColor("#f5f5f5"));
        QQuickItem *background = shown("headerBackground");
        QVERIFY(background);
        QCOMPARE(background->property("color").value<QColor>(), QColor("#f5f5f5"));
        QCOMPARE(left(background), 0.0);
        QCOMPARE(background->width(), headerWidth);
    } else {
        QCOMPARE(behindBody.alpha(), 0);
        QVERIFY(!shown("headerBackground"));
    }
}

// A nickname is the sender's own text: a tag in it is shown as it stands,
// and fetches nothing.
void tst_ChatBoards::discussNicknameIsNotMarkup()
{
    QVERIFY(f.load("HxDiscussBoard.qml"));
    // The picture's address leads to the web peer, so a nickname taken for rich text would betray
    // itself by a GET request there.
    const QString nickname
        = QStringLiteral("<img src=\"%1\" width=\"4\" height=\"4\">Bob").arg(f.m_web.url("/face.png").toString());
    QVERIFY(publishBoard(1766743200991LL, "s9", "student", "hello", nickname));
    QQuickItem *entry = nullptr;
    QTRY_VERIFY((entry = f.find("entry_1766743200991")));
    QQuickItem *name = f.find("nameText", entry);
    QTRY_VERIFY(name->width() > 0);
    QTest::qWait(300);
    QCOMPARE(f.m_web.requestCount("GET", "/face.png"), 0);
    // The whole text, tag and all, runs past the name's room.
    QVERIFY(name->property("truncated").toBool());
}

// The teachers' view keeps assistants as well: of the three messages, 22 and 23 stay and the
// student's 21 goes. Going back brings all three again, so the filter loses nothing.
void tst_ChatBoards::discussOnlyTeacher()
{
    QVERIFY(f.load("HxDiscussBoard.qml"));
    QVERIFY(publishBoard(21, "s1", "student", "a student"));
    QVERIFY(publishBoard(22, "t2", "teacher", "a teacher"));
    QVERIFY(publishBoard(23, "a1", "assistant", "an assistant"));
    QQuickItem *list = f.find("discussList");
    QTRY_COMPARE(list->property("count").toInt(), 3);
    QMetaObject::invokeMethod(f.find("discussView"), "onlyTeacher");
    QTRY_COMPARE(list->property("count").toInt(), 2);
    QTRY_VERIFY(!f.find("entry_21"));
    QMetaObject::invokeMethod(f.find("discussView"), "allMessage");
    QTRY_COMPARE(list->property("count").toInt(), 3);
}

void tst_ChatBoards::addRows(int first, int count, const QString &userID)
{
    // Appends straight to the handler, without the broker, so hundreds of rows take no round
    // trips. The ids run from first to first + count - 1: addRows(31, 5, "s2") makes 31 to 35.
    QObject *rows = f.kernelPart("studentDiscussListViewHandler");
    for (int id = first; id < first + count; ++id) {
        QVERIFY(QMetaObject::invokeMethod(rows, "slotAppendData", Q_ARG(bool, true),
                                          Q_ARG(QVariantMap,
                                                (QVariantMap {{"userName", "N" + userID},
                                                              {"userID", userID},
                                                              {"messageID", id},
                                                              {"userType", "student"},
                                                              {"time", "10:00:00"},
                                                              {"isSpecialMessage", 0},
                                                              {"messageBody", QString("row %1").arg(id)}}))));
    }
}

// A page of the chat history as the server sends it, newest first.
QJsonArray tst_ChatBoards::historyPage(int newest, int count)
{
    // Two ids are in play: the outer one is what paging goes by, the inner one, ten times as
    // large, names the row. historyPage(500, 20) holds 500 down to 481, shown as entry_5000 down
    // to entry_4810. A mix-up of the two shows at once.
    QJsonArray page;
    for (int id = newest; id > newest - count; --id) {
        const QJsonObject data {
            {"nickname", "Wang"},
            {"uuid", "s1"},
            {"id", double(id * 10)},
            {"user_type", "student"},
            {"time", "2026-12-26 08:00:00"},
            {"content", QJsonArray {QJsonObject {{"type", "text"}, {"data", QString::number(id)}}}}};
        page << QJsonObject {{"id", id}, {"content", QJsonObject {{"path", "p"}, {"data", data}}}};
    }
    return page;
}

// From the top of the list, dragged 150 px further down and let go.
void tst_ChatBoards::pullDown(QQuickItem *list)
{
    // The top of a ListView lies at originY, which need not be 0, above all after rows were added
    // in front.
    list->setProperty("contentY", list->property("originY"));
    const QPoint from = list->mapToScene(QPointF(list->width() / 2, 40)).toPoint();
    QTest::mousePress(f.view.get(), Qt::LeftButton, Qt::NoModifier, from);
    // Fifteen steps of 10 pixels with a pause each: a single jump would not look like a drag to
    // the list.
    for (int dy = 10; dy <= 150; dy += 10)
        QTest::mouseMove(f.view.get(), from + QPoint(0, dy), 10);
    QTest::mouseRelease(f.view.get(), Qt::LeftButton, Qt::NoModifier, from + QPoint(0, 150), 10);
}

void tst_ChatBoards::discussUnreadWhilePinned()
{
    QVERIFY(f.load("HxDiscussBoard.qml"));
    QObject *view = f.find<QObject>("discussView");
    QQuickItem *list = f.find("discussList");
    // Looks the item up at each call and gives an empty text while it does not exist, so it can be
    // polled.
    const auto unreadText = [&] {
        QQuickItem *text = f.find("unreadText");
        return text ? text->property("text").toString() : QString();
    };
    // Rows of somebody else, enough of them to overflow the list.
    addRows(1, 30, "s1");
    // Laid out (the list follows the end with the next frame) and at its end.
    QTRY_VERIFY(list->property("contentHeight").toReal() > list->height()
                && list->property("atYEnd").toBool());
    QCOMPARE(view->property("unreadMessageCount").toInt(), 0);
    // Scrolled away from the bottom: what comes now is unread.
    list->setProperty("contentY", list->property("originY"));
    // Without waiting for the pinned state, the rows added next could still be followed and count
    // as read.
    QTRY_VERIFY(view->property("isPin").toBool());
    addRows(31, 5, "s2");
    QTRY_COMPARE(view->property("unreadMessageCount").toInt(), 5);
    QTRY_COMPARE(unreadText(), QString("5unread message"));
    QVERIFY(!list->property("atYEnd").toBool());
    // 5 and 995 make 1000, the first count shown as "999+". The property itself goes on counting
    // past what is shown.
    addRows(36, 995, "s2");
    QTRY_COMPARE(view->property("unreadMessageCount").toInt(), 1000);
    QTRY_COMPARE(unreadText(), QString("999+unread message"));
    // The button takes the list to its end, and everything counts as read.
    f.click(f.find("unreadButton"));
    QTRY_VERIFY(list->property("atYEnd").toBool());
    QTRY_COMPARE(view->property("unreadMessageCount").toInt(), 0);
    QVERIFY(!f.find("unreadButton"));
    // Pinned again, the user's own message still goes to the end.
    list->setProperty("contentY", list->property("originY"));
    QTRY_VERIFY(view->property("isPin").toBool());
    // "t1" is the user of this session, so the pinned list goes to its end and the row does not
    // count as unread.
    addRows(2000, 1, "t1");
    QTRY_VERIFY(list->property("atYEnd").toBool());
    QTRY_COMPARE(view->property("unreadMessageCount").toInt(), 0);
}

// Rows faster than frames, as a burst brings them: the list follows the end
// once they are shown, and trims its oldest one by one as they come; more
// than one row over at its end would reload the newest 100 from the cache,
// the rows shown made anew.
void tst_ChatBoards::discussFollowsABurst()
{
    QVERIFY(f.load("HxDiscussBoard.qml"));
    QQuickItem *list = f.find("discussList");
    auto *rows = f.kernelPart("studentDiscussListViewHandler")
                     ->property("discussDatas")
                     .value<QAbstractListModel *>();
    QVERIFY(rows);
    // Created before the rows come, so a reset during the burst is counted as well.
    QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
    addRows(3001, 150, "s1");
    // Holds at once, with no frame in between: the trimming is done while the rows are appended.
    // Of 3001 to 3150 the newest hundred are left, 3051 to 3150.
    QCOMPARE(list->property("count").toInt(), 100);
    QQuickItem *last = nullptr;
    QTRY_VERIFY((last = f.find("entry_3150")) && list->property("atYEnd").toBool());
    // The last row has to lie fully in view; the extra pixel allows for rounding.
    QVERIFY(last->y() + last->height() <= list->property("contentY").toReal() + list->height() + 1);
    QCOMPARE(f.find<QObject>("discussView")->property("isPin").toBool(), false);
    QCOMPARE(reset.count(), 0);
}

// Rows a few milliseconds apart, as a busy room brings them: the list
// follows the end while they come (not at every row), and the last row,
// come right after a follow, is followed too once the stream stops, with no
// frame or row after it to bring that.
void tst_ChatBoards::discussFollowsAStream()
{
    QVERIFY(f.load("HxDiscussBoard.qml"));
    QQuickItem *list = f.find("discussList");
    QObject *view = f.find<QObject>("discussView");
    // Each follow moves and draws every row shown: at most one for each
    // interval, however fast the rows come.
    QSignalSpy follows(view, SIGNAL(lastFollowChanged()));
    QVERIFY(follows.isValid());
    QElapsedTimer clock;
    clock.start();
    int next = 4001;
    const int last = 4080;
    bool followedMeanwhile = false;
    QTimer stream;
    // Eighty rows, 4001 to 4080, at least 3 ms apart, so the stream lasts some 240 ms or longer.
    stream.setInterval(3);
    // Adds one row per tick and stops the timer after 4080. Being at the end is looked at only
    // past the first forty rows, since a list that does not yet fill its height is at its end
    // without following anything.
    connect(&stream, &QTimer::timeout, this, [&] {
        addRows(next++, 1, "s1");
        if (next > last)
            stream.stop();
        else if (next > 4040 && list->property("atYEnd").toBool())
            followedMeanwhile = true;
    });
    stream.start();
    // The waiting runs the event loop, and that in turn runs the timer.
    QTRY_VERIFY(!stream.isActive());
    const qint64 streamed = clock.elapsed();
    const int interval = view->property("followInterval").toInt();
    QVERIFY(interval > 0);
    // One follow for each full interval and one for the start. With an interval of 100 ms, for
    // example, a stream of 450 ms allows 4 + 1 = 5.
    QVERIFY2(follows.count() <= streamed / interval + 1,
             qPrintable(QString("%1 follows in %2 ms").arg(follows.count()).arg(streamed)));
    QQuickItem *shown = nullptr;
    QTRY_VERIFY((shown = f.find(QStringLiteral("entry_%1").arg(last))) && list->property("atYEnd").toBool());
    QVERIFY(shown->y() + shown->height() <= list->property("contentY").toReal() + list->height() + 1);
    QVERIFY(followedMeanwhile);
    QCOMPARE(view->property("isPin").toBool(), false);
}

void tst_ChatBoards::discussPullLoadsOlderPages()
{
    // The route has to stand before the board is loaded and asks for its first page, the ids 500
    // to 481.
    f.m_web.addRoute("GET", "/api/user/getChats", ChatQmlFixture::envelope(historyPage(500, 20)));
    QVERIFY(f.load("HxDiscussBoard.qml"));
    f.kernel()->setProperty("password", "pw");
    QQuickItem *list = f.find("discussList");
    QTRY_COMPARE(list->property("count").toInt(), 20);
    // The link is looked up afresh at each call. It must exist by then, so the head item is
    // awaited first.
    const auto link = [&] { return f.find("loadLink")->property("text").toString(); };
    QTRY_VERIFY(f.find("headItem") && f.find("headItem")->isVisible());
    QVERIFY(link().contains("more message"));

    // Pulled past the top: the next older page, the rows in view kept in place.
    f.m_web.addRoute("GET", "/api/user/getChats", ChatQmlFixture::envelope(historyPage(480, 20)));
    f.m_web.clearRequests();
    pullDown(list);
    // 20 rows of the first page and 20 of the older one.
    QTRY_COMPARE(list->property("count").toInt(), 40);
    // The next page is asked for by the oldest paging id at hand, 481, and not by the row id 4810.
    QCOMPARE(f.m_web.requests("GET", "/api/user/getChats").last().query.queryItemValue("last_id"), "481");
    QTRY_VERIFY(f.find("loadLink")->isVisible());
    QVERIFY(link().contains("more message"));
    // The older page lies above: the view stays down with the rows it showed.
    QQuickItem *oldTop = f.find("entry_4810");
    QVERIFY(oldTop);
    QTRY_VERIFY(oldTop->y() + oldTop->height() >= list->property("contentY").toReal());
    QVERIFY(!list->property("atYBeginning").toBool());

    // A failed page leaves the link to ask again.
    f.m_web.addRoute("GET", "/api/user/getChats", ChatQmlFixture::envelope(QJsonObject {{"a", 1}}));
    // This time the reply holds an object without any messages where a page is expected, which
    // counts as a failed load. The rows already there stay.
    pullDown(list);
    QTRY_VERIFY(link().contains("load failed,please reload"));
    QCOMPARE(list->property("count").toInt(), 40);
    f.m_web.addRoute("GET", "/api/user/getChats", ChatQmlFixture::envelope(historyPage(460, 20)));
    // Back to the top, so that the link lies in view and can be clicked.
    list->setProperty("contentY", list->property("originY"));
    f.click(f.find("loadLink"));
    QTRY_COMPARE(list->property("count").toInt(), 60);
    QTRY_VERIFY(link().contains("more message"));
    // The fixture serves the tests after this one too; with the route left in place, their boards
    // would start with history rows.
    f.m_web.removeRoute("GET", "/api/user/getChats");
}

// Staff messages go out on a topic of their own, manage_r1, with their own path. A student's
// message arriving on the room's topic meanwhile must leave the half-typed text alone.
void tst_ChatBoards::administrationSendsOnTheStaffTopic()
{
    QVERIFY(f.load("HxAdministrationBoard.qml"));
    focusInput();
    type("staff only");
    QVERIFY(publishBoard(31, "s1", "student", "a student meanwhile"));
    QTest::qWait(200);
    QCOMPARE(inputText(), QString("staff only"));
    QTest::keyClick(f.view.get(), Qt::Key_Return);
    QTRY_VERIFY(!f.m_peer.messages("manage_r1").isEmpty());
    const QJsonObject envelope
        = QJsonDocument::fromJson(f.m_peer.messages("manage_r1").first().payload).object();
    QCOMPARE(envelope.value("path").toString(), QString("chat/teacher_message_create"));
    QVERIFY(QJsonDocument(envelope).toJson().contains("staff only"));
    QTRY_COMPARE(inputText(), QString());
}

void tst_ChatBoards::administrationTeacherListSizing()
{
    QVERIFY(f.load("HxAdministrationBoard.qml"));
    QQuickItem *zoom = f.find("zoomBar");
    QQuickItem *teachers = f.find("teacherView");
    QObject *view = f.find<QObject>("administrationView");
    // Four members, one more than the list shows at first. Their ids are t2 to t5, so the user's
    // own t1 is not among them.
    QVariantList staff;
    for (int i = 1; i <= 4; ++i)
        staff << QVariantMap {{"userID", QString("t%1").arg(i + 1)},
                              {"userName", QString("T%1").arg(i)},
                              {"userType", "teacher"},
                              {"messageID", i}};
    QVERIFY(QMetaObject::invokeMethod(f.kernelPart("teacherListViewHandler"), "slotAppendData",
                                      Q_ARG(QVariantList, staff)));
    QTRY_VERIFY(zoom->isVisible());
    QTRY_COMPARE(teachers->height(), 132.0); // three rows at first
    f.click(zoom);
    // A row is 44 pixels high: three of them make the 132 of the folded list, all four make 176.
    // The same bar folds it again.
    QTRY_COMPARE(teachers->height(), 4 * 44.0);
    f.click(zoom);
    QTRY_COMPARE(teachers->height(), 132.0);
    QCOMPARE(view->property("tipText").toString(), QString("no speaker"));
    QCOMPARE(teachers->property("isListViewInteractive").toBool(), false);
}

// Makes main() with the application object and runs the private slots in the order they are
// declared. The moc output is included after it because the class with Q_OBJECT is declared in a
// source file, not in a header.
QTEST_MAIN(tst_ChatBoards)
#include "tst_chatboards.moc"
