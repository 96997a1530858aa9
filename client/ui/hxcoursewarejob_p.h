#pragma once

#include "hxcloudfileinfo.h"

#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

class HxCloudFileInfoPrivate;
class QNetworkAccessManager;
class QNetworkReply;
class QProcess;

// The courseware chain of one cloud-disk file: an own file goes to storage,
// through the conversion service into page images, into the local cache and
// back to storage with its record; a server file comes from storage or, when
// storage has no pages yet, through the conversion. Each step reports on the
// item's status, local status and error status; a retry starts again at the
// step that failed. Owned by the item's private part; its replies are bound
// to the item, so none arrives once the item is gone.
class HxCoursewareJob
{
public:
    HxCoursewareJob(HxCloudFileInfo *owner, HxCloudFileInfoPrivate *d);

    // Upload of an own file whose record the item has just taken.
    void startUpload(const QJsonObject &record);
    // Preparation of a server file: the local cache, or storage.
    void prepare();
    // Again from the step that failed, if the last step failed.
    void retry();
    void unzipFinished(int exitCode);

    static QString conversionHost();
    // Most page transfers of one file at a time (10).
    static int batchSize;

    QString dataFolder() const;
    QUrl docInfoUrl() const;
    QUrl docZipUrl(int count) const;

    void setError(HxCloudFileInfo::ErrorStatus error);
    void setShowFailed();
    void chooseShowType();
    void probeOssCache();
    void uploadSourceFileToOSS();
    void uploadInfoToHxService();
    void requestDocInfo();
    void onDocInfo();
    void downloadDocZip();
    void unzipDocZip();
    void renameImages();
    QString prepareCacheFolder();
    bool hasLocalCache();
    void writePackedJson();
    void uploadPackedJson();
    void uploadImagesToOSS();
    void downloadJsonFileFromOSS();
    void readPackedJson();
    void downloadImagesFromOSS();

    HxCloudFileInfo *owner;
    // The item's own fields, which the chain reads and fills.
    HxCloudFileInfoPrivate *d;
    QJsonObject uploadRecord;
    QJsonObject cacheRecord;
    QNetworkAccessManager *network = nullptr;
    QPointer<QNetworkReply> docInfoReply;
    QString cacheRecordPath;
    QString ossImagesPath;
    QString zipPath;
    QStringList imageList;
    // A server file (prepared) rather than an own file (uploaded).
    bool existing = false;
    int transferCounter = 0;
    // Replies of an abandoned batch no longer count.
    int batchId = 0;
    // The archive is unpacked here first, a fresh folder of its own.
    QString extractFolder;
    QProcess *unzip = nullptr;
};
