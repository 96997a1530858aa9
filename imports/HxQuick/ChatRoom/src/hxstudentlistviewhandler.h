#pragma once

#include <QObject>

// The student list. Placeholder: it holds no students yet.
class HxStudentListViewHandler : public QObject
{
    Q_OBJECT
public:
    explicit HxStudentListViewHandler(QObject *parent = nullptr);

public Q_SLOTS:
    void slotChangeIsCallAtUserID(const QString &userID, int status);
};
