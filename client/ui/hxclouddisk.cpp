/*
 * Keeps the list of a room's files in step with the server and feeds them one at a time to
 * courseware preparation. Rows come from a web listing, live messages and local uploads. An
 * uploaded row is known by its object path until the server announces it, and by its server id
 * from then on. The queue takes the first Ready row and moves on when that file's status settles
 * or the file is removed. The userInfoUpdated signal starts the listing, at once if the room id is
 * known, otherwise when it arrives.
 */
#include "hxclouddisk.h"

#include "hxcloudfileinfo.h"
#include "hxreadyinfo.h"
#include "hxteacherkernel.h"

#include <hxlistmodel.h>
#include <hxmqttservice.h>
#include <hxsharedbus.h>
#include <hxwebreply.h>
#include <hxwebservice.h>

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcCloudDisk, "Hx.CloudDisk")

class HxCloudDiskPrivate
{
public:
    explicit HxCloudDiskPrivate(HxCloudDisk *owner);

    static QString idKey(const QJsonObject &record);
    void loadList();
    void append(const QJsonObject &record);
    void update(const QJsonObject &record);
    void removeByRecord(const QJsonObject &record);
    void remove(HxCloudFileInfo *info);
    void adopt(HxCloudFileInfo *info);
    void prepareNextCourseware();
    void upload(const QUrl &url);

    HxCloudDisk *owner;
    bool isLocked = true;
    // True from the moment a file is picked until its status settles or it is removed.
    bool preparing = false;
    // The file being prepared; the queue moves on when it goes away.
    QPointer<HxCloudFileInfo> prepared;
    // A QPointer, so it reads as null rather than dangling if the info is destroyed.
    QPointer<HxCloudFileInfo> activeFileInfo;
    HxListModel<HxCloudFileInfo> *fileInfos;
    // Keyed by server id; an upload enters only once the server has announced it.
    QHash<QString, HxCloudFileInfo *> fileInfoIndexes;
    // Uploads started here that the server has not announced yet, keyed by object path. append()
    // moves an entry from here to fileInfoIndexes.
    QHash<QString, HxCloudFileInfo *> fileInfoPathIndexes;
    // Keeps initialize() from connecting to roomIdChanged twice, which would load the list once
    // per connection.
    bool waitsForRoom = false;
};

HxCloudDiskPrivate::HxCloudDiskPrivate(HxCloudDisk *owner)
    : owner(owner)
    , fileInfos(new HxListModel<HxCloudFileInfo>(owner))
{
}

QString HxCloudDiskPrivate::idKey(const QJsonObject &record)
{
    // A JSON number 42 and the string "42" both give the key "42"; a missing id gives "0".
    return QString::number(record.value(QStringLiteral("id")).toVariant().toLongLong());
}

// Merges the reply into the list: append() updates a row whose id is already known, so loading
// again adds no duplicates.
void HxCloudDiskPrivate::loadList()
{
    HxWebReply *reply = HxWebService::instance()->httpGet(QStringLiteral("api/v1/room_files"));
    if (!reply)
        return;
    QObject::connect(reply, &HxWebReply::finished, owner, [this](int code, const QJsonValue &data) {
        if (code != 200) {
            qCDebug(lcCloudDisk) << "error" << QJsonDocument(data.toObject()).toJson(QJsonDocument::Compact);
            return;
        }
        for (const QJsonValue &row : data.toArray())
            append(row.toObject());
        // In a Disabled room the files are listed but their preparation is not started from here.
        HxTeacherKernel *kernel = HxTeacherKernel::instance();
        if (!kernel || kernel->roomStatus() != HxTeacherKernel::Disabled)
            prepareNextCourseware();
    });
}

// Runs once per info, from append() for a server row or from upload() for a local one; a second
// run would connect the deletion handler twice.
void HxCloudDiskPrivate::adopt(HxCloudFileInfo *info)
{
    QObject::connect(info, &HxCloudFileInfo::fileDeleted, owner, [this, info] {
        qCDebug(lcCloudDisk) << "onFileDeleted filedId " << info->fileId() << " oss path " << info->ossPath();
        remove(info);
        prepareNextCourseware();
    });
    fileInfos->append(info);
}

