#pragma once

#include <QAbstractListModel>
#include <QJsonObject>
#include <QObject>
#include <QScopedPointer>

class HxCourseNodePrivate;

// One node of the course tree: a bought course, a catalogue node, a chapter
// (a leaf) or a section title ("titleItem<n>"). A course's courseModel is
// the flat list [title, chapters, title, chapters, ...] of its chapters.
class HxCourseNode : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QAbstractListModel *courseModel READ courseModel NOTIFY courseModelChanged)
    Q_PROPERTY(QString type READ type NOTIFY typeChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString path READ path NOTIFY pathChanged)
    Q_PROPERTY(int sequence READ sequence NOTIFY sequenceChanged)
    Q_PROPERTY(bool isClass READ isClass NOTIFY isClassChanged)
    Q_PROPERTY(QString expiredDate READ expiredDate NOTIFY expiredDateChanged)
    Q_PROPERTY(QString liveType READ liveType NOTIFY liveTypeChanged)

public:
    HxCourseNode(const QString &id, QObject *parent);
    ~HxCourseNode() override;

    QString id() const;
    HxCourseNode *parentNode() const;
    void setParentNode(HxCourseNode *node);
    QAbstractListModel *courseModel() const;
    // Empty: no model. The model does not own the nodes.
    void setCourseList(const QList<HxCourseNode *> &nodes);
    QList<HxCourseNode *> courseList() const;

    QString type() const;
    void setType(const QString &value);
    QString name() const;
    void setName(const QString &value);
    QString path() const;
    void setPath(const QString &value);
    int sequence() const;
    void setSequence(int value);
    bool isClass() const;
    void setIsClass(bool value);
    QString expiredDate() const;
    void setExpiredDate(const QString &value);
    QString liveType() const;
    void setLiveType(const QString &value);

    void updateFromJson(const QJsonObject &object);
    // The names of the ancestors below `stop` (or up to the top), top-down,
    // joined by ">".
    void updatePath(HxCourseNode *stop);

Q_SIGNALS:
    void courseModelChanged();
    void typeChanged();
    void nameChanged();
    void pathChanged();
    void sequenceChanged();
    void isClassChanged();
    void expiredDateChanged();
    void liveTypeChanged();

public Q_SLOTS:
    bool checkExpiredDate();

private:
    QScopedPointer<HxCourseNodePrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxCourseNode)
};

Q_DECLARE_METATYPE(HxCourseNode *)
