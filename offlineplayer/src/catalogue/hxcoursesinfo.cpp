/*
 * Builds the list of courses with their chapters, from the web API or from the local store.
 * downloadCourses() posts a request; the reply passes through handleReplyBody() to applyReply(),
 * which merges it into the nodes, groups chapters under their courses, saves them and resets the
 * model. When no request can be sent, buildFromStore() fills the model from rows saved earlier.
 * Both ways use arrange(), so the lists look alike.
 */
#include "hxcoursesinfo.h"

#include "hxcoursenode.h"
#include "hxdbmanager.h"
#include "hxlistmodel.h"
#include "hxplayerconfig.h"
#include "hxplayerreply_p.h"
#include "hxwebapi.h"

#include <QHash>
#include <QJsonArray>
#include <QPointer>
#include <QSet>

#include <algorithm>

namespace {

// Bounds the recursion over a reply and the walks up the parent links.
constexpr int MaxDepth = 4096;

bool bySequence(const HxCourseNode *a, const HxCourseNode *b)
{
    return a->sequence() < b->sequence();
}

bool isAncestorOrSelf(const HxCourseNode *candidate, const HxCourseNode *node)
{
    for (int depth = 0; node && depth < MaxDepth; ++depth, node = node->parentNode()) {
        if (node == candidate)
            return true;
    }
    return false;
}

// Returns null if the depth limit is reached before a node without a parent. The argument must not
// be null.
HxCourseNode *topOf(HxCourseNode *node)
{
    for (int depth = 0; node->parentNode() && depth < MaxDepth; ++depth)
        node = node->parentNode();
    return node->parentNode() ? nullptr : node;
}

QVariantMap courseRow(const HxCourseNode *course)
{
    return {{QStringLiteral("course_id"), course->id()},
            {QStringLiteral("course_name"), course->name()},
            {QStringLiteral("course_path"), course->path()},
            {QStringLiteral("course_type"), course->type()},
            {QStringLiteral("live_type"), course->liveType()},
            {QStringLiteral("expired_date"), course->expiredDate()},
            {QStringLiteral("sequence"), course->sequence()},
            {QStringLiteral("is_class"), course->isClass()}};
}

// In the column order of catalog_tbl, written over the values of the row
// before: a reply's chapters share one list rather than each allocating nine
// values of its own.
void fillCatalogRow(QVariantList &row, const HxCourseNode *node, const QString &courseId)
{
    // True for the first row only; later calls overwrite the nine values in place.
    if (row.size() != 9)
        row = QVariantList {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                            QVariant(), QVariant(), QVariant(), QVariant()};
    row[0] = node->id();
    row[1] = node->name();
    row[2] = node->path();
    row[3] = node->type();
    row[4] = node->liveType();
    row[5] = courseId;
    row[6] = node->expiredDate();
    row[7] = node->sequence();
    row[8] = node->isClass();
}

} // namespace

class HxCoursesInfoPrivate
{
public:
    explicit HxCoursesInfoPrivate(HxCoursesInfo *q)
        : q_ptr(q)
    {
    }

    void parseCourses(const QJsonArray &courses);
    void parseChildren(const QJsonArray &children, HxCourseNode *parent, int depth);
    QList<HxCourseNode *> arrange(QList<HxCourseNode *> chapters);
    void applyReply(const QJsonArray &courses);
    void storeCourse(HxDBManager *store, HxCourseNode *course);
    void buildFromStore();
    HxCourseNode *nodeFromRow(const QVariantMap &row, const char *prefix);

    HxCoursesInfo *const q_ptr;
    QPointer<QNetworkReply> pendingReply;
    // Top-level courses and entries without children, by id. They stay between replies, so a
    // repeated id updates its existing node instead of making another.
    QHash<QString, HxCourseNode *> nodesById;
    HxListModel<HxCourseNode> *courseModel = nullptr;
    HxCourseNode *activeCourse = nullptr;
};

void HxCoursesInfoPrivate::parseCourses(const QJsonArray &courses)
{
    for (const QJsonValue &value : courses) {
        const QJsonObject object = value.toObject();
        const QString id = HxPlayerReply::text(object, "course_id");
        HxCourseNode *node = nodesById.value(id);
        if (!node) {
            node = new HxCourseNode(id, q_ptr);
            nodesById.insert(id, node);
        }
        // Having no parent is what marks a course in applyReply(), so a link left from an earlier
        // reply has to go.
        node->setParentNode(nullptr);
        node->updateFromJson(object);
        parseChildren(object.value(QLatin1String("sub_courses")).toArray(), node, 1);
    }
}

