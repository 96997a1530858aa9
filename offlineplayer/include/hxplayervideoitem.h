/*
 * Carries one lesson's name, duration, URL, lesson id and position between C++ and QML. Each value
 * is a property with a getter, a setter and a change signal, so QML bindings can follow it. The
 * private object behind d_ptr belongs to the item and is deleted with it.
 */
#pragma once

#include <QObject>
#include <QScopedPointer>

class HxPlayerVideoItemPrivate;

// One playable lesson of the player window.
class HxPlayerVideoItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(int duration READ duration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString lessonId READ lessonId WRITE setLessonId NOTIFY lessonIdChanged)
    Q_PROPERTY(int postion READ postion WRITE setPostion NOTIFY postionChanged)

public:
    explicit HxPlayerVideoItem(QObject *parent = nullptr);
    // Must be defined where HxPlayerVideoItemPrivate is a complete type, because QScopedPointer
    // deletes it there.
    ~HxPlayerVideoItem() override;

    QString name() const;
    void setName(const QString &value);
    int duration() const;
    void setDuration(int value);
    QString url() const;
    void setUrl(const QString &value);
    QString lessonId() const;
    void setLessonId(const QString &value);
    int postion() const;
    void setPostion(int value);

Q_SIGNALS:
    void nameChanged();
    void durationChanged();
    void urlChanged();
    void lessonIdChanged();
    void postionChanged();

private:
    QScopedPointer<HxPlayerVideoItemPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxPlayerVideoItem)
};

// Lets a QVariant carry the item pointer.
Q_DECLARE_METATYPE(HxPlayerVideoItem *)
