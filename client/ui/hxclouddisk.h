#pragma once

#include <hxmqttinterface.h>

#include <QObject>
#include <QScopedPointer>
#include <QUrl>

class HxCloudDiskPrivate;
class HxCloudFileInfo;
class QAbstractItemModel;

// The room's cloud disk as the teacher's UI sees it: one HxCloudFileInfo per
// file, read from the web API and kept current by the room's file messages.
// It starts the upload of a local file and prepares the listed documents one
// at a time. The kernel owns one; QML reaches it as HxKernel.cloudDisk.
// GUI thread only.
class HxCloudDisk : public QObject, public HxMqttInterface
{
    Q_OBJECT
    Q_INTERFACES(HxMqttInterface)
    Q_PROPERTY(bool isLocked READ isLocked WRITE setIsLocked NOTIFY isLockedChanged)
    Q_PROPERTY(HxCloudFileInfo *activeFileInfo READ activeFileInfo WRITE setActiveFileInfo NOTIFY
                   activeFileInfoChanged)
    Q_PROPERTY(QAbstractItemModel *fileInfos READ fileInfos CONSTANT)

public:
    explicit HxCloudDisk(QObject *parent = nullptr);
    ~HxCloudDisk() override;

    bool isLocked() const;
    void setIsLocked(bool locked);
    // Null again once the file it named is removed.
    HxCloudFileInfo *activeFileInfo() const;
    void setActiveFileInfo(HxCloudFileInfo *info);
    QAbstractItemModel *fileInfos() const;

    Q_INVOKABLE void uploadFile1(const QUrl &url);
    Q_INVOKABLE void uploadFile2(const QUrl &url);
    Q_INVOKABLE void showConfirmDialog(HxCloudFileInfo *info);
    Q_INVOKABLE void deleteNotExistItem(int index);

    QStringList paths() const override;
    void onMessage(const QString &path, const QJsonObject &data) override;

Q_SIGNALS:
    void isLockedChanged();
    void activeFileInfoChanged();
    void showDialog(HxCloudFileInfo *info);
    void fileIsEmpty();
    void fileIsExist(const QString &name);

public Q_SLOTS:
    void initialize();

private:
    QScopedPointer<HxCloudDiskPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxCloudDisk)
};