void HxCoursesInfoPrivate::parseChildren(const QJsonArray &children, HxCourseNode *parent, int depth)
{
    if (depth > MaxDepth)
        return;
    for (const QJsonValue &value : children) {
        const QJsonObject object = value.toObject();
        const QString id = HxPlayerReply::text(object, "course_id");
        // If course 5 lists a child that is also 5, the child gets a node of its own. That node
        // then takes over id 5 in the hash, while the course is still reached through the child's
        // parent link.
        HxCourseNode *node = nodesById.value(id);
        // A node may not become its own ancestor, whatever the reply says.
        if (!node || isAncestorOrSelf(node, parent))
            node = new HxCourseNode(id, q_ptr);
        node->setParentNode(parent);
        node->updateFromJson(object);
        const QJsonArray grandChildren = object.value(QLatin1String("sub_courses")).toArray();
        // An entry with children is a folder: it shapes the paths of the chapters below but is not
        // added to the hash here.
        if (!grandChildren.isEmpty()) {
            parseChildren(grandChildren, node, depth + 1);
            continue;
        }
        // The walk's last step, from the top-level course, fixes the path.
        node->updatePath(topOf(parent));
        nodesById.insert(id, node);
    }
}

// Sorts by sequence, then gathers chapters with the same path behind a title node. Sequences 1, 2
// and 3 with paths A, B and A give title A, 1, 3, title B, 2: groups follow their lowest sequence.
QList<HxCourseNode *> HxCoursesInfoPrivate::arrange(QList<HxCourseNode *> chapters)
{
    std::stable_sort(chapters.begin(), chapters.end(), bySequence);
    QStringList paths;
    QHash<QString, QList<HxCourseNode *>> groups;
    for (HxCourseNode *chapter : qAsConst(chapters)) {
        if (!groups.contains(chapter->path()))
            paths << chapter->path();
        groups[chapter->path()] << chapter;
    }
    QList<HxCourseNode *> result;
    for (int i = 0; i < paths.size(); ++i) {
        // The "titleItem" id is how storeCourse() recognises these headings, so both places must
        // use the same text.
        auto *title = new HxCourseNode(QStringLiteral("titleItem") + QString::number(i), q_ptr);
        title->setPath(paths.at(i));
        result << title << groups.value(paths.at(i));
    }
    return result;
}

// Reads the chapters back from the course's own list, so setCourseList() must have run before.
void HxCoursesInfoPrivate::storeCourse(HxDBManager *store, HxCourseNode *course)
{
    store->insertCourse(courseRow(course));
    const QString courseId = course->id();
    QVariantList row;
    for (HxCourseNode *entry : course->courseList()) {
        // Headings are rebuilt by arrange() on loading and are not saved.
        if (entry->id().contains(QLatin1String("titleItem")))
            continue;
        fillCatalogRow(row, entry, courseId);
        store->insertCatalog(row);
    }
}

void HxCoursesInfoPrivate::applyReply(const QJsonArray &courses)
{
    parseCourses(courses);
    QList<HxCourseNode *> order;
    QHash<HxCourseNode *, QList<HxCourseNode *>> groups;
    for (HxCourseNode *node : qAsConst(nodesById)) {
        // Courses are collected through their chapters, so a course without any does not enter the
        // list.
        if (!node->parentNode())
            continue;
        HxCourseNode *course = topOf(node);
        // The parent links did not end within the limit, so there is no course to put the node
        // under.
        if (!course)
            continue;
        if (!groups.contains(course))
            order << course;
        groups[course] << node;
        // Worked out again for all nodes, since names or parents may have changed with this reply.
        node->updatePath(course);
    }
    HxDBManager *store = HxDBManager::instance();
    // One transaction spans the writes of all courses and is committed after the last of them.
    HxDBManager::Transaction transaction(store);
    for (HxCourseNode *course : qAsConst(order)) {
        course->setCourseList(arrange(groups.value(course)));
        // Must precede storeCourse(), which saves the path.
        course->updatePath(nullptr);
        storeCourse(store, course);
    }
    transaction.commit();
    // The order so far comes from walking a hash and means nothing to the user; sorting by
    // sequence settles it.
    std::stable_sort(order.begin(), order.end(), bySequence);
    courseModel->reset(order);
}

