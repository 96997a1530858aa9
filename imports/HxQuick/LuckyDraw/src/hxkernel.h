#pragma once

#include <QObject>
#include <QVariantList>

class HxLogDataHandler;
class HxLogDataHandlerList;

// The lucky draw's state for its pages: one per QML engine (a singleton),
// holding the students that can be drawn, the latest draw's winners and the
// room's history. The newest kernel of the process is the one the draw-end
// listener and the history reply reach through current().
//
// Registered from C++, not in a qmldir: the client's own module has a
// singleton of the same name, and a file that imports that module first
// must keep seeing the client's.
class HxKernel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(HxLogDataHandler *logDataHandler READ logDataHandler CONSTANT)
    Q_PROPERTY(HxLogDataHandlerList *logDataHandlerList READ logDataHandlerList CONSTANT)
    Q_PROPERTY(QVariantList studentList READ studentList WRITE setStudentList NOTIFY studentListChanged)

public:
    explicit HxKernel(QObject *parent = nullptr);
    ~HxKernel() override;

    // The kernel made last and still alive, or null.
    static HxKernel *current();

    HxLogDataHandler *logDataHandler() const { return m_logDataHandler; }
    HxLogDataHandlerList *logDataHandlerList() const { return m_logDataHandlerList; }
    QVariantList studentList() const { return m_studentList; }
    void setStudentList(const QVariantList &list);

    // Forgets the latest draw's winners (the history stays).
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void studentListChanged();

private:
    HxLogDataHandler *const m_logDataHandler;
    HxLogDataHandlerList *const m_logDataHandlerList;
    QVariantList m_studentList;
};
