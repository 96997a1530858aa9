#pragma once

#include <QJsonObject>
#include <QObject>
#include <QScopedPointer>

class HxCloudFileInfoPrivate;

// One file of the room's cloud disk: what the views show, its record on the
// web API, and the work on it: the upload of an own file with its
// conversion into page images, the preparation of a server file from object
// storage, the private flag, deletion, saving the source and retries.
// GUI thread only.
//
// Settings (environment, read when needed):
//   HX_CONVERT_HOST    host[:port] of the document-conversion service
//   HX_TLS_CA_FILE     a PEM file of extra CA certificates to trust for HTTPS
class HxCloudFileInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString fileName READ fileName NOTIFY fileNameChanged)
    Q_PROPERTY(QString fileLink READ fileLink NOTIFY fileLinkChanged)
    Q_PROPERTY(QString fileSize READ fileSize NOTIFY fileSizeChanged)
    Q_PROPERTY(QString fileType READ fileType NOTIFY fileTypeChanged)
    Q_PROPERTY(QString modifier READ modifier NOTIFY modifierChanged)
    Q_PROPERTY(QString modifyTime READ modifyTime NOTIFY modifyTimeChanged)
    Q_PROPERTY(QString filePath READ filePath NOTIFY filePathChanged)
    Q_PROPERTY(QString hash READ hash WRITE setHash NOTIFY hashChanged)
    Q_PROPERTY(QString ossPath READ ossPath WRITE setOssPath NOTIFY ossPathChanged)
    Q_PROPERTY(QString fileNameHash READ fileNameHash NOTIFY fileNameHashChanged)
    Q_PROPERTY(QString localPath READ localPath NOTIFY localPathChanged)
    Q_PROPERTY(bool isProtected READ isProtected NOTIFY isProtectedChanged)
    Q_PROPERTY(bool isCourseware READ isCourseware NOTIFY isCoursewareChanged)
    Q_PROPERTY(bool hasLocalFile READ hasLocalFile WRITE setHasLocalFile NOTIFY hasLocalFileChanged)
    Q_PROPERTY(Status status READ status WRITE setStatus NOTIFY statusChanged)
    Q_PROPERTY(ErrorStatus errorStatus READ errorStatus WRITE setErrorStatus NOTIFY errorStatusChanged)
    Q_PROPERTY(int pageNumber READ pageNumber WRITE setPageNumber NOTIFY pageNumberChanged)
    Q_PROPERTY(LocalStatus localStatus READ localStatus WRITE setLocalStatus NOTIFY localStatusChanged)

public:
    enum Status {
        Ready = 0,
        Transferring = 1,
        Completed = 2,
        UploadFailed = 3,
        DownloadFailed = 4,
        FileNotFound = 5,
        ReloadFile = 6
    };
    Q_ENUM(Status)
    enum LocalStatus {
        LocalReady = 0,
        LocalTransferring = 1,
        LocalCoursewareCanShow = 2,
        LocalUploadFailed = 3,
        LocalDownloadFailed = 4,
        LocalFileNotFound = 5
    };
    Q_ENUM(LocalStatus)
    enum ErrorStatus {
        UploadFileFailed = 0,
        GetCoursewareInfoFailed = 1,
        GetCoursewarFailed = 2,
        UnzipFileFormatError = 3,
        UnzipFileNonExistent = 4,
        UnzipEXENonExistent = 5,
        UnzipFailed = 6,
        UploadJsonFailed = 7,
        UploadImageFailed = 8,
        UploadHashFailed = 9,
        DownloadJsonFailed = 10,
        DownloadImageFailed = 11,
        DownloadHashFailed = 12
    };
    Q_ENUM(ErrorStatus)
    enum ShowType { BrowerShow = 0, ImageShow = 1 };
    Q_ENUM(ShowType)

    explicit HxCloudFileInfo(QObject *parent = nullptr);
    ~HxCloudFileInfo() override;

    QString fileId() const;
    QString fileName() const;
    QString fileLink() const;
    QString fileSize() const;
    QString fileType() const;
    QString modifier() const;
    QString modifyTime() const;
    QString filePath() const;
    QString hash() const;
    void setHash(const QString &hash);
    QString ossPath() const;
    void setOssPath(const QString &path);
    QString fileNameHash() const;
    QString localPath() const;
    bool isProtected() const;
    bool isCourseware() const;
    bool hasLocalFile() const;
    void setHasLocalFile(bool has);
    Status status() const;
    void setStatus(Status status);
    ErrorStatus errorStatus() const;
    void setErrorStatus(ErrorStatus status);
    int pageNumber() const;
    void setPageNumber(int number);
    LocalStatus localStatus() const;
    void setLocalStatus(LocalStatus status);
    ShowType showType() const;

    void loadFromJson(const QJsonObject &record);
    void updateFileInfoToList(const QString &localPath);
    void prepareCourseware();

    // MD5 hex of the file's bytes followed by the hash of its name; empty
    // for an empty path. Read in a stream, so memory stays flat.
    static QString duplicateKey(const QString &path);
    static QString fileNameHashOf(const QString &name);

Q_SIGNALS:
    void fileNameChanged();
    void fileLinkChanged();
    void fileSizeChanged();
    void fileTypeChanged();
    void modifierChanged();
    void modifyTimeChanged();
    void filePathChanged();
    void hashChanged();
    void ossPathChanged();
    void fileNameHashChanged();
    void localPathChanged();
    void isProtectedChanged();
    void isCoursewareChanged();
    void hasLocalFileChanged();
    void statusChanged();
    void errorStatusChanged();
    void pageNumberChanged();
    void localStatusChanged();
    void fileListChanged();
    void fileDeleted();
    void fileUploadCompleted(const QString &link);
    void downloadSuccess();
    void imageListIsEmpty();

public Q_SLOTS:
    void deleteFile();
    void updateProtected(bool yes);
    void downloadSourceFile(const QString &savePath);
    void openLocalPath(const QString &path);
    void reloadCourseware();
    bool localFileIsExist(const QString &path);
    void unzipFileFinished(int exitCode);

private:
    QScopedPointer<HxCloudFileInfoPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxCloudFileInfo)
    friend class HxCloudFileInfoPrivate;
};
