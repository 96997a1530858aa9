#ifndef HXEVENTTRACKING_H
#define HXEVENTTRACKING_H

#include <QObject>
#include <QVariant>
#include <qqml.h>

// Attached "HxEventTrackingScope.category": names the screen that clicks
// inside an item belong to.
class HxEventTrackingScope : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY categoryChanged)
public:
    explicit HxEventTrackingScope(QObject *parent = nullptr);

    QString category() const;
    void setCategory(const QString &category);

    static HxEventTrackingScope *qmlAttachedProperties(QObject *object);

signals:
    void categoryChanged();

private:
    QString m_category;
};
QML_DECLARE_TYPEINFO(HxEventTrackingScope, QML_HAS_ATTACHED_PROPERTIES)

// Singleton "HxEventTracking": records a click with the category of the
// nearest enclosing scope. Records go to the log category "Hx.EventTracking"
// and to the tracked() signal; nothing leaves the machine.
class HxEventTracking : public QObject
{
    Q_OBJECT
public:
    explicit HxEventTracking(QObject *parent = nullptr);

    Q_INVOKABLE void mouseClicked(QObject *item, const QString &label, const QVariant &data = QVariant());
    Q_INVOKABLE static QString categoryOf(QObject *item);

signals:
    void tracked(const QString &category, const QString &label, const QVariant &data);
};

#endif // HXEVENTTRACKING_H
