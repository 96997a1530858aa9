#pragma once

#include <QObject>
#include <QScopedPointer>
#include <QVariantList>

class HxDownloadListPrivate;
class HxLessonNode;

// The process-wide queue of lesson downloads (QML: HxDownload): two
// transfers at a time, the rest waiting in the order they came. A complete
// file gets its download row and one learning record ("action" "2").
//
// Files go to "<download folder>/<id>_<name><extension>" (or the server's
// name): the id and name are made one file name (separators and control
// characters replaced, at most 200 bytes), the extension is [A-Za-z0-9]{1,8}
// or none.
class HxDownloadList : public QObject
{
    Q_OBJECT

public:
    static HxDownloadList *instance();
    ~HxDownloadList() override;

    // 2 while the lesson's transfer runs, 1 while it waits, -1 otherwise.
    int downloadState(const QString &lessonId) const;
    // The target file for a lesson (without the server's renaming).
    static QString targetPath(const QString &folder, const QString &lessonId, const QString &name, int type,
                              const QString &url);

Q_SIGNALS:
    void progress(const QString &id, const QString &value);
    void updateDownloadState(const QString &id, int dState);
    void beginDownlaod();
    void endAllDownlaod();
    void finished(const QString &id);
    void error(const QString &id);

public Q_SLOTS:
    void downloadFile(HxLessonNode *node);
    void cancelDownload(const QString &id, bool downloadNext);
    void cancelDownload(const QString &id);
    void downloadVideoFiles(const QVariantList &nodes);
    void cancelAllDownloadOperation();
    bool hasDownloadTash();

private:
    explicit HxDownloadList(QObject *parent = nullptr);
    QScopedPointer<HxDownloadListPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxDownloadList)
    friend class HxDownloadListPrivate;
};
