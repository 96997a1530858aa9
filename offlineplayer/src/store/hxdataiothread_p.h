#pragma once

#include <QObject>
#include <QRunnable>
#include <QString>

// One export or import on the global thread pool. The user name and the
// download folder are taken on the GUI thread and handed in.
class HxDataIOThread : public QObject, public QRunnable
{
    Q_OBJECT

public:
    HxDataIOThread(const QString &folder, bool isImport, const QString &username,
                   const QString &downloadPath);
    void run() override;

    // The file name a stored save path ends in; empty for "", "." and "..".
    static QString lastSegment(const QString &savePath);
    // The same on the UTF-8 of a path: its bytes, not copied; null for no name.
    static QByteArray lastSegment(const char *utf8, int size);

Q_SIGNALS:
    void importFinished();
    void exportFinished();
    void importFileError();
    void accountMismatch();
    void exportFailed();

private:
    void exportData();
    void importData();

    const QString m_folder;
    const bool m_import;
    const QString m_username;
    const QString m_downloadPath;
};
