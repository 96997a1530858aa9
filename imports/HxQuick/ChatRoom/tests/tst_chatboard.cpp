/*
 * Checks both chat boards end to end: a message sent through the kernel's interfaces is followed
 * to the broker and back into the row model, and messages published by the peer are followed to
 * rows and alerts. The broker, web server and service connection are set up once in initTestCase()
 * and shared, while init() builds a new kernel before each test and each data row, so models start
 * empty. Delivery is asynchronous, so tests wait for an expected row or alert first and only then
 * check details or absences. Time parsing and face names are checked directly, without the broker.
 */
#include "chatboardfixture.h"
#include <hxtestlogcapture.h>
#include "hxboardreceiver.h"
#include "hxmessagecontent.h"
#include "hxstudentmessageinterface.h"
#include "hxteachermessageinterface.h"

#include <QDateTime>
#include <QGuiApplication>

#include <time.h>

// The two boards' chat messages, from the teacher's send to the row, and
// from another member's publication to the row.
class tst_ChatBoard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(f.start()); }
    // Qt Test calls this for each data row too, so no row of a table sees messages or the last
    // message time of the one before.
    void init() { f.newKernel(); }
    // Drops the last kernel while the broker and the web server are still running.
    void cleanupTestCase() { f.kernel.reset(); }

    void sendPublishesAndShowsOnlyTheEcho_data();
    void sendPublishesAndShowsOnlyTheEcho();
    void separatorFollowsFiveMinutes();
    void timeIsCutToTheTimeOfDay_data();
    void timeIsCutToTheTimeOfDay();
    void messageTimesReadAsQtReadsThem_data();
    void messageTimesReadAsQtReadsThem();
    void incompleteMessageIsNotShown();
    void onlyTheKnownFacesAreShown_data();
    void onlyTheKnownFacesAreShown();
    void unknownRoleShowsAsStudent();
    void teacherMentionsReachTheHost();
    void everyAdministrationMessageRaisesTheAlert();

private:
    ChatBoardFixture f;
};

void tst_ChatBoard::sendPublishesAndShowsOnlyTheEcho_data()
{
    QTest::addColumn<bool>("discussBoard");
    QTest::newRow("discussion") << true;
    QTest::newRow("administration") << false;
}

// The content holds a "<" and a face, so one message covers the JSON envelope, the escaping and
// the image markup.
void tst_ChatBoard::sendPublishesAndShowsOnlyTheEcho()
{
    QFETCH(bool, discussBoard);
    const QString topic = discussBoard ? "chat_r1" : "manage_r1";
    HxDiscussListViewHandler *handler = discussBoard ? f.student() : f.teacher();
    const QString content = R"([{"type":"text","data":"a<b"},{"type":"face","data":"face_2.png"}])";
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    if (discussBoard)
        f.kernel->studentMessageInterface()->slotSendMessage(content);
    else
        f.kernel->teacherMessageInterface()->slotSendMessage(content);
    // Sending adds no row by itself; the row awaited further down comes from the message the
    // broker delivers back to the service.
    QCOMPARE(f.rows(handler)->size(), 0);
    QVERIFY(f.m_peer.waitForMessages(1));
    const QList<HxTestMqttMessage> sent = f.m_peer.messages(topic);
    QCOMPARE(sent.size(), 1);
    const QJsonObject envelope = QJsonDocument::fromJson(sent.first().payload).object();
    QCOMPARE(envelope.value("path").toString(),
             discussBoard ? "chat/student_message_create" : "chat/teacher_message_create");
    const QJsonObject data = envelope.value("data").toObject();
    // QJsonObject keeps its keys sorted, so this list is alphabetical and also fails on an extra
    // field.
    QCOMPARE(data.keys(), (QStringList {"content", "id", "nickname", "time", "user_type", "uuid"}));
    QCOMPARE(data.value("nickname").toString(), "Teacher Li");
    QCOMPARE(data.value("uuid").toString(), "t1");
    QCOMPARE(data.value("user_type").toString(), "teacher");
    QCOMPARE(data.value("content").toArray(), QJsonDocument::fromJson(content.toUtf8()).array());
    // The id has to be a millisecond time taken no earlier than the start of the send.
    QVERIFY(data.value("id").toDouble() >= before);
    QVERIFY(QDateTime::fromString(data.value("time").toString(), "yyyy-MM-dd hh:mm:ss").isValid());

    QTRY_COMPARE(f.rows(handler)->size(), 1);
    HxDiscussListViewData *row = f.rows(handler)->at(0);
    QCOMPARE(row->userName(), "Teacher Li");
    QCOMPARE(row->messageID(), qlonglong(data.value("id").toDouble()));
    // section(' ', 1) takes everything after the first blank: "2020-03-11 09:30:05" becomes
    // "09:30:05".
    QCOMPARE(row->time(), data.value("time").toString().section(' ', 1));
    QCOMPARE(row->headImage(), "qrc:/HxQuick/ChatRoom/1.0/icons/headimage/teacher.png");
    // The text's "<" must arrive as an entity, or the row would read it as markup. The two boards
    // differ by one blank before the closing "/>" of the image, which the placeholder fills in.
    QCOMPARE(row->messageBody(),
             QString("a&lt;b<img src=\"qrc:/HxQuick/ChatRoom/1.0/icons/emoji/face_2.png\" width=\"18\" "
                     "height=\"18\"%1/>")
                 .arg(discussBoard ? " " : ""));
}

