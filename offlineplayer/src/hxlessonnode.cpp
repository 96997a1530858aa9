/*
 * Represents one lesson with change signals, fills it from the server's JSON, stores it and
 * reports that it was viewed. updateFromJson() combines the JSON with the download state and
 * leaves the stored state and video length behind for one following saveToStore(). The state shown
 * comes from the download list if the lesson is there, otherwise from the database. A StoredStates
 * object replaces the separate database queries for that state with one shared snapshot while it
 * exists.
 */
#include "hxlessonnode.h"

#include "hxdbmanager.h"
#include "hxdownloadlist.h"
#include "hxlearnrecord_p.h"
#include "hxofflineplayer.h"
#include "hxplayerconfig.h"
#include "hxplayerreply_p.h"
#include "hxwebapi.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QStringBuilder>
#include <QUrlQuery>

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
    // Turns null when the reply is deleted, which is what lets uploadViewRecord() send again.
    QPointer<QNetworkReply> pendingReply;
    // The stored state and the length read by the last updateFromJson, for
    // saveToStore.
    int storedState = -1;
    int videoLength = 0;
    // Kept apart from videoLength because 0 can itself be a length that was read.
    bool videoLengthRead = false;
};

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
}

// Assigned in the constructor and separate from lessonId, which updateFromJson() replaces.
QString HxLessonNode::id() const
{
    return d_func()->id;
}

// Since equal values raise no signal, running updateFromJson() again notifies only about fields
// that differ. A type declared inside the class needs its full name as return type, but not as
// argument, where class scope already applies; hence the two spellings for DownloadState.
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
    // Text that does not parse as JSON is taken to be the address itself and returned unchanged.
    if (document.isNull())
        return extendBrisek;
    const QJsonObject object = document.object();
    // The ids come from the server: they are query values, never query text.
    QUrl url = HxPlayerConfig::webApiUrl(QStringLiteral("index/study.html"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("action"), QStringLiteral("getlive"));
    // QUrlQuery expects values already encoded, so a delimiter inside an id has to be escaped
    // first: "7&x=1" is added as "7%26x%3D1" and stays one value.
    query.addQueryItem(QStringLiteral("lid"),
                       QString::fromUtf8(QUrl::toPercentEncoding(HxPlayerReply::text(object, "lesson_id"))));
    query.addQueryItem(QStringLiteral("cid"),
                       QString::fromUtf8(QUrl::toPercentEncoding(HxPlayerReply::text(object, "cid"))));
    query.addQueryItem(QStringLiteral("course_live"), QStringLiteral("1"));
    url.setQuery(query);
    return url.toString();
}

namespace {

// The lesson type decides which key holds the address. A type without a case keeps the current
// address. The caller converts the type with toInt(), so a text that is not a number arrives as 0
// and reads url_download.
QString addressFor(int type, const QJsonObject &lesson, const QString &current)
{
    using HxPlayerReply::text;
    switch (type) {
    case 0:
    case 1:
    case 6:
        return text(lesson, "url_download");
    case 2:
    case 4:
        return text(lesson, "url_link");
    case 3:
        return text(lesson, "url_liveshow");
    case 5:
        return text(lesson, "url_online");
    case 9:
        return HxLessonNode::studyAddress(text(lesson, "extend_brisek"));
    default:
        return current;
    }
}

} // namespace

// The parent id given by the caller wins. If it is empty, one is joined from the lesson's own
// fields: course 12, parent 3 and cid 45 give "12_3_45".
void HxLessonNode::updateFromJson(const QJsonObject &lesson, const QString &courseType,
                                  const QString &parentId)
{
    using HxPlayerReply::text;
    Q_D(HxLessonNode);
    setType(text(lesson, "lesson_type"));
    setName(text(lesson, "lesson_name"));
    setCourseType(courseType);
    d->videoLength = text(lesson, "video_length").toInt();
    d->videoLengthRead = true;
    setDuration(HxOfflinePlayer::timeText(d->videoLength));
    // Depends on setType() above, because type() selects the key. The old address is passed along
    // for types that have none of their own.
    setDownloadUrl(addressFor(type().toInt(), lesson, downloadUrl()));
    const QString id = text(lesson, "lesson_id");
    setLessonId(id);
    setSequence(lesson.value(QLatin1String("sequence")).toInt());
    // Built in one allocation rather than one per part.
    setParentId(!parentId.isEmpty()
                    ? parentId
                    : QString(text(lesson, "course_id") % QLatin1Char('_') % text(lesson, "parent_id")
                              % QLatin1Char('_') % text(lesson, "cid")));
    // Kept apart from the state shown, because saveToStore() must write back what the database
    // held and not a state that exists only in the running download list.
    d->storedState = storedDownloadState(id);
    // Here -1 means the download list has no state for this lesson, and the stored one is shown.
    const int listed = HxDownloadList::instance()->downloadState(id);
    setDownloadState(DownloadState(listed != -1 ? listed : d->storedState));
}

