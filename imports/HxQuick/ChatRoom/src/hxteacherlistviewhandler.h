#pragma once

#include <QObject>
#include <QVariantMap>

// The teacher and assistant list. Placeholder: it holds no teachers yet,
// so every lookup is empty.
class HxTeacherListViewHandler : public QObject
{
    Q_OBJECT
public:
    explicit HxTeacherListViewHandler(QObject *parent = nullptr);

    QVariantMap userInfoAtUserID(const QString &userID) const;

public Q_SLOTS:
    void slotMoveToFirst(const QString &pusher);
    void slotSetButtonText(const QString &text);
};
