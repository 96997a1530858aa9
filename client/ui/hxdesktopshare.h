#pragma once

#include <QObject>
#include <QPoint>
#include <QScopedPointer>

class HxDesktopSharePrivate;

// Shows the desktop-share plugin's dialog and turns its window-title
// commands ("Select", "Start", "Stop", "Cancel") into the kernel
// interface's desktopShareHwnd (0, the widget's window id, -2, -1), which
// tells the live core which window to capture.
class HxDesktopShare : public QObject
{
    Q_OBJECT

public:
    explicit HxDesktopShare(QObject *parent);
    // An open share widget closes with its owner.
    ~HxDesktopShare() override;

    Q_INVOKABLE void setNetworkStatus(bool status);
    Q_INVOKABLE void loadDesktopShare(QPoint pos);
    Q_INVOKABLE void closeDesktopShare();

Q_SIGNALS:
    void signalShowDialog();
    void signalNetworkStatusChanged(bool status);

private:
    QScopedPointer<HxDesktopSharePrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxDesktopShare)
};