namespace {
// Maps a lesson id to its state and save path; null while no snapshot exists. No lock guards it,
// so the snapshot's lifetime and the lookups belong on one thread.
const QHash<QString, QPair<int, QString>> *g_storedStates = nullptr;
}

// Meant to surround the update of many lessons: the states are read once instead of once per
// lesson. Later writes to the database do not reach the snapshot.
HxLessonNode::StoredStates::StoredStates()
{
    if (!g_storedStates)
        g_storedStates
            = new QHash<QString, QPair<int, QString>>(HxDBManager::instance()->getDownloadStates());
}

HxLessonNode::StoredStates::~StoredStates()
{
    delete g_storedStates;
    // With the pointer null, storedDownloadState() goes back to asking the database.
    g_storedStates = nullptr;
}

int HxLessonNode::storedDownloadState(const QString &lessonId)
{
    if (g_storedStates) {
        // A lesson absent from the snapshot gets state 0 and an empty path.
        const QPair<int, QString> stored = g_storedStates->value(lessonId, qMakePair(0, QString()));
        // A lesson marked complete whose file has disappeared is reported as Ready; the record in
        // the database is not changed here.
        return stored.first == Complete && !QFileInfo(stored.second).isFile() ? int(Ready) : stored.first;
    }
    HxDBManager *store = HxDBManager::instance();
    const int state = store->getDownloadState(lessonId);
    // The path is looked up for complete lessons only, which spares a second query for the others.
    if (state == Complete && !QFileInfo(store->getSavePath(lessonId)).isFile())
        return Ready;
    return state;
}

void HxLessonNode::saveToStore(const QJsonObject &lesson)
{
    Q_D(HxLessonNode);
    // updateFromJson() read the stored state of this lesson a moment ago.
    const int stored = d->storedState != -1 ? d->storedState : storedDownloadState(d->lessonId);
    const int length
        = d->videoLengthRead ? d->videoLength : HxPlayerReply::text(lesson, "video_length").toInt();
    // The remembered values serve one save. A second save without a new updateFromJson() asks for
    // the state again and takes the length from its argument.
    d->storedState = -1;
    d->videoLengthRead = false;
    // One list for every lesson of a reply, its values written over: the
    // store binds them before this returns.
    static thread_local QVariantList row;
    // True on a thread's first call; afterwards the list keeps its eight places.
    if (row.size() != 8)
        row = QVariantList {QVariant(), QVariant(), QVariant(), QVariant(),
                            QVariant(), QVariant(), QVariant(), QVariant()};
    // The places follow the column order of kLesson in the import code, and insertLesson()
    // receives no names that could reveal a swap.
    row[0] = d->lessonId;
    row[1] = d->name;
    // Lesson type 3 and course type 2 are stored as "3_2", which the player's uploadPlayRecord()
    // splits again.
    row[2] = QString(d->type % QLatin1Char('_') % d->courseType);
    row[3] = d->downloadUrl;
    row[4] = d->parentId;
    row[5] = d->sequence;
    row[6] = length;
    row[7] = stored;
    HxDBManager::instance()->insertLesson(row);
}

QString HxLessonNode::getFilePath(const QString &id)
{
    // Gives the folder and not the file: "/home/u/dl/a.mp4" yields "/home/u/dl".
    return QFileInfo(HxDBManager::instance()->getSavePath(id)).path();
}

void HxLessonNode::uploadViewRecord()
{
    Q_D(HxLessonNode);
    // A call made while a record is still in flight is dropped, not queued.
    if (d->pendingReply)
        return;
    // Reports an online view, hence is_online 1 with position and length 0; the playlist sends its
    // records with is_online 0.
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

void HxLessonNode::onUploadRecordFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    // The reply is still emitting its signal, so it is deleted later. Until then pendingReply
    // stays set and further records are refused.
    reply->deleteLater();
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    if (document.isObject())
        qCInfo(lcLessonNode) << "____the upload view online result is: " << document.object();
}

void HxLessonNode::onUploadRecordError()
{
    // Only logs; the reply is released in onUploadRecordFinished().
    qCInfo(lcLessonNode) << "____the upload view online record result error";
}
