/*
 * Holds one lesson, fills it from a server reply, works out its download state and writes it as a
 * row of the store. updateFromReply() leaves the stored state and the length in the node for the
 * saveToStore() that follows; without them writeRow() looks both up itself. StoredStates and
 * RowBatch are optional scopes around a run of lessons: the first answers state lookups from one
 * snapshot, the second holds rows back until flush(). Both work through file-level pointers that
 * are null while no scope is open. uploadViewRecord() stands apart and posts a view record.
 */
#include "hxlessonnode.h"

#include "hxdbmanager.h"
#include "hxdbmanager_p.h"
#include "hxlearnrecord_p.h"
#include "hxofflineplayer.h"
#include "hxplayerconfig.h"
#include "hxplayerreply_p.h"
#include "hxplayerreplyjson_p.h"
#include "hxwebapi.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QStringBuilder>
#include <QUrlQuery>

#include <algorithm>
#include <cstring>
#include <vector>

Q_LOGGING_CATEGORY(lcLessonNode, "Hx.LessonNode")

class HxLessonNodePrivate
{
public:
    QString id;
    QString type;
    QString name;
    QString progress = QStringLiteral("0");
    QString duration;
    QString lessonId;
    QString downloadUrl;
    QString parentId;
    QString courseType;
    int sequence = 0;
    HxLessonNode::DownloadState downloadState = HxLessonNode::Ready;
    // The view record on its way; uploadViewRecord() sends no second one while this is set.
    QPointer<QNetworkReply> pendingReply;
    // The stored state and the length read by the last updateFromJson, for
    // saveToStore.
    int storedState = -1;
    int videoLength = 0;
    bool videoLengthRead = false;
    // This node's row in the open RowBatch, or -1.
    int pendingRow = -1;
};

namespace {
// Both pointers are borrowed. The node's destructor clears the one to the node, but the JSON has
// to be kept alive by whoever opened the batch.
struct PendingRow
{
    HxLessonNode *node;
    const rapidjson::Value *lesson;
};
std::vector<PendingRow> *g_pendingRows = nullptr;
} // namespace

HxLessonNode::HxLessonNode(const QString &id, QObject *parent)
    : QObject(parent)
    , d_ptr(new HxLessonNodePrivate)
{
    d_ptr->id = id;
}

HxLessonNode::~HxLessonNode()
{
    // A record still on its way has no one left to answer; the network
    // manager would keep it until the application ends.
    delete d_ptr->pendingReply.data();
    // flush() follows the node pointers in the batch, so the row named by pendingRow is emptied
    // here and then passed over.
    if (g_pendingRows && d_ptr->pendingRow != -1)
        (*g_pendingRows)[size_t(d_ptr->pendingRow)].node = nullptr;
}

// The id is fixed at construction and has no setter, unlike lessonId, which each update sets from
// the reply.
QString HxLessonNode::id() const
{
    return d_func()->id;
}

// Makes a getter and a setter for one field. The setter compares first, so updating a node from an
// unchanged reply sends no signals.
#define HX_LESSON_FIELD(Type, Arg, name, Name)                                                               \
    Type HxLessonNode::name() const                                                                          \
    {                                                                                                        \
        return d_func()->name;                                                                               \
    }                                                                                                        \
    void HxLessonNode::set##Name(Arg value)                                                                  \
    {                                                                                                        \
        Q_D(HxLessonNode);                                                                                   \
        if (d->name == value)                                                                                \
            return;                                                                                          \
        d->name = value;                                                                                     \
        Q_EMIT name##Changed();                                                                              \
    }

HX_LESSON_FIELD(QString, const QString &, type, Type)
HX_LESSON_FIELD(QString, const QString &, courseType, CourseType)
HX_LESSON_FIELD(QString, const QString &, name, Name)
HX_LESSON_FIELD(QString, const QString &, progress, Progress)
HX_LESSON_FIELD(QString, const QString &, duration, Duration)
HX_LESSON_FIELD(QString, const QString &, lessonId, LessonId)
HX_LESSON_FIELD(QString, const QString &, downloadUrl, DownloadUrl)
HX_LESSON_FIELD(QString, const QString &, parentId, ParentId)
HX_LESSON_FIELD(int, int, sequence, Sequence)
HX_LESSON_FIELD(HxLessonNode::DownloadState, DownloadState, downloadState, DownloadState)
#undef HX_LESSON_FIELD

