#pragma once

#include <QObject>
#include <QRunnable>
#include <QString>

// Deletes one folder tree on a thread of the global pool and says how far it
// got. It walks the tree twice: once to count the bytes of its files, then
// depth first to delete them, reporting after every entry.
//
// Symbolic links are never followed, neither while counting nor while
// deleting: a link is removed as the link it is, and a folder reached only
// through one is left alone. A tree whose top is itself a link is not
// touched at all. Hidden entries are counted and deleted like the others.
//
// The pool owns and deletes it when run() returns (auto-delete stays on);
// the two signals are emitted from the pool thread.
class HxRemoveDir : public QObject, public QRunnable
{
    Q_OBJECT

public:
    explicit HxRemoveDir(QObject *parent = nullptr);
    ~HxRemoveDir() override;

    // Set before the runnable is started.
    void setPath(const QString &path);
    QString path() const { return m_path; }

    void run() override;

    // Entries and file bytes counted by the first walk.
    qint64 totalCount() const { return m_totalCount; }
    qint64 totalSize() const { return m_totalSize; }
    // Entries handled, and bytes of every file whose deletion was tried.
    qint64 rmCount() const { return m_rmCount; }
    qint64 rmSize() const { return m_rmSize; }

Q_SIGNALS:
    void progress(qint64 rmSize, qint64 totalSize);
    // True when the folder is gone (or was never there); false when anything
    // of it stayed behind.
    void rmFinished(bool success);

private:
    void du(int folder, const QString &path);
    void removeEntries(int folder, const QString &path);
    void removeEntry(int folder, const QString &path, const QByteArray &name);

    QString m_path;
    qint64 m_totalCount = 0;
    qint64 m_totalSize = 0;
    qint64 m_rmCount = 0;
    qint64 m_rmSize = 0;
};
