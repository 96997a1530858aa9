// The routes a lesson in progress calls, with the room's demo data, and the
// MQTT messages with which a classroom server confirms each change to the
// room (the clients act on those, not on the HTTP answers).
#include "hxclassroom.h"

#include <hxtestutils.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QTimer>
#include <QUuid>

namespace {

// Answers HTTP routes from members held in memory and pairs changes to them with a message for the
// clients. initLessonData() fills those members first; userApi() then serves the clock and the
// chat history, while lesson() picks a route by path, checks the method, changes the state and
// hands the message to publishLater() or publishChatLater() before it returns its answer.
// Announcements, questions, answers and chat records draw their ids from one counter,
// m_nextMessageId, so an id is not reused between them. The helpers at the top give times, answers
// and pages one common shape.
const char TimeFormat[] = "yyyy-MM-dd hh:mm:ss";
const int PerPage = 10;

// Local time as text, unlike the getTime route, which answers in seconds since the epoch.
QString now()
{
    return QDateTime::currentDateTime().toString(QLatin1String(TimeFormat));
}

// The same format, counted back from now: at 10:15:00, ago(600) ends in 10:05:00.
QString ago(int seconds)
{
    return QDateTime::currentDateTime().addSecs(-seconds).toString(QLatin1String(TimeFormat));
}

// The code travels inside the JSON body beside "msg"; json() is not handed it as an HTTP status.
// Null or undefined data leaves the "data" key out, whereas an empty object or array keeps it, so
// envelope() and envelope(QJsonObject()) give different answers.
HxTestHttpResponse envelope(const QJsonValue &data = QJsonValue(), int code = 200,
                            const QString &msg = QStringLiteral("ok"))
{
    QJsonObject object {{QStringLiteral("code"), code}, {QStringLiteral("msg"), msg}};
    if (!data.isUndefined() && !data.isNull())
        object.insert(QStringLiteral("data"), data);
    return HxTestHttpResponse::json(object);
}

// Message content is a list of typed parts, not a plain string; readers pick the parts of type
// "text" and join them.
QJsonArray text(const QString &words)
{
    return QJsonArray {QJsonObject {{"type", "text"}, {"data", words}}};
}

// One page of a list, newest first, as the paged routes answer.
QJsonObject page(const QJsonArray &oldestFirst, int number)
{
    // Rounds up, with one page even for an empty list: 0 entries give 1, 10 give 1 and 11 give (11
    // + 9) / 10 = 2.
    const int lastPage = qMax(1, (int(oldestFirst.size()) + PerPage - 1) / PerPage);
    // A missing or unreadable page parameter arrives as 0 and becomes page 1; a number past the
    // end becomes the last page.
    number = qBound(1, number, lastPage);
    QJsonArray data;
    // i counts from the newest entry, while the list is stored oldest first, hence the mirrored
    // index. With 12 entries, page 2 runs i = 10 and 11 and reads indexes 1 and 0, the two oldest.
    for (int i = (number - 1) * PerPage; i < qMin(int(oldestFirst.size()), number * PerPage); ++i)
        data.append(oldestFirst.at(oldestFirst.size() - 1 - i));
    return QJsonObject {{"current_page", number}, {"last_page", lastPage}, {"per_page", PerPage}, {"data", data}};
}

// Returns the index of the first match or -1. Going through QVariant lets an id stored as a number
// or as numeric text match; an entry without the key reads as 0. The index holds only until the
// list changes.
int indexOfId(const QJsonArray &list, qint64 id, const char *key = "id")
{
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).toObject().value(QLatin1String(key)).toVariant().toLongLong() == id)
            return i;
    return -1;
}

} // namespace