QString HxLessonNode::studyAddress(const QString &extendBrisek)
{
    if (extendBrisek.isEmpty())
        return QString();
    const QJsonDocument document = QJsonDocument::fromJson(extendBrisek.toUtf8());
    if (document.isNull())
        return extendBrisek;
    const QJsonObject object = document.object();
    // The ids come from the server: they are query values, never query text.
    QUrl url = HxPlayerConfig::webApiUrl(QStringLiteral("index/study.html"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("action"), QStringLiteral("getlive"));
    // Encoding turns an id such as "5&x" into "5%26x" before it joins the query, so it can't start
    // a second item.
    query.addQueryItem(QStringLiteral("lid"),
                       QString::fromUtf8(QUrl::toPercentEncoding(HxPlayerReply::text(object, "lesson_id"))));
    query.addQueryItem(QStringLiteral("cid"),
                       QString::fromUtf8(QUrl::toPercentEncoding(HxPlayerReply::text(object, "cid"))));
    query.addQueryItem(QStringLiteral("course_live"), QStringLiteral("1"));
    url.setQuery(query);
    return url.toString();
}

namespace {

using HxPlayerReply::JsonValue;

// The members of a lesson that the node reads.
enum Member {
    LessonType,
    LessonName,
    VideoLength,
    LessonId,
    Sequence,
    CourseId,
    ParentId,
    Cid,
    UrlDownload,
    UrlLink,
    UrlLiveshow,
    UrlOnline,
    ExtendBrisek,
    MemberCount
};

// gather() fills members by position in this table, so the order has to match the enum above. A
// name added to one needs its partner at the same place in the other.
constexpr HxPlayerReply::Key kMembers[MemberCount]
    = {HxPlayerReply::key("lesson_type"),  HxPlayerReply::key("lesson_name"),
       HxPlayerReply::key("video_length"), HxPlayerReply::key("lesson_id"),
       HxPlayerReply::key("sequence"),     HxPlayerReply::key("course_id"),
       HxPlayerReply::key("parent_id"),    HxPlayerReply::key("cid"),
       HxPlayerReply::key("url_download"), HxPlayerReply::key("url_link"),
       HxPlayerReply::key("url_liveshow"), HxPlayerReply::key("url_online"),
       HxPlayerReply::key("extend_brisek")};

// Picks the member that holds the address for this kind of lesson. A kind not handled here, such
// as 7, keeps the address the node already has.
QString addressFor(int type, const JsonValue *const *members, const QString &current)
{
    using HxPlayerReply::toString;
    switch (type) {
    case 0:
    case 1:
    case 6:
        return toString(members[UrlDownload]);
    case 2:
    case 4:
        return toString(members[UrlLink]);
    case 3:
        return toString(members[UrlLiveshow]);
    case 5:
        return toString(members[UrlOnline]);
    case 9:
        return HxLessonNode::studyAddress(toString(members[ExtendBrisek]));
    default:
        return current;
    }
}

// A reply's lessons share few lengths, kinds and places: the text of the
// lesson before serves again (GUI thread or not, each thread has its own).
struct RecentTexts
{
    bool hasDuration = false;
    int seconds = 0;
    QString duration;
    HxPlayerReply::RecentString type;
    HxPlayerReply::RecentString place;
};

RecentTexts &recent()
{
    thread_local RecentTexts texts;
    return texts;
}

// "<course_id>_<parent_id>_<cid>", made in one allocation from the reply's
// own UTF-8 where it can be.
QString place(const JsonValue *const *members)
{
    using HxPlayerReply::toString;
    const JsonValue *parts[] = {members[CourseId], members[ParentId], members[Cid]};
    char bytes[256];
    int used = 0;
    for (int i = 0; i < 3; ++i) {
        const JsonValue *part = parts[i];
        const bool text = HxPlayerReply::isString(part);
        const int size = text ? int(part->GetStringLength()) : 0;
        // The extra 1 keeps room for the separator. Text that doesn't fit in the buffer or isn't
        // plain UTF-8 drops what was copied so far and is joined as QStrings instead.
        if ((text && !HxPlayerReply::isPlainUtf8(part)) || used + size + 1 > int(sizeof(bytes)))
            return QString(toString(parts[0]) % QLatin1Char('_') % toString(parts[1]) % QLatin1Char('_')
                           % toString(parts[2]));
        if (size)
            std::memcpy(bytes + used, part->GetString(), size_t(size));
        used += size;
        if (i < 2)
            bytes[used++] = '_';
    }
    return recent().place.fromUtf8(bytes, used);
}

// The value must be a string, since GetString() is called without a test; the caller checks
// isString() first.
bool isAscii(const JsonValue *value)
{
    const char *s = value->GetString();
    for (unsigned i = 0; i < value->GetStringLength(); ++i) {
        if (uchar(s[i]) >= 0x80)
            return false;
    }
    return true;
}

// "<type>_<course type>" into `to` when both are ASCII and fit; its length,
// or -1.
int asciiKind(const QString &type, const QString &courseType, char *to, int room)
{
    // The length is known before copying because each ASCII character takes one byte: "0" and "1"
    // need 1 + 1 + 1 = 3 and give "0_1". The result has no closing zero, so callers use the
    // returned length.
    const int size = type.size() + 1 + courseType.size();
    if (size > room)
        return -1;
    int at = 0;
    for (const QString *part : {&type, &courseType}) {
        for (const QChar c : *part) {
            if (c.unicode() >= 0x80)
                return -1;
            to[at++] = char(c.unicode());
        }
        if (part == &type)
            to[at++] = '_';
    }
    return at;
}

// QString::toInt() of a member read as text: plain short digit strings (every
// length a server sends) without making the QString.
int textToInt(const JsonValue *value)
{
    if (!HxPlayerReply::isString(value))
        return 0;
    const char *s = value->GetString();
    const unsigned size = value->GetStringLength();
    // Nine digits are at most 999999999, which fits an int, so the loop below can't overflow.
    // Longer or empty text goes to QString::toInt(), which gives 0 when it fails.
    if (size == 0 || size > 9)
        return HxPlayerReply::toString(value).toInt();
    int n = 0;
    for (unsigned i = 0; i < size; ++i) {
        // A sign, a space or another character ends the short way, and toInt() decides for the
        // whole text. "075" stays on it and gives 75.
        if (s[i] < '0' || s[i] > '9')
            return HxPlayerReply::toString(value).toInt();
        n = n * 10 + (s[i] - '0');
    }
    return n;
}

// Two digits, or as many as the value has: the text HxOfflinePlayer::timeText
// makes, without its three QString::arg calls per lesson.
void appendPart(char *&to, qint64 value)
{
    // A field of two filled with '0': a negative part is wide enough.
    if (value >= 0 && value < 10)
        *to++ = '0';
    if (value < 0) {
        *to++ = '-';
        value = -value;
    }
    char digits[24];
    int count = 0;
    // Digits come out lowest first and are copied back in reverse. The loop runs at least once, so
    // 0 still yields a digit and the field reads "00".
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value);
    while (count)
        *to++ = digits[--count];
}

// QString::toInt() of a lesson's kind, which is nearly always one digit.
int kindNumber(const QString &type)
{
    if (type.size() == 1 && type.at(0) >= QLatin1Char('0') && type.at(0) <= QLatin1Char('9'))
        return type.at(0).unicode() - '0';
    return type.toInt();
}

} // namespace

