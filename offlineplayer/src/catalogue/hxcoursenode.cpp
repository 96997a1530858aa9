/*
 * Models one entry of the course tree: a course, a folder or a chapter. Links run upwards through
 * parentNode() and downwards through a list model that exists only while the node has entries.
 * updateFromJson() fills the fields from a reply, and updatePath() derives the path from the names
 * of the ancestors, so parents must be linked and named first.
 */
#include "hxcoursenode.h"

#include "hxlistmodel.h"
#include "hxplayerreply_p.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>

namespace {
// A reply can name a node as its own ancestor; no walk goes further up.
constexpr int MaxDepth = 4096;
} // namespace

class HxCourseNodePrivate
{
public:
    QString id;
    // Not an owning link; it turns null when the parent is deleted, so a walk upwards ends there.
    QPointer<HxCourseNode> parentNode;
    // Null while there are no entries; otherwise a QObject child of the node.
    HxListModel<HxCourseNode> *courseModel = nullptr;
    QString type;
    QString name;
    QString path;
    int sequence = 0;
    bool isClass = false;
    QString expiredDate;
    QString liveType;
};

HxCourseNode::HxCourseNode(const QString &id, QObject *parent)
    : QObject(parent)
    , d_ptr(new HxCourseNodePrivate)
{
    d_ptr->id = id;
}

HxCourseNode::~HxCourseNode() = default;

QString HxCourseNode::id() const
{
    return d_func()->id;
}

HxCourseNode *HxCourseNode::parentNode() const
{
    return d_func()->parentNode;
}

void HxCourseNode::setParentNode(HxCourseNode *node)
{
    d_func()->parentNode = node;
}

QAbstractListModel *HxCourseNode::courseModel() const
{
    return d_func()->courseModel;
}

void HxCourseNode::setCourseList(const QList<HxCourseNode *> &nodes)
{
    Q_D(HxCourseNode);
    if (nodes.isEmpty()) {
        delete d->courseModel;
        d->courseModel = nullptr;
        Q_EMIT courseModelChanged();
        return;
    }
    // An existing model is kept and only its rows are replaced, so courseModelChanged() is sent
    // just when the model appears or goes.
    if (!d->courseModel) {
        d->courseModel = new HxListModel<HxCourseNode>(this);
        Q_EMIT courseModelChanged();
    }
    d->courseModel->reset(nodes);
}

QList<HxCourseNode *> HxCourseNode::courseList() const
{
    Q_D(const HxCourseNode);
    QList<HxCourseNode *> nodes;
    for (int row = 0; d->courseModel && row < d->courseModel->size(); ++row)
        nodes << d->courseModel->at(row);
    return nodes;
}

// Each setter returns early on an equal value, so the signal means a real change.
#define HX_NODE_FIELD(Type, name, Name)                                                                      \
    Type HxCourseNode::name() const                                                                          \
    {                                                                                                        \
        return d_func()->name;                                                                               \
    }                                                                                                        \
    void HxCourseNode::set##Name(const Type &value)                                                          \
    {                                                                                                        \
        Q_D(HxCourseNode);                                                                                   \
        if (d->name == value)                                                                                \
            return;                                                                                          \
        d->name = value;                                                                                     \
        Q_EMIT name##Changed();                                                                              \
    }

HX_NODE_FIELD(QString, type, Type)
HX_NODE_FIELD(QString, name, Name)
HX_NODE_FIELD(QString, path, Path)
HX_NODE_FIELD(QString, expiredDate, ExpiredDate)
HX_NODE_FIELD(QString, liveType, LiveType)
#undef HX_NODE_FIELD

int HxCourseNode::sequence() const
{
    return d_func()->sequence;
}

void HxCourseNode::setSequence(int value)
{
    Q_D(HxCourseNode);
    if (d->sequence == value)
        return;
    d->sequence = value;
    Q_EMIT sequenceChanged();
}

bool HxCourseNode::isClass() const
{
    return d_func()->isClass;
}

void HxCourseNode::setIsClass(bool value)
{
    Q_D(HxCourseNode);
    if (d->isClass == value)
        return;
    d->isClass = value;
    Q_EMIT isClassChanged();
}

void HxCourseNode::updateFromJson(const QJsonObject &object)
{
    using HxPlayerReply::text;
    setType(text(object, "course_type"));
    setName(text(object, "course_name"));
    setExpiredDate(text(object, "expired_date"));
    setLiveType(text(object, "live_type"));
    // Text that is not a number gives sequence 0, which sorts ahead of positive numbers.
    setSequence(text(object, "sequence").toInt());
    // Only the exact text "1" counts as true.
    setIsClass(text(object, "is_class") == QLatin1String("1"));
}

// Joins the names between stop and this node, leaving both out. For Year > Maths > Algebra >
// Lesson, the lesson's path is "Maths>Algebra" with Year as stop, and "Year>Maths>Algebra" with
// null. A node without a parent gets an empty path.
void HxCourseNode::updatePath(HxCourseNode *stop)
{
    QStringList names;
    HxCourseNode *node = parentNode();
    // The test against this ends a loop that leads back here; the depth limit ends one that does
    // not.
    for (int depth = 0; node && node != stop && node != this && depth < MaxDepth; ++depth) {
        names.prepend(node->name());
        node = node->parentNode();
    }
    setPath(names.join(QLatin1Char('>')));
}

bool HxCourseNode::checkExpiredDate()
{
    // The date is taken as seconds since the epoch, and the expiry second itself counts as
    // expired. Empty or unreadable text becomes 0, so such a course is reported as expired.
    const qint64 expiry = expiredDate().toLongLong();
    return QDateTime::currentSecsSinceEpoch() >= expiry;
}
