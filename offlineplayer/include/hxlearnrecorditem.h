/*
 * Carries one history row to QML, with the lesson's own data, its place in the course tree and
 * where and when it was last played. Each property pairs a getter and a setter with a change
 * signal, so bindings can follow a value that is set after the item is shown. HxLearnRecordList
 * offers the rows as a model.
 */
#pragma once

#include <QObject>
#include <QScopedPointer>

class HxLearnRecordItemPrivate;

// One lesson of the learning history.
class HxLearnRecordItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(int duration READ duration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString lessonId READ lessonId WRITE setLessonId NOTIFY lessonIdChanged)
    Q_PROPERTY(QString coursePath READ coursePath WRITE setCoursePath NOTIFY coursePathChanged)
    Q_PROPERTY(QString catalogPath READ catalogPath WRITE setCatalogPath NOTIFY catalogPathChanged)
    Q_PROPERTY(QString parentId READ parentId WRITE setParentId NOTIFY parentIdChanged)
    Q_PROPERTY(int postion READ postion WRITE setPostion NOTIFY postionChanged)
    Q_PROPERTY(qlonglong lastTime READ lastTime WRITE setLastTime NOTIFY lastTimeChanged)

public:
    explicit HxLearnRecordItem(QObject *parent = nullptr);
    ~HxLearnRecordItem() override;

    QString name() const;
    void setName(const QString &value);
    // A number, unlike HxLessonNode::duration(), which is text, so the two need a conversion
    // between them.
    int duration() const;
    void setDuration(int value);
    QString url() const;
    void setUrl(const QString &value);
    QString lessonId() const;
    void setLessonId(const QString &value);
    QString coursePath() const;
    void setCoursePath(const QString &value);
    QString catalogPath() const;
    void setCatalogPath(const QString &value);
    QString parentId() const;
    void setParentId(const QString &value);
    // QML finds this by its exact spelling, so a rename must cover the property, both accessors,
    // the signal and the QML uses; a missed QML use shows only at run time.
    int postion() const;
    void setPostion(int value);
    // 64 bits wide, like the lastTime argument of HxDBManager::updatePlayPosition(); narrowing it
    // to int would lose values above 2147483647.
    qlonglong lastTime() const;
    void setLastTime(qlonglong value);

Q_SIGNALS:
    void nameChanged();
    void durationChanged();
    void urlChanged();
    void lessonIdChanged();
    void postionChanged();
    void lastTimeChanged();
    void coursePathChanged();
    void catalogPathChanged();
    void parentIdChanged();

private:
    QScopedPointer<HxLearnRecordItemPrivate> d_ptr;
    // Builds d_func() on a member called d_ptr, so that name must stay.
    Q_DECLARE_PRIVATE(HxLearnRecordItem)
};

Q_DECLARE_METATYPE(HxLearnRecordItem *)