void HxCloudDiskPrivate::append(const QJsonObject &record)
{
    if (record.isEmpty()) {
        qCDebug(lcCloudDisk) << "appendCloudFileInfo append fileobj is empty";
        return;
    }
    const QString id = idKey(record);
    const QString path = record.value(QStringLiteral("path")).toString();
    qCDebug(lcCloudDisk) << "appendClodeFileInfo fileid " << id << " path " << path;
    if (fileInfoIndexes.contains(id)) {
        qCDebug(lcCloudDisk) << "update, because appendClodeFileInfo fileInfoIndexes contain " << path;
        update(record);
    } else if (fileInfoPathIndexes.contains(path)) {
        qCDebug(lcCloudDisk) << "appendClodeFileInfo, myself create new file, " << path;
        // The id has to be indexed before update(), which finds the info by id. loadFromJson()
        // then swaps the temporary id for the server's, and the existing row is kept instead of a
        // second one being added.
        fileInfoIndexes.insert(id, fileInfoPathIndexes.take(path));
        update(record);
    } else {
        qCDebug(lcCloudDisk) << "appendClodeFileInfo other create new file " << path;
        auto *info = new HxCloudFileInfo(owner);
        info->loadFromJson(record);
        fileInfoIndexes.insert(info->fileId(), info);
        adopt(info);
    }
}

void HxCloudDiskPrivate::update(const QJsonObject &record)
{
    if (record.isEmpty()) {
        qCDebug(lcCloudDisk) << "updateCloudFileInfo fileobj is empty";
        return;
    }
    const QString id = idKey(record);
    HxCloudFileInfo *info = fileInfoIndexes.value(id);
    if (!info) {
        qCDebug(lcCloudDisk) << "updateCloudFileInfo can't find id " << id;
        return;
    }
    info->loadFromJson(record);
    qCDebug(lcCloudDisk) << "updateCloudFileInfo id " << id << " oss path " << info->ossPath();
    // The search comes after loadFromJson() because an own upload carries the server's id only
    // from then on. The row gets the same pointer back: its contents changed, not its object.
    for (int row = 0; row < fileInfos->size(); ++row) {
        if (fileInfos->at(row)->fileId() == id) {
            fileInfos->replace(row, fileInfos->at(row));
            break;
        }
    }
}

void HxCloudDiskPrivate::removeByRecord(const QJsonObject &record)
{
    if (record.isEmpty()) {
        qCDebug(lcCloudDisk) << "deleteCloudFileInfo fileobj is empty";
        return;
    }
    const QString id = idKey(record);
    HxCloudFileInfo *info = fileInfoIndexes.value(id);
    if (!info) {
        qCDebug(lcCloudDisk) << "deleteCloudFileInfo can't find id " << id;
        return;
    }
    // The file in use keeps its row and its index entry, even though the server reports it
    // deleted.
    if (activeFileInfo && activeFileInfo->fileId() == id) {
        qCDebug(lcCloudDisk) << "this file Being used... ";
        return;
    }
    qCDebug(lcCloudDisk) << "deleteCloudFileInfo fileId " << id << " oss path "
                         << record.value(QStringLiteral("path")).toString();
    remove(info);
    prepareNextCourseware();
}

// Clears every reference kept here before the info goes away, since the hashes hold plain
// pointers. An info sits in one hash or the other, so both are searched, by value and therefore
// linearly.
void HxCloudDiskPrivate::remove(HxCloudFileInfo *info)
{
    fileInfoIndexes.remove(fileInfoIndexes.key(info));
    fileInfoPathIndexes.remove(fileInfoPathIndexes.key(info));
    fileInfos->removeOne(info);
    if (activeFileInfo == info)
        owner->setActiveFileInfo(nullptr);
    if (prepared == info) {
        // Its status will never come: the queue must not wait for it.
        prepared.clear();
        preparing = false;
    }
    // Deferred because this can run inside the info's own fileDeleted signal, and deleting the
    // sender there would pull it from under its emitting method.
    info->deleteLater();
}

// May be called at any time: it does nothing while a file is in preparation or when no row is
// Ready.
void HxCloudDiskPrivate::prepareNextCourseware()
{
    if (preparing)
        return;
    HxCloudFileInfo *next = nullptr;
    for (int row = 0; row < fileInfos->size() && !next; ++row) {
        if (fileInfos->at(row)->status() == HxCloudFileInfo::Ready)
            next = fileInfos->at(row);
    }
    if (!next)
        return;
    // Both are set before the connection and the call below, so a status change that arrives
    // during prepareCourseware() is already recognised as this file's.
    preparing = true;
    prepared = next;
    QObject::connect(next, &HxCloudFileInfo::statusChanged, owner, [this, next] {
        const HxCloudFileInfo::Status status = next->status();
        // Ready and Transferring mean the work is not over; another status, success or failure,
        // ends the turn. The connection outlives that turn, so later changes of a file that is no
        // longer the prepared one are ignored.
        if (prepared != next || status == HxCloudFileInfo::Ready || status == HxCloudFileInfo::Transferring)
            return;
        preparing = false;
        prepared.clear();
        prepareNextCourseware();
    });
    next->prepareCourseware();
}

