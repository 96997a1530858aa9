#pragma once

#include "hxcloudfileinfo.h"

#include <QJsonObject>
#include <QLoggingCategory>
#include <QScopedPointer>
#include <QString>

class HxCoursewareJob;

Q_DECLARE_LOGGING_CATEGORY(lcCloudFileInfo)

class HxCloudFileInfoPrivate
{
public:
    explicit HxCloudFileInfoPrivate(HxCloudFileInfo *owner);
    ~HxCloudFileInfoPrivate();

    // Size texts with hundredths: 1536 gives 1.51 KB, 2047 gives 1.99 KB.
    static QString sizeText(qint64 bytes);
    // "000000" + number, cut to its last five characters, + ".png".
    static QString pageName(const QString &number);
    static int documentType(const QString &name);
    static QString md5Of(const QString &path);
    // A name from outside that may become the last part of a local path.
    static bool isSafeFileName(const QString &name);
    static bool isSafeFileId(const QString &id);
    // Adds the CA certificates of HX_TLS_CA_FILE to the process's default
    // TLS configuration, once.
    static void trustConfiguredCa();

    QString roomId() const;
    void setLocalPath(const QString &path);
    template<typename T> void store(T &field, const T &value, void (HxCloudFileInfo::*signal)());

    HxCloudFileInfo *owner;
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
    QString fileNameHash;
    bool isProtected = true;
    bool isCourseware = true;
    bool hasLocalFile = false;
    int pageNumber = 0;
    HxCloudFileInfo::Status status = HxCloudFileInfo::Ready;
    HxCloudFileInfo::ErrorStatus errorStatus = HxCloudFileInfo::UploadFileFailed;
    HxCloudFileInfo::ShowType showType = HxCloudFileInfo::BrowerShow;
    HxCloudFileInfo::LocalStatus localStatus = HxCloudFileInfo::LocalReady;
    QScopedPointer<HxCoursewareJob> job;
};