// Hours aren't wrapped into days. 3725 seconds give 3725 / 3600 = 1, then 125 / 60 = 2 and a rest
// of 5: "01:02:05". The longest result from an int is far below the 64 bytes of the buffer.
QString HxLessonNode::durationText(int seconds)
{
    char text[64];
    char *end = text;
    const qint64 value = seconds;
    appendPart(end, value / 3600);
    *end++ = ':';
    appendPart(end, (value % 3600) / 60);
    *end++ = ':';
    appendPart(end, value % 60);
    return QString::fromLatin1(text, int(end - text));
}

void HxLessonNode::updateFromJson(const QJsonObject &lesson, const QString &courseType,
                                  const QString &parentId)
{
    HxPlayerReply::JsonDocument document;
    document.assign(lesson);
    updateFromReply(document.root(), courseType, parentId);
}

void HxLessonNode::updateFromReply(const rapidjson::Value &lesson, const QString &courseType,
                                   const QString &parentId)
{
    using HxPlayerReply::toString;
    Q_D(HxLessonNode);
    const JsonValue *members[MemberCount];
    HxPlayerReply::gather(&lesson, kMembers, MemberCount, members);
    RecentTexts &texts = recent();
    setType(texts.type.of(members[LessonType]));
    setName(toString(members[LessonName]));
    setCourseType(courseType);
    d->videoLength = textToInt(members[VideoLength]);
    d->videoLengthRead = true;
    // Makes the text only when the length differs from the lesson before. hasDuration is needed
    // because seconds starts at 0, which is also a real length, while the text is still empty.
    if (!texts.hasDuration || texts.seconds != d->videoLength) {
        texts.duration = durationText(d->videoLength);
        texts.seconds = d->videoLength;
        texts.hasDuration = true;
    }
    setDuration(texts.duration);
    // Needs the type set above, and passes the present address for kinds that have none of their
    // own.
    setDownloadUrl(addressFor(kindNumber(d->type), members, downloadUrl()));
    // The node's own id is nearly always the same text: no second copy.
    const JsonValue *idMember = members[LessonId];
    // The ASCII test has to come before the comparison: QLatin1String reads each byte as one
    // character, so a two-byte UTF-8 letter would be compared as two.
    const QString id = HxPlayerReply::isString(idMember) && isAscii(idMember)
            && d->id == QLatin1String(idMember->GetString(), int(idMember->GetStringLength()))
        ? d->id
        : toString(idMember);
    setLessonId(id);
    setSequence(HxPlayerReply::toInt(members[Sequence]));
    // A parent id from the caller wins, as for the sub files of a container; otherwise it is built
    // from this lesson's own members.
    setParentId(!parentId.isEmpty() ? parentId : place(members));
    // The two states are kept apart. The node shows the listed one if there is one, while
    // storedState is what writeRow() puts back: with 1 listed and 0 stored, the node shows 1 and
    // the row keeps 0.
    d->storedState = storedDownloadState(id);
    const int listed = listedDownloadState(id);
    setDownloadState(DownloadState(listed != -1 ? listed : d->storedState));
}