void tst_ChatBoard::separatorFollowsFiveMinutes()
{
    QSignalSpy added(f.student(), &HxDiscussListViewHandler::signalDataAdded);
    // The first message never gets a tip; 299 s later none; 300 s later one.
    QVERIFY(f.publishStudent(f.boardData(1, "2020-03-11 09:00:00", f.text("a"))));
    QVERIFY(f.publishStudent(f.boardData(2, "2020-03-11 09:04:59", f.text("b"))));
    QVERIFY(f.publishStudent(f.boardData(3, "2020-03-11 09:09:59", f.text("c"))));
    // Three messages make four rows, because the tip is a row of its own.
    QTRY_COMPARE(f.rows(f.student())->size(), 4);
    auto *rows = f.rows(f.student());
    QCOMPARE(rows->at(0)->messageID(), 1);
    QCOMPARE(rows->at(1)->messageID(), 2);
    // The tip stands directly before the message that caused it and shows that message's time,
    // 09:09:59, cut to hours and minutes. It has no sender and id 0.
    QCOMPARE(rows->at(2)->isSpecialMessage(), 1);
    QCOMPARE(rows->at(2)->messageBody(), "09:09");
    QCOMPARE(rows->at(2)->userName(), QString());
    QCOMPARE(rows->at(2)->messageID(), 0);
    QCOMPARE(rows->at(3)->messageID(), 3);
    // The signal comes once per row, tips included: the tip's carries an empty string, the
    // message's the sender's uuid.
    QCOMPARE(added.size(), 4);
    QCOMPARE(added.at(2).first().toString(), QString());
    QCOMPARE(added.at(3).first().toString(), "s1");
}

// The rule behind the table: a time with exactly one blank shows the part after it, anything else
// shows nothing. " 09:30:05" still has two parts, the first of them empty, while "2020-03-11
// 09:30:05 +8" has three.
void tst_ChatBoard::timeIsCutToTheTimeOfDay_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("shown");
    QTest::newRow("date and time") << "2020-03-11 09:30:05"
                                   << "09:30:05";
    QTest::newRow("no blank") << "2020-03-11T09:30:05"
                              << "";
    QTest::newRow("two blanks") << "2020-03-11 09:30:05 +8"
                                << "";
    QTest::newRow("blank first") << " 09:30:05"
                                 << "09:30:05";
}

void tst_ChatBoard::timeIsCutToTheTimeOfDay()
{
    QFETCH(QString, time);
    QFETCH(QString, shown);
    QVERIFY(f.publishStudent(f.boardData(7, time, f.text("x"))));
    // The row has to appear even when its time cannot be cut; only the time shown is then empty.
    QTRY_COMPARE(f.rows(f.student())->size(), 1);
    QCOMPARE(f.rows(f.student())->at(0)->time(), shown);
}

void tst_ChatBoard::messageTimesReadAsQtReadsThem_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QStringList>("times");
    // Mixes plain times with near misses: 29 February in a leap year and in a common one, 31
    // April, hour 24, minute 60, single digits, a "T" or a trailing blank, full-width digits and
    // year 0. No expected result is listed, since Qt's own parsing is the judge.
    const QStringList plain {"2020-03-11 09:30:05", "2020-03-11 23:59:59", "2020-03-12 00:00:00",
                             "2024-02-29 12:00:00", "2023-02-29 12:00:00", "2023-04-31 08:00:00",
                             "1999-12-31 23:59:59", "2020-03-11 24:00:00", "2020-03-11 09:60:00",
                             "2020-3-11 9:30:05", "2020-03-11T09:30:05", "2020-03-11 09:30:05 ",
                             "", "not a time", "２０２０-03-11 09:30:05", "0000-01-01 00:00:00"};
    QTest::newRow("Shanghai") << QByteArray("Asia/Shanghai") << plain;
    QTest::newRow("UTC") << QByteArray("UTC") << plain;
    // The hours around changes of the offset, in both directions.
    QTest::newRow("Berlin") << QByteArray("Europe/Berlin")
                            << (plain + QStringList {"2020-03-29 01:59:59", "2020-03-29 02:30:00",
                                                     "2020-03-29 03:00:00", "2020-10-25 01:59:59",
                                                     "2020-10-25 02:30:00", "2020-10-25 03:00:00",
                                                     "2020-10-25 02:30:00", "2020-03-29 02:30:00"});
    // On 14 March 2021 the clock jumped from 02:00 to 03:00, so 02:15 did not exist; on 7 November
    // 01:30 came twice.
    QTest::newRow("New York") << QByteArray("America/New_York")
                              << (plain + QStringList {"2021-03-14 02:15:00", "2021-11-07 01:30:00",
                                                       "2021-11-07 02:00:00"});
    // The shift here is 30 minutes, which breaks code that assumes whole hours: 01:45 came twice
    // on 4 April 2021, and 02:15 was skipped on 3 October.
    QTest::newRow("Lord Howe, half an hour") << QByteArray("Australia/Lord_Howe")
                                             << QStringList {"2021-04-04 01:45:00", "2021-04-04 02:00:00",
                                                             "2021-10-03 02:15:00", "2021-10-03 02:45:00"};
}

