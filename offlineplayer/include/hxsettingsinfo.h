#pragma once

#include <QObject>
#include <QScopedPointer>

class HxSettingsInfoPrivate;

// The signed-in user's download folder, kept in the store under
// "downloadDir". Until the user chose one it is "<data>/files", made on the
// first read while signed in. The desktop and folders under it are refused.
class HxSettingsInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString downloadPath READ downloadPath WRITE setDownloadPath NOTIFY downloadPathChanged)

public:
    explicit HxSettingsInfo(QObject *parent = nullptr);
    ~HxSettingsInfo() override;

    QString downloadPath();
    void setDownloadPath(const QString &path);

Q_SIGNALS:
    void downloadPathChanged();
    void pathCannotBeDesktop();
    void pathNotExist();

private:
    QScopedPointer<HxSettingsInfoPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxSettingsInfo)
};