void HxCloudDiskPrivate::upload(const QUrl &url)
{
    if (!url.isLocalFile())
        return;
    const QString path = url.toLocalFile();
    auto *info = new HxCloudFileInfo(owner);
    const QFileInfo file(path);
    // A file that does not exist also has size 0 and is reported as empty.
    if (path.isEmpty() || file.size() == 0) {
        delete info;
        Q_EMIT owner->fileIsEmpty();
        return;
    }
    // A duplicate needs both the same content and the same name: a renamed copy, or new content
    // under an old name, is still uploaded.
    const QString key = HxCloudFileInfo::duplicateKey(path);
    for (int row = 0; row < fileInfos->size(); ++row) {
        HxCloudFileInfo *listed = fileInfos->at(row);
        if (listed->hash() + HxCloudFileInfo::fileNameHashOf(listed->fileName()) == key) {
            Q_EMIT owner->fileIsExist(listed->fileName());
            delete info;
            return;
        }
    }
    info->updateFileInfoToList(path);
    // The object path is the only key shared with the server's later file_create message, as the
    // id is still a temporary one.
    fileInfoPathIndexes.insert(info->ossPath(), info);
    adopt(info);
}

HxCloudDisk::HxCloudDisk(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxCloudDiskPrivate(this))
{
    qRegisterMetaType<HxCloudDisk *>("HxCloudDisk*");
    // The leading 2 is the code that Qt's SIGNAL() macro puts before a signature; string-based
    // connections need it.
    HxSharedBus::attach("2userInfoUpdated()", this, SLOT(initialize()));
    HxMqttService::instance()->attach(this);
}

HxCloudDisk::~HxCloudDisk() = default;

bool HxCloudDisk::isLocked() const
{
    return d_func()->isLocked;
}

void HxCloudDisk::setIsLocked(bool locked)
{
    Q_D(HxCloudDisk);
    if (d->isLocked == locked)
        return;
    d->isLocked = locked;
    Q_EMIT isLockedChanged();
}

HxCloudFileInfo *HxCloudDisk::activeFileInfo() const
{
    return d_func()->activeFileInfo.data();
}

void HxCloudDisk::setActiveFileInfo(HxCloudFileInfo *info)
{
    Q_D(HxCloudDisk);
    if (d->activeFileInfo == info)
        return;
    d->activeFileInfo = info;
    Q_EMIT activeFileInfoChanged();
}

QAbstractItemModel *HxCloudDisk::fileInfos() const
{
    return d_func()->fileInfos;
}

void HxCloudDisk::uploadFile1(const QUrl &url)
{
    d_func()->upload(url);
}

void HxCloudDisk::uploadFile2(const QUrl &url)
{
    d_func()->upload(url);
}

void HxCloudDisk::showConfirmDialog(HxCloudFileInfo *info)
{
    Q_EMIT showDialog(info);
}

// Takes a row off the list without asking the server to delete the file. The index comes from QML,
// hence the range check.
void HxCloudDisk::deleteNotExistItem(int index)
{
    Q_D(HxCloudDisk);
    if (index < 0 || index >= d->fileInfos->size())
        return;
    d->remove(d->fileInfos->at(index));
}

QStringList HxCloudDisk::paths() const
{
    // Each name needs its branch in onMessage(); without one, its messages would only be logged.
    return {QStringLiteral("live/file_create"), QStringLiteral("live/file_update"),
            QStringLiteral("live/file_delete")};
}

void HxCloudDisk::onMessage(const QString &path, const QJsonObject &data)
{
    Q_D(HxCloudDisk);
    qCDebug(lcCloudDisk) << "HxCloudDisk received " << QJsonDocument(data).toJson(QJsonDocument::Compact);
    if (data.isEmpty())
        return;
    if (path == QLatin1String("live/file_create")) {
        d->append(data);
        // Only a new file can add work for the queue here; removeByRecord() tries the queue
        // itself.
        d->prepareNextCourseware();
    } else if (path == QLatin1String("live/file_update")) {
        d->update(data);
    } else if (path == QLatin1String("live/file_delete")) {
        d->removeByRecord(data);
    } else {
        qCDebug(lcCloudDisk) << "HxCloudDisk::onReceived path error: " << path;
    }
}

// Can run again each time the user info is updated; a repeated load only refreshes the rows.
void HxCloudDisk::initialize()
{
    Q_D(HxCloudDisk);
    HxTeacherKernel *kernel = HxTeacherKernel::instance();
    if (!kernel)
        return;
    HxReadyInfo *ready = kernel->readyInfo();
    if (!ready->roomId().isEmpty()) {
        d->loadList();
        return;
    }
    if (d->waitsForRoom)
        return;
    d->waitsForRoom = true;
    // The id may also change to empty, and then there is no room whose files could be listed.
    connect(ready, &HxReadyInfo::roomIdChanged, this, [d, ready] {
        if (!ready->roomId().isEmpty())
            d->loadList();
    });
}
