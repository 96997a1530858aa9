/*
 * Keeps a section's own fields and its lesson nodes, which QML sees as a list model. Content
 * arrives by one of three routes: a QJsonObject, a rapidjson value from a reply, or the store. The
 * two JSON routes mirror each other step by step, so a change to one usually belongs in the other
 * too. HxLessonRows lays the lessons out below their title while it is open.
 */
#pragma once

#include <QAbstractListModel>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QScopedPointer>

#include <rapidjson/fwd.h>

class HxLessonNode;
// The lower-case l matters: Q_DECLARE_PRIVATE appends "Private" to the class name, so both must be
// spelled alike.
class HxlessonInfoItemPrivate;

// One lesson title (section) of a chapter's lesson page with its lessons.
class HxlessonInfoItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString id READ id NOTIFY idChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString parentId READ parentId NOTIFY parentIdChanged)
    Q_PROPERTY(bool isOpen READ isOpen WRITE setIsOpen NOTIFY isOpenChanged)
    Q_PROPERTY(QAbstractListModel *lessonsModel READ lessonsModel NOTIFY lessonsModelChanged)

public:
    HxlessonInfoItem(const QString &parentId, QObject *parent);
    ~HxlessonInfoItem() override;

    QString id() const;
    void setId(const QString &value);
    QString name() const;
    void setName(const QString &value);
    QString parentId() const;
    void setParentId(const QString &value);
    bool isOpen() const;
    // The one property QML can write; the other setters are neither slots nor invokable, so only
    // C++ reaches them.
    void setIsOpen(bool value);
    QAbstractListModel *lessonsModel() const;
    QList<HxLessonNode *> lessons() const;
    void setLessons(const QList<HxLessonNode *> &lessons);

    void updateFromJson(const QJsonObject &element);
    void saveToStore(const QJsonObject &element);
    void parseLessons(const QJsonArray &list);
    HxLessonNode *lessonFromJson(const QJsonObject &object, const QString &courseType,
                                 const QString &parentId);
    // The same from values of the reply's own reader (hxplayerreplyjson_p.h).
    void updateFromReply(const rapidjson::Value &element);
    // A rapidjson value lives in its document's memory, so the document must outlive the call, and
    // also any HxLessonNode::RowBatch that has noted lessons from it.
    void saveToStore(const rapidjson::Value &element);
    void parseLessons(const rapidjson::Value &list);
    HxLessonNode *lessonFromReply(const rapidjson::Value &object, const QString &courseType,
                                  const QString &parentId);
    // Takes no id, so it depends on what the item already holds; set its ids first.
    void loadLessonsFromStore();

Q_SIGNALS:
    void idChanged();
    void nameChanged();
    void isOpenChanged();
    void parentIdChanged();
    void lessonsModelChanged();

private:
    HxLessonNode *lessonWithId(const QString &lessonId, const rapidjson::Value &object,
                               const QString &courseType, const QString &parentId);

    QScopedPointer<HxlessonInfoItemPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxlessonInfoItem)
};

Q_DECLARE_METATYPE(HxlessonInfoItem *)
