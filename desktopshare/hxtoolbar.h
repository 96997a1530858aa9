#pragma once

#include <QDialog>
#include <QScopedPointer>

class QLabel;
class QPushButton;
class HxToolBarPrivate;

// The floating bar beside the share area: cancel, start and stop, the
// elapsed sharing time and the network state. Dragging it carries the area
// (its parent) along, except in position "TopFixed".
class HxToolBar : public QDialog
{
    Q_OBJECT
public:
    explicit HxToolBar(QWidget *area);
    ~HxToolBar() override;

    // "BottomRight", "BottomLeft", "TopRight", "TopLeft", "TopRightIn",
    // "TopLeftIn" beside an area, or "TopFixed" for the whole desktop.
    void setPosition(const QString &code);
    QString position() const;
    void beginSharing();
    void stopSharing();
    void setNetworkStatus(bool status);

Q_SIGNALS:
    void signalCancel();
    void signalStartShare();
    void signalStopShare();
    void signalPositionChanged(QPoint pos);

public Q_SLOTS:
    void slotTimeout();
    void slotNetworkStatusTimeout();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setUpWidgets();
    void onStartClicked();

    QPushButton *cancelButton = nullptr;
    QPushButton *startButton = nullptr;
    QPushButton *stopButton = nullptr;
    QLabel *warningLabel = nullptr;
    QLabel *textLabel = nullptr;

    friend class HxToolBarPrivate;
    Q_DECLARE_PRIVATE(HxToolBar)
    QScopedPointer<HxToolBarPrivate> d_ptr;
};