// The prefix selects the columns, so "course" reads course_id and "catalog" reads catalog_id. The
// last four columns have the same names in both kinds of row. A missing column gives an empty or
// zero value.
HxCourseNode *HxCoursesInfoPrivate::nodeFromRow(const QVariantMap &row, const char *prefix)
{
    const QString p = QLatin1String(prefix);
    auto *node = new HxCourseNode(row.value(p + QStringLiteral("_id")).toString(), q_ptr);
    node->setType(row.value(p + QStringLiteral("_type")).toString());
    node->setName(row.value(p + QStringLiteral("_name")).toString());
    node->setPath(row.value(p + QStringLiteral("_path")).toString());
    node->setExpiredDate(row.value(QStringLiteral("expired_date")).toString());
    node->setLiveType(row.value(QStringLiteral("live_type")).toString());
    node->setSequence(row.value(QStringLiteral("sequence")).toInt());
    node->setIsClass(row.value(QStringLiteral("is_class")).toBool());
    return node;
}

void HxCoursesInfoPrivate::buildFromStore()
{
    HxDBManager *store = HxDBManager::instance();
    const QVariantList rows = store->getCourseList();
    // With nothing stored, the model keeps what it shows.
    if (rows.isEmpty())
        return;
    QList<HxCourseNode *> courses;
    for (const QVariant &row : rows) {
        // These nodes are not entered in nodesById, so a later reply builds or updates its own
        // nodes rather than these.
        HxCourseNode *course = nodeFromRow(row.toMap(), "course");
        QList<HxCourseNode *> chapters;
        for (const QVariant &chapterRow : store->getCatalogList(course->id()))
            chapters << nodeFromRow(chapterRow.toMap(), "catalog");
        // A stored course without chapters stays in the list, with no chapter model.
        if (!chapters.isEmpty())
            course->setCourseList(arrange(chapters));
        courses << course;
    }
    std::stable_sort(courses.begin(), courses.end(), bySequence);
    courseModel->reset(courses);
}

HxCoursesInfo::HxCoursesInfo(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxCoursesInfoPrivate(this))
{
    d_ptr->courseModel = new HxListModel<HxCourseNode>(this);
}

HxCoursesInfo::~HxCoursesInfo() = default;

QAbstractListModel *HxCoursesInfo::courseModel() const
{
    return d_func()->courseModel;
}

HxCourseNode *HxCoursesInfo::activeCourse() const
{
    return d_func()->activeCourse;
}

void HxCoursesInfo::setActiveCourse(HxCourseNode *course)
{
    Q_D(HxCoursesInfo);
    if (d->activeCourse == course)
        return;
    d->activeCourse = course;
    Q_EMIT activeCourseChanged();
}

void HxCoursesInfo::downloadCourses(const QString &id)
{
    Q_D(HxCoursesInfo);
    // One request at a time. The QPointer clears itself when the reply is deleted, which both
    // reply slots arrange, and that allows the next request.
    if (d->pendingReply)
        return;
    QJsonObject body;
    body.insert(QStringLiteral("course_id"), id);
    body.insert(QStringLiteral("recursion"), QStringLiteral("1"));
    body.insert(QStringLiteral("get_live"), QStringLiteral("0"));
    HxWebApi *api = HxWebApi::instance();
    QNetworkRequest request(HxPlayerConfig::webApiUrl(QStringLiteral("newapi/courses.html")));
    d->pendingReply = api
        ? api->post(request, body, this, SLOT(onDownloadCoursesFinished()), SLOT(onDownloadCoursesError()))
        : nullptr;
    // Null means there is no API object or that post() sent nothing, for example without a ticket.
    // This is the only case in which the store is read.
    if (!d->pendingReply)
        d->buildFromStore();
}

void HxCoursesInfo::downloadCourses()
{
    downloadCourses(QString());
}

void HxCoursesInfo::refreshCourseList()
{
    downloadCourses(QString());
}

void HxCoursesInfo::onDownloadCoursesFinished()
{
    // sender() is set only while a signal is being delivered, so a direct call returns here.
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    // Deletion waits for the event loop, so the body can still be read below.
    reply->deleteLater();
    handleReplyBody(reply->readAll());
}

void HxCoursesInfo::handleReplyBody(const QByteArray &body)
{
    Q_D(HxCoursesInfo);
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return;
    const QJsonObject object = document.object();
    // A missing code also reads as 0 and is accepted.
    if (object.value(QLatin1String("code")).toInt() != 0)
        return;
    const QJsonObject data = object.value(QLatin1String("data")).toObject();
    // Data with a course_id of its own describes a single course; only an answer without one may
    // replace the whole list.
    if (!HxPlayerReply::text(data, "course_id").isEmpty())
        return;
    d->applyReply(data.value(QLatin1String("sub_courses")).toArray());
}

void HxCoursesInfo::onDownloadCoursesError()
{
    Q_D(HxCoursesInfo);
    // finished() follows for the same reply and schedules deletion again; the second deleteLater()
    // has no further effect.
    if (d->pendingReply)
        d->pendingReply->deleteLater();
}
