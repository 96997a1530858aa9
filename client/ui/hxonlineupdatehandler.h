#pragma once

#include <QObject>
#include <QRect>
#include <QScopedPointer>

class HxOnlineUpdateHandlerPrivate;
class QQuickWindow;

// Checks whether a newer client is published, shows its notes, downloads the
// setup program with progress and a stall check, checks it and starts it.
// GUI thread only.
//
// Settings (environment):
//   HX_UPDATE_SERVER      the update server's address ("/updatePackage/" follows)
//   HX_UPDATE_PUBLIC_KEY  a PEM public key file; the setup program runs only
//                         when the description's "packageSignature" (base64,
//                         SHA-256) verifies over its bytes with this key
class HxOnlineUpdateHandler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qlonglong totalSize READ totalSize WRITE setTotalSize NOTIFY totalSizeChanged)
    Q_PROPERTY(int percent READ percent WRITE setPercent NOTIFY percentChanged)
    Q_PROPERTY(QString updateInfo READ updateInfo WRITE setUpdateInfo NOTIFY updateInfoChanged)
    Q_PROPERTY(QQuickWindow *trayWindow READ trayWindow WRITE setTrayWindow NOTIFY trayWindowChanged)
    Q_PROPERTY(QQuickWindow *updateWindow READ updateWindow WRITE setUpdateWindow NOTIFY updateWindowChanged)

public:
    explicit HxOnlineUpdateHandler(QObject *parent = nullptr);
    ~HxOnlineUpdateHandler() override;

    // Milliseconds between two stall checks of the setup download (10000).
    static int stallCheckMs;
    // Numbers compared part by part: 1.10.0 is newer than 1.9.0. An empty
    // text on either side counts as newer.
    static bool isNewer(const QString &local, const QString &published);

    qlonglong totalSize() const;
    void setTotalSize(qlonglong size);
    int percent() const;
    void setPercent(int percent);
    QString updateInfo() const;
    void setUpdateInfo(const QString &info);
    QQuickWindow *trayWindow() const;
    void setTrayWindow(QQuickWindow *window);
    QQuickWindow *updateWindow() const;
    void setUpdateWindow(QQuickWindow *window);
    QString downloadFolder() const;

    Q_INVOKABLE void checkUpateConfig();
    Q_INVOKABLE void setExePath(const QString &exePath);
    Q_INVOKABLE void invokSetupApp();
    Q_INVOKABLE void hideTrayIcon();
    Q_INVOKABLE void showTrayIcon();
    Q_INVOKABLE QRect getTaskBarRect();
    Q_INVOKABLE int getTaskBarDirection();

Q_SIGNALS:
    void sigBeginDownLoadSetupFile();
    void sigDownLoadFinished(bool success, const QString &error = QString());
    void sigHasNewVersion(bool newVersion, const QString &version);
    void totalSizeChanged();
    void percentChanged();
    void updateInfoChanged();
    void trayWindowChanged();
    void updateWindowChanged();
    void sigHoverTray(int x, int y, const QRect &taskBarRect, int direction);
    void sigLeaveTray();
    void sigError(const QString &error);
    void sigTrayCreated(const QRect &taskBarRect, int direction);

public Q_SLOTS:
    void downLoadConfigFile();
    void downSetupFile();
    void slotCheckProcess();

private:
    QScopedPointer<HxOnlineUpdateHandlerPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxOnlineUpdateHandler)
};