void tst_ChatBoard::messageTimesReadAsQtReadsThem()
{
    QFETCH(QByteArray, zone);
    QFETCH(QStringList, times);
    // qgetenv() gives an empty array both for an unset and for an empty variable, so the
    // difference is kept separately.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    const QByteArray previous = qgetenv("TZ");
    qputenv("TZ", zone);
    // Makes the C library read the changed TZ now; local time conversions in this process depend
    // on it.
    tzset();
    HxBoardReceiver receiver; // one for the whole list: its kept offset is under test too
    for (const QString &time : times) {
        const QDateTime qt = QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // Starts at a value that is neither the expected 0 nor a likely time, so a failing call
        // that leaves it untouched is noticed.
        qint64 seconds = -1;
        QString clock;
        const bool ok = receiver.secondsOf(time, &seconds, &clock);
        QCOMPARE(ok, qt.isValid());
        // For a time Qt rejects, the receiver has to return false and also set the seconds to 0.
        QCOMPARE(seconds, qt.isValid() ? qt.toSecsSinceEpoch() : 0);
        if (ok)
            QCOMPARE(clock, qt.toString(QStringLiteral("hh:mm")));
    }
    // An unset TZ is removed again instead of being set empty, because the C library takes an
    // empty TZ as UTC and not as the system's zone.
    if (hadZone)
        qputenv("TZ", previous);
    else
        qunsetenv("TZ");
    tzset();
}

void tst_ChatBoard::incompleteMessageIsNotShown()
{
    QJsonObject data = f.boardData(1, "2020-03-11 09:00:00", f.text("lost"));
    data.remove("uuid");
    QVERIFY(f.publishStudent(data));
    // Empty content is not a missing field: this message is shown, with an empty body.
    QVERIFY(f.publishStudent(f.boardData(2, "2020-03-11 09:00:00", QJsonArray())));
    // The second message also serves as a marker: it was published later on the same topic, so
    // once its row is there the first one has had its turn. The short wait leaves room for a late
    // row, and id 2 proves which message was shown.
    QTRY_COMPARE(f.rows(f.student())->size(), 1);
    QTest::qWait(100);
    QCOMPARE(f.rows(f.student())->size(), 1);
    QCOMPARE(f.rows(f.student())->at(0)->messageID(), 2);
    QCOMPARE(f.rows(f.student())->at(0)->messageBody(), QString());
}

// The accepted names run from face_0.png to face_47.png, in exactly that spelling.
void tst_ChatBoard::onlyTheKnownFacesAreShown_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("shown");
    for (const char *known : {"face_0.png", "face_9.png", "face_10.png", "face_39.png", "face_47.png"})
        QTest::newRow(known) << QString::fromLatin1(known) << true;
    // Each name misses by one thing: a number beyond 47, a leading zero, no number, other letter
    // case, extra text or a path. The one with a line break matters because "$" in a regular
    // expression also matches before a final newline.
    for (const char *unknown : {"face_48.png", "face_50.png", "face_05.png", "face_00.png", "face_.png",
                                "face_100.png", "face_1.PNG", "face_1.png.png", "xface_1.png", "face_-1.png",
                                "face_1.png\n", "face_ 1.png", "../face_1.png"})
        QTest::newRow(unknown) << QString::fromLatin1(unknown).replace("\\n", "\n") << false;
    // An Arabic-Indic digit one, which Unicode-aware digit tests accept although the file name has
    // to use ASCII digits.
    QTest::newRow("other digits") << QString::fromUtf8("face_\u0661.png") << false;
}

