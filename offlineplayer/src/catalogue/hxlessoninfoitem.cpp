/*
 * Keeps one lesson title with its lessons and builds the lessons from a server reply or from the
 * store. The QJson overloads copy their input into a JsonDocument and call the versions that do
 * the work. In a reply, updateFromReply() sets the title and parseLessons() turns the list into
 * nodes, each updated and saved by lessonWithId(). Both sources end in setLessons() with the
 * lessons sorted by sequence.
 */
#include "hxlessoninfoitem.h"

#include "hxdbmanager.h"
#include "hxdownloadlist.h"
#include "hxlessonnode.h"
#include "hxlistmodel.h"
#include "hxplayerreplyjson_p.h"

#include <QHash>

#include <algorithm>

class HxlessonInfoItemPrivate
{
public:
    HxListModel<HxLessonNode> *lessonsModel = nullptr;
    // Filled by lessonWithId(), so that a lesson met again in a later reply is updated in its
    // existing node.
    QHash<QString, HxLessonNode *> lessonsById;
    QString name;
    QString id;
    QString parentId;
    bool isOpen = true;
};

HxlessonInfoItem::HxlessonInfoItem(const QString &parentId, QObject *parent)
    : QObject(parent)
    , d_ptr(new HxlessonInfoItemPrivate)
{
    d_ptr->parentId = parentId;
}

HxlessonInfoItem::~HxlessonInfoItem() = default;

// Makes a getter and a setter for one field. Arg is the setter's parameter type, a reference for
// strings and a plain value for bool. Setting the value already held sends no signal, so reading
// the same reply twice is silent.
#define HX_TITLE_FIELD(Type, Arg, name, Name)                                                                \
    Type HxlessonInfoItem::name() const                                                                      \
    {                                                                                                        \
        return d_func()->name;                                                                               \
    }                                                                                                        \
    void HxlessonInfoItem::set##Name(Arg value)                                                              \
    {                                                                                                        \
        Q_D(HxlessonInfoItem);                                                                               \
        if (d->name == value)                                                                                \
            return;                                                                                          \
        d->name = value;                                                                                     \
        Q_EMIT name##Changed();                                                                              \
    }

HX_TITLE_FIELD(QString, const QString &, id, Id)
HX_TITLE_FIELD(QString, const QString &, name, Name)
HX_TITLE_FIELD(QString, const QString &, parentId, ParentId)
HX_TITLE_FIELD(bool, bool, isOpen, IsOpen)
#undef HX_TITLE_FIELD

QAbstractListModel *HxlessonInfoItem::lessonsModel() const
{
    return d_func()->lessonsModel;
}

// Copies the node pointers out of the model; the list is empty while there is no model.
QList<HxLessonNode *> HxlessonInfoItem::lessons() const
{
    Q_D(const HxlessonInfoItem);
    QList<HxLessonNode *> list;
    for (int row = 0; d->lessonsModel && row < d->lessonsModel->size(); ++row)
        list << d->lessonsModel->at(row);
    return list;
}

// An empty list removes the model altogether. lessonsModelChanged() is sent when the model is made
// or removed; a change of contents goes through reset() on the same model.
void HxlessonInfoItem::setLessons(const QList<HxLessonNode *> &lessons)
{
    Q_D(HxlessonInfoItem);
    if (lessons.isEmpty()) {
        delete d->lessonsModel;
        d->lessonsModel = nullptr;
        Q_EMIT lessonsModelChanged();
        return;
    }
    if (!d->lessonsModel) {
        d->lessonsModel = new HxListModel<HxLessonNode>(this);
        Q_EMIT lessonsModelChanged();
    }
    d->lessonsModel->reset(lessons);
}

void HxlessonInfoItem::updateFromJson(const QJsonObject &element)
{
    HxPlayerReply::JsonDocument document;
    document.assign(element);
    updateFromReply(document.root());
}

void HxlessonInfoItem::saveToStore(const QJsonObject &element)
{
    HxPlayerReply::JsonDocument document;
    document.assign(element);
    saveToStore(document.root());
}

void HxlessonInfoItem::parseLessons(const QJsonArray &list)
{
    HxPlayerReply::JsonDocument document;
    document.assign(list);
    parseLessons(document.root());
}

HxLessonNode *HxlessonInfoItem::lessonFromJson(const QJsonObject &object, const QString &courseType,
                                               const QString &parentId)
{
    HxPlayerReply::JsonDocument document;
    document.assign(object);
    return lessonFromReply(document.root(), courseType, parentId);
}

void HxlessonInfoItem::updateFromReply(const rapidjson::Value &element)
{
    using HxPlayerReply::text;
    setId(text(&element, "course_id"));
    setName(text(&element, "catalog_name"));
    // Without a "list" member the lessons are left as they are, and only the id and name are
    // updated.
    if (const HxPlayerReply::JsonValue *list = HxPlayerReply::member(&element, "list"))
        parseLessons(*list);
}

void HxlessonInfoItem::saveToStore(const rapidjson::Value &element)
{
    using HxPlayerReply::text;
    HxDBManager::instance()->insertLessonTitle(
        {{QStringLiteral("catalog_id"), text(&element, "course_id")},
         {QStringLiteral("catalog_name"), text(&element, "catalog_name")},
         {QStringLiteral("lesson_count"),
          int(HxPlayerReply::elements(HxPlayerReply::member(&element, "list")).Size())},
         {QStringLiteral("parent_id"), parentId()}});
}

namespace {
// Used with a stable sort, so lessons with the same sequence keep the order in which they came.
bool bySequence(const HxLessonNode *a, const HxLessonNode *b)
{
    return a->sequence() < b->sequence();
}
} // namespace

