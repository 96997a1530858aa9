#pragma once

#include "hxcloudfileinfo.h"

#include <QJsonArray>
#include <QPointer>
#include <QStringList>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QProcess;

class HxCloudFileInfoPrivate
{
public:
    explicit HxCloudFileInfoPrivate(HxCloudFileInfo *owner);

    // Size texts with hundredths: 1536 gives 1.51 KB, 2047 gives 1.99 KB.
    static QString sizeText(qint64 bytes);
    // "000000" + number, cut to its last five characters, + ".png".
    static QString pageName(const QString &number);
    static int documentType(const QString &name);
    static QString md5Of(const QString &path);
    // A name from outside that may become the last part of a local path.
    static bool isSafeFileName(const QString &name);
    static bool isSafeFileId(const QString &id);
    static QString conversionHost();
    // Adds the CA certificates of HX_TLS_CA_FILE to the process's default
    // TLS configuration, once.
    static void trustConfiguredCa();
    // Most page transfers of one file at a time (10).
    static int batchSize;

    QString roomId() const;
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
    void setLocalPath(const QString &path);
    template<typename T> void store(T &field, const T &value, void (HxCloudFileInfo::*signal)());

    HxCloudFileInfo *owner;
    QJsonObject uploadRecord;
    QJsonObject cacheRecord;
    QNetworkAccessManager *network = nullptr;
    QPointer<QNetworkReply> docInfoReply;
    QString fileId;
    QString filePath;
    QString fileName;
    QString fileLink;
    QString fileSize;
    QString fileType;
    QString modifier;
    QString modifyTime;
    QString hash;
    QString ossPath;
    QString localPath;
    QString cacheRecordPath;
    QString ossImagesPath;
    QString zipPath;
    QString fileNameHash;
    QStringList imageList;
    bool isProtected = true;
    bool isCourseware = true;
    bool existing = false;
    bool hasLocalFile = false;
    int pageNumber = 0;
    int transferCounter = 0;
    // Replies of an abandoned batch no longer count.
    int batchId = 0;
    HxCloudFileInfo::Status status = HxCloudFileInfo::Ready;
    HxCloudFileInfo::ErrorStatus errorStatus = HxCloudFileInfo::UploadFileFailed;
    HxCloudFileInfo::ShowType showType = HxCloudFileInfo::BrowerShow;
    HxCloudFileInfo::LocalStatus localStatus = HxCloudFileInfo::LocalReady;
    // The archive is unpacked here first, a fresh folder of its own.
    QString extractFolder;
    QProcess *unzip = nullptr;
};