namespace {
const QHash<QString, QPair<int, QString>> *g_storedStates = nullptr;
HxLessonNode::ListedStateLookup g_listedStates = nullptr;
} // namespace

// Sets the function asked for the state of lessons in the download list. While none is set,
// listedDownloadState() answers -1, meaning not listed, for each lesson.
void HxLessonNode::setListedStateLookup(ListedStateLookup lookup)
{
    g_listedStates = lookup;
}

int HxLessonNode::listedDownloadState(const QString &lessonId)
{
    return g_listedStates ? g_listedStates(lessonId) : -1;
}

// One call to the store serves the lessons updated while this object lives, instead of one or two
// calls for each. Changes made to the store in the meantime aren't seen in the snapshot.
HxLessonNode::StoredStates::StoredStates()
{
    if (!g_storedStates)
        g_storedStates
            = new QHash<QString, QPair<int, QString>>(HxDBManager::instance()->getDownloadStates());
}

HxLessonNode::StoredStates::~StoredStates()
{
    delete g_storedStates;
    g_storedStates = nullptr;
}

int HxLessonNode::storedDownloadState(const QString &lessonId)
{
    if (g_storedStates) {
        // A lesson missing from the snapshot counts as state 0 with no path.
        const QPair<int, QString> stored = g_storedStates->value(lessonId, qMakePair(0, QString()));
        // Complete holds only while the file is there. Otherwise Ready is returned; nothing is
        // written here, but the next writeRow() stores it.
        return stored.first == Complete && !QFileInfo(stored.second).isFile() ? int(Ready) : stored.first;
    }
    HxDBManager *store = HxDBManager::instance();
    const int state = store->getDownloadState(lessonId);
    if (state == Complete && !QFileInfo(store->getSavePath(lessonId)).isFile())
        return Ready;
    return state;
}

// The outermost batch owns the list. One opened inside it just joins: its flush() and destructor
// do nothing, and the rows wait for the owner.
HxLessonNode::RowBatch::RowBatch()
{
    if (g_pendingRows)
        return;
    g_pendingRows = new std::vector<PendingRow>;
    m_owner = true;
}

// Writes what is still waiting, so the JSON has to outlive the batch itself unless flush() was
// called before.
HxLessonNode::RowBatch::~RowBatch()
{
    if (!m_owner)
        return;
    flush();
    delete g_pendingRows;
    g_pendingRows = nullptr;
}