// Fills the room with the state a lesson would have after some minutes. Lists are appended oldest
// first, because page() and getChats read them from the end to get the newest first.
void HxClassroom::initLessonData()
{
    // The ids are new on each run, so a client has to learn them from the stack. Id128 writes 32
    // hex digits without braces or dashes.
    m_students = {{QStringLiteral("stu-zhao"), QStringLiteral("Student Zhao"),
                   QUuid::createUuid().toString(QUuid::Id128)},
                  {QStringLiteral("stu-qian"), QStringLiteral("Student Qian"),
                   QUuid::createUuid().toString(QUuid::Id128)}};
    // References into m_students: the list must not be changed while they are in use below.
    const Student &zhao = m_students.at(0);
    const Student &qian = m_students.at(1);
    m_announcements.append(QJsonObject {{"id", m_nextMessageId++},
                                        {"nickname", "Assistant Wang"},
                                        {"uuid", "assistant-wang"},
                                        {"create_time", ago(600)},
                                        {"content", text("Welcome to the demo lesson. Slides are on the cloud disk.")}});
    // The braces are evaluated from left to right, so the id is taken before the answer is built:
    // with the counter at 2, the question gets 2, the counter goes to 3 and question_id is 3 - 1 =
    // 2. Taking another id in between would break that link.
    m_questions.append(QJsonObject {
        {"id", m_nextMessageId++},
        {"questioner", zhao.nickname},
        {"question_time", ago(500)},
        {"question", text("Will the slides be shared after class?")},
        {"answer", QJsonArray {QJsonObject {{"teacher", "Assistant Wang"},
                                            {"question_id", m_nextMessageId - 1},
                                            {"answer_created", ago(450)},
                                            {"private", 0},
                                            {"answer", text("Yes, on the cloud disk.")}}}}});
    // An unanswered question carries an empty array rather than no key; the answer route appends
    // to it.
    m_questions.append(QJsonObject {{"id", m_nextMessageId++},
                                    {"questioner", qian.nickname},
                                    {"question_time", ago(300)},
                                    {"question", text("What does page 2 show?")},
                                    {"answer", QJsonArray()}});
    // The chat before the teacher came in: type 1 the students' board, 2 the teachers'.
    const auto chat = [this](int type, const QString &id, const QString &name, const QString &role,
                             const QString &words, int secondsAgo) {
        // Taken once, since the record and the message inside it must carry the same id: getChats
        // compares the outer one with last_id, and clients see both.
        const int messageId = m_nextMessageId++;
        // Same shape as the records serverMessage() adds for live chat: the whole message, path
        // included, under "content", with the board number beside it.
        m_history.append(QJsonObject {
            {"id", messageId},
            {"type", type},
            {"content",
             QJsonObject {{"path", type == 1 ? "chat/student_message_create" : "chat/teacher_message_create"},
                          {"data", QJsonObject {{"nickname", name},
                                                {"uuid", id},
                                                {"id", messageId},
                                                {"user_type", role},
                                                {"time", ago(secondsAgo)},
                                                {"content", text(words)}}}}}});
    };
    chat(1, zhao.id, zhao.nickname, QStringLiteral("student"), QStringLiteral("Good morning!"), 240);
    chat(1, qian.id, qian.nickname, QStringLiteral("student"), QStringLiteral("Hello, I can hear you."), 200);
    chat(2, QStringLiteral("assistant-wang"), QStringLiteral("Assistant Wang"), QStringLiteral("assistant"),
         QStringLiteral("Two students are in."), 180);
    // The keys double as the list of what a PUT to operation_info may change, so a field has to be
    // here, even if empty, to be accepted later.
    m_operation = QJsonObject {{"updateTime", ago(86400)},
                               {"qqgrouptitle", "Demo lesson group"},
                               {"qqgroupnum", "100001"},
                               {"confand", "1"},
                               {"confweb", "1"},
                               {"confios", "1"},
                               {"weibotitle", "Demo school"},
                               {"weibolink", "https://weibo.invalid/demo"},
                               {"weibouid", "100001"},
                               {"weixintitle", "Demo school"},
                               {"weixinlink", ""},
                               {"qqgrouplink", ""}};
}

// Empty while nobody is on stage, since set_call then leaves m_onStage an empty object.
QString HxClassroom::studentOnStage() const
{
    QMutexLocker locker(&m_mutex);
    return m_onStage.value("student_uuid").toString();
}

// Hands out a copy taken under the lock, so the caller can go through it while further calls are
// reported.
QList<QJsonObject> HxClassroom::callReports() const
{
    QMutexLocker locker(&m_mutex);
    return m_callReports;
}

