#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include <atomic>
#include <memory>

class HxTrayHoverTracker;
class QQuickWindow;
class QSystemTrayIcon;
class QTimer;

// The client's notification-area icon. Its hover tracker polls the cursor
// every 100 ms on a thread of its own against the icon's place on the
// screen and reports entering and leaving on the GUI thread. Without a
// notification area it warns once and does nothing.
class HxTrayIcon : public QObject
{
    Q_OBJECT

public:
    HxTrayIcon(QQuickWindow *updateWindow, QQuickWindow *trayWindow, QObject *parent = nullptr);
    ~HxTrayIcon() override;

    void show();
    void hide();
    bool isVisible() const;
    QRect iconGeometry() const;
    // The strip of the screen that panels keep, and its edge: 0 left, 1 top,
    // 2 right, 3 bottom (the bottom when no panel says otherwise).
    static QRect taskBarRect();
    static int taskBarDirection();

Q_SIGNALS:
    void sigLeaveTray();
    void sigHoverTray(int x, int y, const QRect &taskBarRect, int direction);
    void sigTrayCreated(const QRect &taskBarRect, int direction);

public Q_SLOTS:
    void slotTrayIconCreated();

private:
    void onHover(int x, int y);
    void onLeave();
    void refreshGeometry();

    QSystemTrayIcon *m_icon;
    std::unique_ptr<HxTrayHoverTracker> m_tracker;
    QTimer *m_geometryTimer;
    QPointer<QQuickWindow> m_updateWindow;
    QPointer<QQuickWindow> m_trayWindow;
};
