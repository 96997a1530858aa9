#pragma once

#include <QObject>
#include <QScopedPointer>

class QWidget;
class FramelessHelperPrivate;

// Native borders for a frameless top-level widget: resizing at its margins,
// dragging by a caption strip at its top (without the children excluded
// from it) and maximising onto the work area plus an overhang. The widget
// must carry Qt::FramelessWindowHint before its native window is created;
// the helper takes effect when that window appears.
//
// A child of the widget; GUI thread only.
class FramelessHelper : public QObject
{
    Q_OBJECT
public:
    explicit FramelessHelper(QWidget *widget);
    ~FramelessHelper() override;

    void setResizeMargins(int left, int top, int right, int bottom);
    void setMaximizeOverhang(int left, int top, int right, int bottom);
    // 0: no caption; the strip is measured from the top of the widget.
    void setCaptionHeight(int height);
    void addCaptionExclusion(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Q_DECLARE_PRIVATE(FramelessHelper)
    QScopedPointer<FramelessHelperPrivate> d_ptr;
};