// The method is checked before the route, so a POST to an unknown path gets 405, not 404. The lock
// is taken just for the chat history, the one part here that reads shared members.
HxTestHttpResponse HxClassroom::userApi(const HxTestHttpRequest &request, const QString &uuid)
{
    Q_UNUSED(uuid)
    const QString path = request.path.mid(QStringLiteral("/api/user/").size());
    if (request.method != "GET")
        return envelope(QJsonValue(), 405, QStringLiteral("method not allowed"));
    if (path == QLatin1String("getTime"))
        return envelope(QJsonObject {{"time", QDateTime::currentSecsSinceEpoch()}});
    if (path == QLatin1String("getChats")) {
        // Older than last_id (0: the newest), newest first, of one board.
        const qint64 lastId = request.query.queryItemValue(QStringLiteral("last_id")).toLongLong();
        // A missing size reads as 0 and gives one record; 100 is the most a request can get.
        const int size = qBound(1, request.query.queryItemValue(QStringLiteral("size")).toInt(), 100);
        const int type = request.query.queryItemValue(QStringLiteral("type")).toInt();
        QMutexLocker locker(&m_mutex);
        QJsonArray records;
        // Ids grow along the list, so walking back from the end gives the newest first and can
        // stop once size records are found. With ids 4 and 5 on board 1 and 6 on board 2, type=1,
        // size=10 and last_id=5 return just record 4.
        for (int i = m_history.size() - 1; i >= 0 && records.size() < size; --i) {
            const QJsonObject record = m_history.at(i).toObject();
            // Stored records have type 1 or 2, so a request without a type reads as 0 and gets an
            // empty list. The board number is left out of the answer.
            if (record.value("type").toInt() == type && (lastId <= 0 || record.value("id").toInt() < lastId))
                records.append(QJsonObject {{"id", record.value("id")}, {"content", record.value("content")}});
        }
        return envelope(records);
    }
    return envelope(QJsonValue(), 404, QStringLiteral("no such route"));
}