void tst_ChatBoard::onlyTheKnownFacesAreShown()
{
    QFETCH(QString, name);
    QFETCH(bool, shown);
    // Calls the converter directly, so neither a kernel nor a message is involved in this result.
    const QString body
        = HxMessageContent::fromJson(QJsonArray {QJsonObject {{"type", "face"}, {"data", name}}},
                                     HxMessageContent::Student)
              .body;
    // A refused name leaves the body empty: it appears neither in an image address nor as text.
    QCOMPARE(body, shown ? "<img src=\"qrc:/HxQuick/ChatRoom/1.0/icons/emoji/" + name
                               + "\" width=\"18\" height=\"18\" />"
                         : QString());
}

void tst_ChatBoard::unknownRoleShowsAsStudent()
{
    // "announcement" rows carry edit and delete buttons: a member's message
    // must not pass for one.
    QVERIFY(f.publishStudent(f.boardData(1, "2020-03-11 09:00:00", f.text("x"), "announcement")));
    QVERIFY(f.publishStudent(f.boardData(2, "2020-03-11 09:00:00", f.text("y"), "host")));
    QTRY_COMPARE(f.rows(f.student())->size(), 2);
    // The role itself is replaced, not just the picture, so whatever depends on userType() treats
    // the row as a student's. "host" is a known role and stays.
    QCOMPARE(f.rows(f.student())->at(0)->userType(), "student");
    QCOMPARE(f.rows(f.student())->at(0)->headImage(),
             "qrc:/HxQuick/ChatRoom/1.0/icons/headimage/student.png");
    QCOMPARE(f.rows(f.student())->at(1)->userType(), "host");
}

void tst_ChatBoard::teacherMentionsReachTheHost()
{
    QSignalSpy alerts(f.kernel.get(), &HxChatKernel::atTheTeacher);
    // A mention's data is "name,id": "Zhang,t7" puts "@Zhang " into the text and t7 into the list
    // of ids. The entry without a comma and the image with unusable data show how broken parts are
    // handled.
    const QJsonArray content {
        QJsonObject {{"type", "@"}, {"data", "Zhang,t7"}},
        QJsonObject {{"type", "text"}, {"data", "look"}},
        QJsonObject {{"type", "face"}, {"data", "face_1.png"}},
        QJsonObject {{"type", "@"}, {"data", "Li,t1"}},
        QJsonObject {{"type", "@"}, {"data", "nocomma"}},
        QJsonObject {{"type", "image"}, {"data", "bad"}},
    };
    QVERIFY(f.publishTeacher(f.boardData(5, "2020-03-11 09:00:00", content, "assistant")));
    QTRY_COMPARE(alerts.size(), 1);
    // The list has all mentioned ids in content order, t7 as well as the local user's t1, so it is
    // not narrowed to this user.
    QCOMPARE(alerts.first().at(0).toList(), (QVariantList {"t7", "t1"}));
    // The alert is plain text: a face becomes "[face]", an image "[image]", and the mention
    // without a comma vanishes.
    QCOMPARE(alerts.first().at(1).toString(), "Wang(assistant):@Zhang look[face]@Li [image]");
    QTRY_COMPARE(f.rows(f.teacher())->size(), 1);
    // The row keeps markup where the alert has words: the face is an image, and the image with bad
    // data leaves only its line break.
    QCOMPARE(f.rows(f.teacher())->at(0)->messageBody(),
             "@Zhang look<img src=\"qrc:/HxQuick/ChatRoom/1.0/icons/emoji/face_1.png\" width=\"18\" "
             "height=\"18\"/>@Li <br />");
    // A message on manage_r1 belongs to the teachers' board alone.
    QCOMPARE(f.rows(f.student())->size(), 0);
}

void tst_ChatBoard::everyAdministrationMessageRaisesTheAlert()
{
    QSignalSpy alerts(f.kernel.get(), &HxChatKernel::atTheTeacher);
    QJsonObject data = f.boardData(5, "2020-03-11 09:00:00",
                                   QJsonArray {QJsonObject {{"type", "@"}, {"data", "Li,t1"}}}, "guest");
    // Without a time the message is incomplete and gets no row, yet the alert still has to come.
    data.remove("time");
    QVERIFY(f.publishTeacher(data));
    QTRY_COMPARE(alerts.size(), 1);
    QCOMPARE(alerts.first().at(0).toList(), QVariantList {"t1"});
    // A role outside the four has no word between the parentheses.
    QCOMPARE(alerts.first().at(1).toString(), "Wang():@Li ");
    // The alert has already arrived by now; the extra wait gives a wrongly added row time to show
    // up before the model is checked.
    QTest::qWait(100);
    QCOMPARE(f.rows(f.teacher())->size(), 0);
}

int main(int argc, char *argv[])
{
    // Created before the test object, whose fixture members are constructed with it, and destroyed
    // after them.
    QGuiApplication app(argc, argv);
    tst_ChatBoard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_chatboard.moc"