void HxlessonInfoItem::parseLessons(const rapidjson::Value &list)
{
    using HxPlayerReply::text;
    const auto elements = HxPlayerReply::elements(&list);
    // An empty list returns before setLessons(), which would otherwise remove the model and the
    // lessons shown.
    if (elements.Empty())
        return;
    QList<HxLessonNode *> lessons;
    lessons.reserve(int(elements.Size()));
    // These are positions in both keys and members, so the order here and in keys has to stay the
    // same.
    enum { CourseType, SubFiles, LessonType, LessonId, Count };
    static constexpr HxPlayerReply::Key keys[Count]
        = {HxPlayerReply::key("course_type"), HxPlayerReply::key("sub_files"),
           HxPlayerReply::key("lesson_type"), HxPlayerReply::key("lesson_id")};
    // Nearly every lesson of a title has the course type of the one before.
    HxPlayerReply::RecentString courseTypes;
    for (const HxPlayerReply::JsonValue &element : elements) {
        const HxPlayerReply::JsonValue *members[Count];
        HxPlayerReply::gather(&element, keys, Count, members);
        const QString courseType = courseTypes.of(members[CourseType]);
        const auto subFiles = HxPlayerReply::elements(members[SubFiles]);
        const HxPlayerReply::JsonValue *type = members[LessonType];
        // Compares the bytes directly, so no string is made for each lesson. The type must be
        // exactly "7": "17" or "70" is not a container.
        const bool container
            = HxPlayerReply::isString(type) && type->GetStringLength() == 1 && type->GetString()[0] == '7';
        // A container is replaced by its sub files and gets no node itself. One without sub files
        // is treated as a plain lesson.
        if (container && !subFiles.Empty()) {
            // Sub files carry the place of their container as parent id: course_id 12, parent_id
            // 3, cid 45 and lesson_id 678 give "12_3_45_678". They also take the container's
            // course type.
            const QString place = text(&element, "course_id") + QLatin1Char('_') + text(&element, "parent_id")
                + QLatin1Char('_') + text(&element, "cid") + QLatin1Char('_') + text(&element, "lesson_id");
            for (const HxPlayerReply::JsonValue &sub : subFiles)
                lessons << lessonFromReply(sub, courseType, place);
        } else {
            // The empty parent id tells the node to build its own from course_id, parent_id and
            // cid.
            lessons << lessonWithId(HxPlayerReply::toString(members[LessonId]), element, courseType,
                                    QString());
        }
    }
    // Servers send a title's lessons in order: sorting is then one look.
    if (!std::is_sorted(lessons.begin(), lessons.end(), bySequence))
        std::stable_sort(lessons.begin(), lessons.end(), bySequence);
    setLessons(lessons);
}

HxLessonNode *HxlessonInfoItem::lessonFromReply(const rapidjson::Value &object, const QString &courseType,
                                                const QString &parentId)
{
    return lessonWithId(HxPlayerReply::text(&object, "lesson_id"), object, courseType, parentId);
}

// Finds or makes the node for this id, then updates it and saves it, in that order, because saving
// writes the fields the update has just set. With a RowBatch open, saveToStore() keeps only the
// address of object, so the JSON has to live until the batch is flushed.
HxLessonNode *HxlessonInfoItem::lessonWithId(const QString &lessonId, const rapidjson::Value &object,
                                             const QString &courseType, const QString &parentId)
{
    Q_D(HxlessonInfoItem);
    HxLessonNode *lesson = d->lessonsById.value(lessonId);
    if (!lesson) {
        lesson = new HxLessonNode(lessonId, this);
        d->lessonsById.insert(lessonId, lesson);
    }
    lesson->updateFromReply(object, courseType, parentId);
    lesson->saveToStore(object);
    return lesson;
}

void HxlessonInfoItem::loadLessonsFromStore()
{
    const QVariantList rows = HxDBManager::instance()->getLessonList(id());
    // No stored rows means the current lessons stay.
    if (rows.isEmpty())
        return;
    QList<HxLessonNode *> lessons;
    for (const QVariant &value : rows) {
        const QVariantMap row = value.toMap();
        auto *lesson = new HxLessonNode(row.value(QStringLiteral("lesson_id")).toString(), this);
        lesson->setLessonId(row.value(QStringLiteral("lesson_id")).toString());
        lesson->setName(row.value(QStringLiteral("lesson_name")).toString());
        // The store keeps type and course type in one column, joined as writeRow() in the lesson
        // node does it: "0_1" gives type "0" and course type "1". A value without an underscore
        // sets the type alone.
        const QStringList kinds = row.value(QStringLiteral("lesson_type")).toString().split(QLatin1Char('_'));
        lesson->setType(kinds.value(0));
        if (kinds.size() >= 2)
            lesson->setCourseType(kinds.at(1));
        lesson->setDownloadUrl(row.value(QStringLiteral("download_url")).toString());
        lesson->setParentId(row.value(QStringLiteral("parent_id")).toString());
        // The column holds seconds, while the node keeps the finished text: 3725 becomes
        // "01:02:05".
        lesson->setDuration(HxLessonNode::durationText(row.value(QStringLiteral("video_length")).toInt()));
        lesson->setSequence(row.value(QStringLiteral("sequence")).toInt());
        // The download list goes before the stored row, and -1 means that the lesson isn't in it.
        // With 1 listed and 0 stored, the node shows 1.
        const int listed = HxDownloadList::instance()->downloadState(lesson->lessonId());
        lesson->setDownloadState(HxLessonNode::DownloadState(
            listed != -1 ? listed : row.value(QStringLiteral("is_download")).toInt()));
        lessons << lesson;
    }
    std::stable_sort(lessons.begin(), lessons.end(), bySequence);
    setLessons(lessons);
}