// Takes no lock itself, while studentOnStage(), callReports() and the sign-in timer below use
// m_mutex for members changed here; the lock has to be held around the call. Each route returns
// from its own block, so a known path with a wrong method ends in 405 and a path that matches
// nothing falls through to the 404 at the end.
HxTestHttpResponse HxClassroom::lesson(const QByteArray &method, const QString &path,
                                       const HxTestHttpRequest &request, const QJsonObject &body,
                                       const QString &uuid)
{
    const QString nickname = m_nicknames.value(uuid);
    const auto only = [&method](const char *allowed) { return method == allowed; };
    const HxTestHttpResponse wrongMethod = envelope(QJsonValue(), 405, QStringLiteral("method not allowed"));

    // Hands up and the call to the stage.
    if (path == QLatin1String("set_handsup")) {
        if (!only("POST"))
            return wrongMethod;
        // toInt() gives 0 for anything that is not a JSON number, so the text "1" counts as hands
        // down. Other nonzero numbers become 1, the value the student compares with.
        m_handsup = body.value("handsup_status").toInt() ? 1 : 0;
        publishLater(QStringLiteral("call/handsup"), QJsonObject {{"handsup_status", m_handsup}});
        return envelope();
    }
    if (path == QLatin1String("check_calling")) {
        if (!only("GET"))
            return wrongMethod;
        if (m_onStage.isEmpty())
            return envelope(QJsonObject {{"active", false}});
        return envelope(QJsonObject {{"active", true}, {"handing", m_onStage}});
    }
    if (path == QLatin1String("set_call")) {
        if (!only("POST"))
            return wrongMethod;
        // The report is the request as sent, plus who sent it and when; fields of the same names
        // in the body are overwritten. Starts and ends are both kept, in order, for callReports().
        QJsonObject report = body;
        report.insert("teacher", uuid);
        report.insert("time", now());
        m_callReports.append(report);
        // The stage holds one student: a second start replaces the first, and any status other
        // than 1 clears it, whichever student the body names.
        if (body.value("call_status").toInt() == 1)
            m_onStage = QJsonObject {{"student_uuid", body.value("uuid").toString()},
                                     {"student_nickname", body.value("nickname").toString()}};
        else
            m_onStage = QJsonObject();
        printf("classroom: call %s: %s (%s)\n", body.value("call_status").toInt() == 1 ? "started" : "ended",
               qPrintable(body.value("nickname").toString()), qPrintable(body.value("uuid").toString()));
        // stdout is block-buffered when it goes to a pipe or file; without the flush a reader
        // would see the line much later.
        fflush(stdout);
        publishChatLater(QStringLiteral("call/status"), QJsonObject {{"uuid", body.value("uuid")},
                                                                     {"nickname", body.value("nickname")},
                                                                     {"call_status", body.value("call_status")}});
        return envelope();
    }

    // Moderation.
    if (path == QLatin1String("banned_time")) {
        // A PUT stores and announces the value, then shares the answer below with GET, so the
        // caller gets back what was kept: -5 is stored and returned as 0.
        if (method == "PUT") {
            m_bannedTime = qMax(0, body.value("banned_time").toInt());
            publishChatLater(QStringLiteral("chat/speak_interval_update"), QJsonObject {{"banned_time", m_bannedTime}});
        } else if (!only("GET")) {
            return wrongMethod;
        }
        return envelope(QJsonObject {{"banned_time", m_bannedTime}});
    }
    if (path == QLatin1String("ask_status")) {
        if (method == "PUT") {
            m_isAsk = body.value("is_ask").toInt() ? 1 : 0;
            publishChatLater(QStringLiteral("chat/ban_quize_update"), QJsonObject {{"is_ask", m_isAsk}});
        } else if (!only("GET")) {
            return wrongMethod;
        }
        return envelope(QJsonObject {{"is_ask", m_isAsk}});
    }
    // What follows the prefix is taken whole as the id. The student is looked up before the method
    // is checked, so an unknown id gives 404 for any method.
    if (path.startsWith(QLatin1String("users/"))) {
        const QString student = path.mid(QStringLiteral("users/").size());
        const bool known = std::any_of(m_students.cbegin(), m_students.cend(),
                                       [&student](const Student &s) { return s.id == student; });
        if (!known)
            return envelope(QJsonValue(), 404, QStringLiteral("no such user"));
        if (!only("PUT"))
            return wrongMethod;
        // The two fields are independent: a PUT may carry either, both or neither, and one message
        // goes out for each field present. A PUT with neither still answers ok.
        if (body.contains("speaking_status")) {
            m_speaking.insert(student, body.value("speaking_status").toInt());
            publishChatLater(QStringLiteral("chat/ban_one_update"),
                             QJsonObject {{"uuid", student}, {"status", m_speaking.value(student)}});
        }
        if (body.contains("enabled")) {
            m_ousted.insert(student, body.value("enabled").toInt());
            publishChatLater(QStringLiteral("chat/oust_update"),
                             QJsonObject {{"uuid", student}, {"status", m_ousted.value(student)}});
        }
        return envelope();
    }

    // Announcements and questions.
    if (path == QLatin1String("announce")) {
        if (method == "GET")
            return envelope(page(m_announcements, request.query.queryItemValue(QStringLiteral("page")).toInt()));
        if (!only("POST"))
            return wrongMethod;
        // Built once, so the stored record, the message and the answer agree on id and time. The
        // message calls the time "time", the record "create_time". Content that is not an array is
        // stored as an empty one.
        const QJsonObject record {{"id", m_nextMessageId++},
                                  {"nickname", nickname},
                                  {"uuid", uuid},
                                  {"create_time", now()},
                                  {"content", body.value("content").toArray()}};
        m_announcements.append(record);
        publishChatLater(QStringLiteral("chat/announcement_create"),
                         QJsonObject {{"nickname", nickname},
                                      {"uuid", uuid},
                                      {"id", record.value("id")},
                                      {"time", record.value("create_time")},
                                      {"content", record.value("content")}});
        return envelope(record);
    }
    if (path.startsWith(QLatin1String("announce/"))) {
        if (!only("DELETE"))
            return wrongMethod;
        // Text that is not a number reads as 0 and is then looked up like any other id.
        const qint64 id = path.mid(QStringLiteral("announce/").size()).toLongLong();
        const int index = indexOfId(m_announcements, id);
        if (index < 0)
            return envelope(QJsonValue(), 404, QStringLiteral("no such announcement"));
        m_announcements.removeAt(index);
        publishChatLater(QStringLiteral("chat/announcement_delete"), QJsonObject {{"id", id}});
        return envelope();
    }
    if (path == QLatin1String("questions")) {
        if (!only("GET"))
            return wrongMethod;
        return envelope(page(m_questions, request.query.queryItemValue(QStringLiteral("page")).toInt()));
    }
    if (path == QLatin1String("answer")) {
        if (!only("POST"))
            return wrongMethod;
        const qint64 questionId = body.value("id").toVariant().toLongLong();
        const int index = indexOfId(m_questions, questionId);
        if (index < 0)
            return envelope(QJsonValue(), 404, QStringLiteral("no such question"));
        // at() returns a copy, and so does toArray(): the new answer reaches m_questions only
        // through the insert() and replace() below, both of which are needed.
        QJsonObject question = m_questions.at(index).toObject();
        QJsonArray answers = question.value("answer").toArray();
        // The answer's id goes out in the message but is not kept with the stored answer, which is
        // tied to its question by question_id.
        const int answerId = m_nextMessageId++;
        const QString time = now();
        answers.append(QJsonObject {{"teacher", nickname},
                                    {"question_id", questionId},
                                    {"answer_created", time},
                                    {"private", body.value("private").toInt()},
                                    {"answer", body.value("answer").toArray()}});
        question.insert("answer", answers);
        m_questions.replace(index, question);
        // The message carries the private flag under the name "status".
        publishChatLater(QStringLiteral("chat/answer_create"), QJsonObject {{"nickname", nickname},
                                                                            {"uuid", uuid},
                                                                            {"id", answerId},
                                                                            {"question_id", questionId},
                                                                            {"time", time},
                                                                            {"status", body.value("private").toInt()},
                                                                            {"content", body.value("answer")}});
        return envelope();
    }

    // Promotion.
    if (path == QLatin1String("operation_info")) {
        if (method == "PUT") {
            // Unknown keys and values that are not strings are skipped without an error. A
            // client's own updateTime passes this test but is overwritten right after the loop.
            for (auto it = body.constBegin(); it != body.constEnd(); ++it)
                if (m_operation.contains(it.key()) && it.value().isString())
                    m_operation.insert(it.key(), it.value());
            m_operation.insert("updateTime", now());
            // The sender's uuid goes into a copy. Put into m_operation itself, it would show up in
            // later answers and become a key that a PUT may set.
            QJsonObject update = m_operation;
            update.insert("uuid", uuid);
            publishLater(QStringLiteral("live/operation_info_update"), update);
        } else if (!only("GET")) {
            return wrongMethod;
        }
        return envelope(m_operation);
    }

    // The footer's tools: lucky draw, sign-in, answer sheet, appraisal.
    if (path == QLatin1String("lottery")) {
        if (!only("GET"))
            return wrongMethod;
        // The type of "lottery" depends on the state: during the third round it is the object
        // {"round": 3}, between draws the list of rounds 1 to 3. Both arms are wrapped in
        // QJsonValue because an object and an array have no common type for the conditional.
        QJsonArray rounds;
        for (int round = 1; round <= m_lotteryRounds; ++round)
            rounds.append(QJsonObject {{"round", round}});
        return envelope(QJsonObject {
            {"active", m_lotteryActive},
            {"lottery", m_lotteryActive ? QJsonValue(QJsonObject {{"round", m_lotteryRounds}}) : QJsonValue(rounds)}});
    }
    if (path == QLatin1String("lottery_start") || path == QLatin1String("lottery_end")
        || path == QLatin1String("lottery_cancel")) {
        if (!only("POST"))
            return wrongMethod;
        QJsonObject data;
        if (path == QLatin1String("lottery_start")) {
            m_lotteryActive = true;
            // Counted at the start, so a cancelled round keeps its number and still appears in the
            // list.
            ++m_lotteryRounds;
        } else if (path == QLatin1String("lottery_end")) {
            m_lotteryActive = false;
            QJsonArray winners;
            for (const QJsonValue &value : body.value("winners").toArray()) {
                const QJsonObject person = value.toObject();
                // Takes either naming of a person: userName and userID stand in when nickname or
                // uuid is absent or not a string. An empty string counts as present.
                const QJsonObject winner {{"nickname", person.value("nickname").toString(person.value("userName").toString())},
                                          {"uuid", person.value("uuid").toString(person.value("userID").toString())}};
                winners.append(winner);
                // The message lists the winners without a round; the round is added to the copy
                // kept for lottery_list, which holds the winners of all rounds in one list.
                QJsonObject record = winner;
                record.insert("round", m_lotteryRounds);
                m_lotteryWinners.append(record);
            }
            data.insert("winners", winners);
        } else {
            m_lotteryActive = false;
        }
        // The route's name is also the message's name: lottery_end goes out as live/lottery_end.
        // Start and cancel send empty data.
        publishLater(QStringLiteral("live/") + path, data);
        return envelope(QJsonObject());
    }
    if (path == QLatin1String("lottery_list")) {
        if (!only("GET"))
            return wrongMethod;
        return envelope(m_lotteryWinners);
    }
    if (path == QLatin1String("sign_start") || path == QLatin1String("sign_end")) {
        if (!only("POST"))
            return wrongMethod;
        const bool start = path == QLatin1String("sign_start");
        m_signActive = start;
        if (start) {
            ++m_signRounds;
            // The demo students sign in a moment later.
            const int count = m_students.size();
            // Queued to this object's thread, so that the timer is started from its event loop
            // whichever thread handles the request.
            QMetaObject::invokeMethod(
                this,
                [this, count] {
                    QTimer::singleShot(1000, this, [this, count] {
                        // Runs a second later from the event loop, outside the request, so it
                        // needs the lock itself.
                        QMutexLocker locker(&m_mutex);
                        // No count is sent when the sign-in was ended within that second.
                        if (m_signActive)
                            publishLater(QStringLiteral("live/sign"), QJsonObject {{"count", count}});
                    });
                },
                Qt::QueuedConnection);
        }
        publishLater(QStringLiteral("live/") + path, QJsonObject());
        // Starting answers 0 because nobody has signed in yet; ending answers with all the demo
        // students.
        return envelope(QJsonObject {{"count", start ? 0 : int(m_students.size())}});
    }
    if (path == QLatin1String("sign_in")) {
        if (!only("GET"))
            return wrongMethod;
        QJsonArray rounds;
        for (int round = 1; round <= m_signRounds; ++round)
            rounds.append(QJsonObject {{"round", round}});
        return envelope(QJsonObject {
            {"active", m_signActive},
            {"sign", m_signActive ? QJsonValue(QJsonObject {{"round", m_signRounds}}) : QJsonValue(rounds)}});
    }
    if (path == QLatin1String("sign_list")) {
        if (!only("GET"))
            return wrongMethod;
        QJsonArray members;
        // Empty before the first round; from then on all demo students are listed, regardless of
        // the round and of whether their second has passed.
        if (m_signRounds > 0)
            for (const Student &student : qAsConst(m_students))
                members.append(QJsonObject {{"room_num", m_room},
                                            {"nickname", student.nickname},
                                            {"uuid", student.id},
                                            {"role", "student"},
                                            {"system_type", "Android"}});
        return envelope(members);
    }
    if (path == QLatin1String("topic")) {
        if (!only("GET"))
            return wrongMethod;
        return envelope(m_topic.isEmpty() ? QJsonObject() : QJsonObject {{"topic", m_topic}});
    }
    if (path == QLatin1String("topic_add")) {
        if (!only("POST"))
            return wrongMethod;
        // The new question replaces the previous one, ended or not. The id and is_end are set
        // after the copy, so values sent by the client cannot take their place.
        m_topic = body;
        m_topic.insert("topic_id", m_nextTopicId++);
        m_topic.insert("is_end", 0);
        publishLater(QStringLiteral("live/topic_add"), QJsonObject {{"topic", m_topic}});
        return envelope(QJsonObject());
    }
    if (path == QLatin1String("topic_end")) {
        if (!only("POST"))
            return wrongMethod;
        // The isEmpty() test is needed: without a question, a request that names no topic_id would
        // compare 0 with 0 and pass.
        if (m_topic.isEmpty() || m_topic.value("topic_id").toInt() != body.value("topic_id").toInt())
            return envelope(QJsonValue(), 404, QStringLiteral("no such question"));
        // An ended question has at least 1 here: a missing value or 0 becomes 1, while 2 stays 2.
        // The question is kept, so the topic route goes on returning it with this mark.
        m_topic.insert("is_end", qMax(1, body.value("is_end").toInt()));
        publishLater(QStringLiteral("live/topic_end"),
                     QJsonObject {{"topic_id", m_topic.value("topic_id")}, {"is_end", m_topic.value("is_end")}});
        return envelope(QJsonObject());
    }
    if (path == QLatin1String("appraise_start")) {
        // A GET, as the appraisal tool sends it.
        if (!only("GET"))
            return wrongMethod;
        // Stored as well as sent, so a client that missed the message finds the same time through
        // appraise_last.
        m_lastAppraise = now();
        publishLater(QStringLiteral("live/appraise_start"), QJsonObject {{"create_time", m_lastAppraise}});
        return envelope(QJsonObject());
    }
    if (path == QLatin1String("appraise_last")) {
        if (!only("GET"))
            return wrongMethod;
        return envelope(m_lastAppraise.isEmpty() ? QJsonObject() : QJsonObject {{"create_time", m_lastAppraise}});
    }
    // Served in hxclassroom.cpp, for one method only.
    static const QStringList otherMethod {"room_status_online", "room_status_down", "user/modify",
                                          "room_mails_multiple", "room_rest_status", "push", "pull",
                                          "get_config", "room_mails"};
    // Reached for these paths only when no route above took the request, so the answer is 405
    // instead of 404. A path added to the other file needs an entry here to behave the same.
    if (otherMethod.contains(path))
        return wrongMethod;
    return envelope(QJsonValue(), 404, QStringLiteral("no such route"));
}