void HxLessonNode::RowBatch::flush()
{
    if (!m_owner)
        return;
    std::vector<PendingRow> rows;
    // Taking the rows out leaves an empty list in place, so saves after a flush count from 0
    // again.
    rows.swap(*g_pendingRows);
    for (size_t i = 0; i < rows.size(); ++i) {
        HxLessonNode *node = rows[i].node;
        // A node saved again later is written there.
        if (!node || node->d_func()->pendingRow != int(i))
            continue;
        node->d_func()->pendingRow = -1;
        node->writeRow(*rows[i].lesson);
    }
}

void HxLessonNode::saveToStore(const QJsonObject &lesson)
{
    HxPlayerReply::JsonDocument document;
    document.assign(lesson);
    // The document ends here: never left to a batch.
    writeRow(document.root());
}

void HxLessonNode::saveToStore(const rapidjson::Value &lesson)
{
    Q_D(HxLessonNode);
    if (!g_pendingRows) {
        writeRow(lesson);
        return;
    }
    // The index is taken before push_back(), when the size is still the position of the new row.
    d->pendingRow = int(g_pendingRows->size());
    g_pendingRows->push_back({this, &lesson});
}

void HxLessonNode::writeRow(const rapidjson::Value &lesson)
{
    Q_D(HxLessonNode);
    // updateFromJson() read the stored state of this lesson a moment ago.
    const int stored = d->storedState != -1 ? d->storedState : storedDownloadState(d->lessonId);
    const int length
        = d->videoLengthRead ? d->videoLength : textToInt(HxPlayerReply::member(&lesson, "video_length"));
    d->storedState = -1;
    d->videoLengthRead = false;
    // One typed row for every lesson of a reply: the store binds it before
    // this returns.
    HxDBValue row[8];
    // The values go by position, so their order has to match the columns of lesson_tbl as
    // insertRow() expects them.
    row[0].setText(d->lessonId);
    row[1].setText(d->name);
    char kind[64];
    // A short ASCII kind such as "0_1" is written from the stack buffer without making a string;
    // -1 sends the rest through the QString join.
    const int kindSize = asciiKind(d->type, d->courseType, kind, sizeof(kind));
    if (kindSize >= 0)
        row[2].setUtf8(kind, kindSize);
    else
        row[2].setText(QString(d->type % QLatin1Char('_') % d->courseType));
    row[3].setText(d->downloadUrl);
    row[4].setText(d->parentId);
    row[5].setNumber(HxDBValue::Int, d->sequence);
    row[6].setNumber(HxDBValue::Int, length);
    // The stored state is written, not the one the node shows, so a state that comes from the
    // download list alone doesn't reach the table here.
    row[7].setNumber(HxDBValue::Int, stored);
    HxDBManagerPrivate::insertRow("lesson_tbl", row, 8);
}

// Returns the folder, not the file: a save path "/a/b/c" gives "/a/b".
QString HxLessonNode::getFilePath(const QString &id)
{
    return QFileInfo(HxDBManager::instance()->getSavePath(id)).path();
}

// Sends one record at a time; a call while one is on its way is dropped, not queued. Position,
// length and playback are sent as "0".
void HxLessonNode::uploadViewRecord()
{
    Q_D(HxLessonNode);
    if (d->pendingReply)
        return;
    const QJsonObject record {{QStringLiteral("action"), QStringLiteral("1")},
                              {QStringLiteral("action_time"), HxLearnRecord::now()},
                              {QStringLiteral("course_type"), d->courseType},
                              {QStringLiteral("cid"), HxLearnRecord::cid(d->parentId)},
                              {QStringLiteral("lesson_id"), d->lessonId},
                              {QStringLiteral("lesson_type"), d->type},
                              {QStringLiteral("current_position"), QStringLiteral("0")},
                              {QStringLiteral("length"), QStringLiteral("0")},
                              {QStringLiteral("playback"), QStringLiteral("0")},
                              {QStringLiteral("is_online"), QStringLiteral("1")}};
    d->pendingReply = HxLearnRecord::send(record, this);
}

// The answer is only logged and changes nothing in the node. Deleting the reply also empties the
// QPointer that refers to it, after which a new record can be sent.
void HxLessonNode::onUploadRecordFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    reply->deleteLater();
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    if (document.isObject())
        qCInfo(lcLessonNode) << "____the upload view online result is: " << document.object();
}

void HxLessonNode::onUploadRecordError()
{
    qCInfo(lcLessonNode) << "____the upload view online record result error";
}
