/*
 * Downloads lesson files, at most maxConcurrent at a time, and keeps the other requests waiting in
 * a queue. downloadFile() either starts a lesson or queues it; start() hands it to the download
 * manager, and the task's finished signal leads to complete(), which stores the result, reports
 * the download to the server and brings in the next waiting lesson. The containers active, tasks
 * and queue are matched by lesson id, which is also how the signals tell listeners which lesson
 * changed.
 */
#include "hxdownloadlist.h"
#include "hxdownloadlist_p.h"

#include "hxdbmanager.h"
#include "hxdownloadmanager.h"
#include "hxdownloadtask.h"
#include "hxlearnrecord_p.h"
#include "hxlessonnode.h"
#include "hxofflineplayer.h"
#include "hxplayerconfig.h"
#include "hxplayerreply_p.h"
#include "hxsettingsinfo.h"
#include "hxwebapi.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcDownloadList, "Hx.DownloadList")

namespace {

// Counted in UTF-8 bytes, since common file systems limit a name to 255 bytes, not characters. The
// extension is added after the cut and takes at most 9 bytes, so the name stays within 209.
constexpr int MaxNameBytes = 200;

// Turns separators and control characters into underscores, so the name cannot add a folder level,
// then shortens it from the end. A name of 100 characters at three bytes each is cut to 66, which
// is 198 bytes.
QString oneComponent(QString name)
{
    for (QChar &c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    while (name.toUtf8().size() > MaxNameBytes)
        name.chop(1);
    return name;
}

// Type 0 is named .mp4 whatever the address says; types 1 and 6 take the ending from the address,
// and other types get none. An address ending in "a.pdf" gives ".pdf", but "a.pdf?x=1" gives
// nothing, because the question mark does not fit the pattern.
QString extensionFor(int type, const QString &url)
{
    if (type == 0)
        return QStringLiteral(".mp4");
    if (type != 1 && type != 6)
        return QString();
    const QString ending = url.mid(url.lastIndexOf(QLatin1Char('.')));
    static const QRegularExpression form(QStringLiteral("^\\.[A-Za-z0-9]{1,8}$"));
    return url.contains(QLatin1Char('.')) && form.match(ending).hasMatch() ? ending : QString();
}

// Without a player instance or its settings, the files go below the application's own data
// location.
QString downloadFolder()
{
    HxOfflinePlayer *kernel = HxOfflinePlayer::instance();
    if (kernel && kernel->settings())
        return kernel->settings()->downloadPath();
    return QStandardPaths::writableLocation(QStandardPaths::DataLocation) + QStringLiteral("/files");
}

// The copy belongs to the given parent. The running download writes its progress and state to this
// copy, and others learn of them by lesson id through the list's signals.
HxLessonNode *copyOf(const HxLessonNode *node, QObject *parent)
{
    auto *copy = new HxLessonNode(node->lessonId(), parent);
    copy->setName(node->name());
    copy->setType(node->type());
    copy->setCourseType(node->courseType());
    copy->setDuration(node->duration());
    copy->setLessonId(node->lessonId());
    copy->setParentId(node->parentId());
    copy->setProgress(node->progress());
    copy->setSequence(node->sequence());
    copy->setDownloadUrl(node->downloadUrl());
    copy->setDownloadState(node->downloadState());
    return copy;
}

} // namespace

HxDownloadListPrivate::HxDownloadListPrivate(HxDownloadList *q)
    : q_ptr(q)
{
}

// Callers enter the lesson in active before calling this, so its slot is already counted when the
// download begins.
void HxDownloadListPrivate::start(HxLessonNode *node)
{
    HxLessonNode *copy = copyOf(node, q_ptr);
    const QString id = copy->lessonId();
    const QString path = HxDownloadList::targetPath(downloadFolder(), id, copy->name(), copy->type().toInt(),
                                                    copy->downloadUrl());
    HxDownloadTask *task = HxDownloadManager::instance()->download(copy->downloadUrl(), path, true);
    if (!task)
        return;
    tasks.insert(id, task);
    copy->setDownloadState(HxLessonNode::Downloading);
    Q_EMIT q_ptr->updateDownloadState(id, HxLessonNode::Downloading);
    // The copy is the context object here, so the connection ends with it and the lambda cannot
    // write to a deleted copy.
    QObject::connect(task, &HxDownloadTask::progress, copy, [this, copy, id](const QString &value) {
        copy->setProgress(value);
        Q_EMIT q_ptr->progress(id, value);
    });
    QObject::connect(task, &HxDownloadTask::finished, q_ptr,
                     [this, copy](const QString &name, int statusCode) { complete(copy, name, statusCode); });
}

// Only status 200 counts as success; any other code marks the lesson as failed and writes nothing
// to the database.
void HxDownloadListPrivate::complete(HxLessonNode *copy, const QString &name, int statusCode)
{
    const QString id = copy->lessonId();
    tasks.remove(id);
    if (statusCode == 200) {
        HxDBManager *store = HxDBManager::instance();
        store->insertDownload(
            {{QStringLiteral("lesson_id"), id},
             {QStringLiteral("lesson_name"), copy->name()},
             {QStringLiteral("file_name"), name.mid(name.lastIndexOf(QLatin1Char('/')) + 1)},
             {QStringLiteral("download_url"), copy->downloadUrl()},
             {QStringLiteral("save_path"), name},
             {QStringLiteral("downlaod_time"), QDateTime::currentMSecsSinceEpoch()},
             {QStringLiteral("current_postion"), 0},
             {QStringLiteral("totle_time"), HxOfflinePlayer::secondsOf(copy->duration())},
             {QStringLiteral("last_time"), 0},
             {QStringLiteral("parent_id"), copy->parentId()}});
        store->setDownloadState(id, HxLessonNode::Complete);
        copy->setDownloadState(HxLessonNode::Complete);
        Q_EMIT q_ptr->updateDownloadState(id, HxLessonNode::Complete);
        sendRecord(copy);
    } else {
        copy->setDownloadState(HxLessonNode::Failed);
        Q_EMIT q_ptr->updateDownloadState(id, HxLessonNode::Failed);
    }
    // The slot must be free before the next lesson is passed on, or downloadFile() could find the
    // list full and put that lesson back in the queue.
    active.remove(id);
    if (!queue.isEmpty())
        q_ptr->downloadFile(queue.takeLast());
    // Asked only after the next lesson had its chance to start, so the end is not announced
    // between two downloads.
    if (isIdle())
        Q_EMIT q_ptr->endAllDownlaod();
}

// One record is sent at a time: a download that completes while pendingUpload is set sends none.
void HxDownloadListPrivate::sendRecord(HxLessonNode *copy)
{
    if (pendingUpload)
        return;
    const QString parentId = copy->parentId();
    const QStringList parts = parentId.split(QLatin1Char('_'));
    // Drops the first three parts of the parent id: "a_b_c_d_e" gives "d_e". With three parts or
    // fewer, the lesson's own id is used.
    const QString lessonId = parts.size() > 3 ? parts.mid(3).join(QLatin1Char('_')) : copy->lessonId();
    const QJsonObject record {{QStringLiteral("action"), QStringLiteral("2")},
                              {QStringLiteral("action_time"), HxLearnRecord::now()},
                              {QStringLiteral("course_type"), copy->courseType()},
                              {QStringLiteral("cid"), HxLearnRecord::cid(parentId)},
                              {QStringLiteral("lesson_id"), lessonId},
                              {QStringLiteral("lesson_type"), copy->type()},
                              {QStringLiteral("current_position"), QStringLiteral("0")},
                              {QStringLiteral("length"), HxOfflinePlayer::secondsOf(copy->duration())},
                              {QStringLiteral("playback"), QStringLiteral("0")},
                              {QStringLiteral("is_online"), QStringLiteral("0")}};
    const QJsonObject body = HxLearnRecord::body(record);
    qCInfo(lcDownloadList).noquote() << "___   __ upload downloadfile body is:  "
                                     << QJsonDocument(body).toJson(QJsonDocument::Compact);
    pendingUpload = HxLearnRecord::send(record, this);
}

// Fills all free slots at once, whereas complete() brings in one lesson for the one that ended.
// Entering each lesson in active before start() is what moves the loop towards its limit.
void HxDownloadListPrivate::startQueued()
{
    while (active.size() < maxConcurrent && !queue.isEmpty()) {
        HxLessonNode *next = queue.takeLast();
        active.insert(next->lessonId(), next);
        start(next);
    }
}

void HxDownloadListPrivate::onUploadRecordFinished()
{
    if (!pendingUpload)
        return;
    // This only schedules the deletion for the event loop, so the reply can still be read below.
    // Clearing pendingUpload afterwards lets sendRecord() send again.
    pendingUpload->deleteLater();
    const QJsonDocument document = QJsonDocument::fromJson(pendingUpload->readAll());
    pendingUpload = nullptr;
    if (document.isObject())
        qCInfo(lcDownloadList) << "____the upload result is: " << document.object();
}

void HxDownloadListPrivate::onUploadRecordError()
{
    qCInfo(lcDownloadList) << "____the upload record error";
}

namespace {
HxDownloadList *g_list = nullptr;
}

HxDownloadList::HxDownloadList(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxDownloadListPrivate(this))
{
}

HxDownloadList::~HxDownloadList() = default;

HxDownloadList *HxDownloadList::instance()
{
    // Serialises creation, so two threads asking at once get the same list. The lookup below reads
    // g_list directly and does not take this non-recursive lock again.
    static QMutex creation;
    QMutexLocker locker(&creation);
    if (!g_list) {
        g_list = new HxDownloadList;
        // The lesson nodes ask this list what it holds of theirs.
        HxLessonNode::setListedStateLookup(
            [](const QString &lessonId) { return g_list->downloadState(lessonId); });
    }
    return g_list;
}

int HxDownloadList::downloadState(const QString &lessonId) const
{
    Q_D(const HxDownloadList);
    if (d->active.contains(lessonId))
        return HxLessonNode::Downloading;
    for (const HxLessonNode *node : d->queue) {
        if (node->lessonId() == lessonId)
            return HxLessonNode::WaitDownload;
    }
    // Neither running nor waiting; downloadFile() accepts a lesson only on this answer.
    return -1;
}

// Only the id and name are cleaned, so the folder keeps its slashes, and the extension comes last
// so that shortening cannot remove it. Folder "/data", id "7", name "A/B" and type 0 give
// "/data/7_A_B.mp4".
QString HxDownloadList::targetPath(const QString &folder, const QString &lessonId, const QString &name,
                                   int type, const QString &url)
{
    return folder + QLatin1Char('/') + oneComponent(lessonId + QLatin1Char('_') + name)
        + extensionFor(type, url);
}

// A node that has to wait must stay alive until it leaves the queue, because lookups and
// cancelling read its id there.
void HxDownloadList::downloadFile(HxLessonNode *node)
{
    Q_D(HxDownloadList);
    // A lesson that runs or already waits is not fetched a second time.
    if (!node || d->tasks.contains(node->lessonId()) || downloadState(node->lessonId()) != -1)
        return;
    if (d->active.size() < d->maxConcurrent) {
        d->active.insert(node->lessonId(), node);
        d->start(node);
    } else {
        // New lessons enter at the front and are taken from the back, so the longest waiting goes
        // first: after A, B, C the queue is C, B, A and takeLast() returns A.
        d->queue.prepend(node);
        node->setDownloadState(HxLessonNode::WaitDownload);
        Q_EMIT updateDownloadState(node->lessonId(), HxLessonNode::WaitDownload);
    }
    Q_EMIT beginDownlaod();
}

// Works for running and waiting lessons alike, and reports Ready even for an id the list does not
// hold. With downloadNext false, the freed slot stays empty.
void HxDownloadList::cancelDownload(const QString &id, bool downloadNext)
{
    Q_D(HxDownloadList);
    if (HxDownloadTask *task = d->tasks.take(id)) {
        task->stopDownload();
        delete task;
    }
    d->active.remove(id);
    // Runs backwards so that removing an entry does not shift those still to be checked.
    for (int i = d->queue.size() - 1; i >= 0; --i) {
        if (d->queue.at(i)->lessonId() == id)
            d->queue.removeAt(i);
    }
    Q_EMIT updateDownloadState(id, HxLessonNode::Ready);
    if (d->isIdle())
        Q_EMIT endAllDownlaod();
    else if (downloadNext)
        d->startQueued();
}

void HxDownloadList::cancelDownload(const QString &id)
{
    cancelDownload(id, true);
}

void HxDownloadList::downloadVideoFiles(const QVariantList &nodes)
{
    for (const QVariant &value : nodes) {
        const QVariantMap map = value.toMap();
        auto *node = new HxLessonNode(map.value(QStringLiteral("lesson_id")).toString(), nullptr);
        // The list owns these nodes, so they stay alive while they wait in the queue.
        node->setParent(this);
        node->setLessonId(map.value(QStringLiteral("lesson_id")).toString());
        node->setName(map.value(QStringLiteral("lesson_name")).toString());
        node->setType(map.value(QStringLiteral("lesson_type")).toString());
        node->setCourseType(map.value(QStringLiteral("course_type")).toString());
        node->setDownloadUrl(map.value(QStringLiteral("download_url")).toString());
        node->setParentId(map.value(QStringLiteral("parent_id")).toString());
        node->setDuration(map.value(QStringLiteral("duration")).toString());
        node->setSequence(map.value(QStringLiteral("sequence")).toInt());
        node->setDownloadState(HxLessonNode::DownloadState(map.value(QStringLiteral("is_download")).toInt()));
        downloadFile(node);
    }
}

void HxDownloadList::cancelAllDownloadOperation()
{
    Q_D(HxDownloadList);
    // The ids are collected first because cancelDownload() changes all three containers while the
    // loop below runs.
    QStringList ids = d->active.keys();
    ids += d->tasks.keys();
    for (const HxLessonNode *node : qAsConst(d->queue))
        ids << node->lessonId();
    // An id both active and running is cancelled once: a second round would
    // report it cancelled, and the list idle, twice.
    ids.removeDuplicates();
    // Passing false keeps waiting lessons from being started only to be cancelled a moment later.
    for (const QString &id : qAsConst(ids))
        cancelDownload(id, false);
}

bool HxDownloadList::hasDownloadTash()
{
    return d_func()->isIdle();
}
