/*
 * Declares the state the download list's methods share: an ordered queue of lesson nodes, two
 * hashes keyed by string for nodes and tasks, and a guarded pointer to one network reply.
 */
#pragma once

#include "hxdownloadlist.h"

#include <QHash>
#include <QList>
#include <QPointer>

class HxDownloadTask;
class QNetworkReply;

class HxDownloadListPrivate : public QObject
{
    Q_OBJECT

public:
    explicit HxDownloadListPrivate(HxDownloadList *q);

    void start(HxLessonNode *node);
    void complete(HxLessonNode *copy, const QString &name, int statusCode);
    void sendRecord(HxLessonNode *copy);
    /* An entry in any of the three containers keeps the list busy; pendingUpload is not counted. */
    bool isIdle() const { return queue.isEmpty() && active.isEmpty() && tasks.isEmpty(); }
    void startQueued();

    HxDownloadList *const q_ptr;
    QHash<QString, HxLessonNode *> active;
    QList<HxLessonNode *> queue;
    QPointer<QNetworkReply> pendingUpload;
    QHash<QString, HxDownloadTask *> tasks;
    int maxConcurrent = 2;

public Q_SLOTS:
    void onUploadRecordFinished();
    void onUploadRecordError();
};
