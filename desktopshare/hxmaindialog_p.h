/*
 * Declares the state and the steps behind one share overlay: a selection rectangle, two mouse
 * points, flags that start false, and pointers to child windows that start null. The candidate
 * rectangles stand outside the class, as one list for the whole process rather than one per
 * dialog.
 */
#pragma once

#include "hxmaindialog.h"

#include <QList>
#include <QPoint>
#include <QRect>

class HxClockDialog;
class HxStartDialog;
class HxToolBar;
class QxtGlobalShortcut;
class QPainter;

class HxMainDialogPrivate
{
public:
    explicit HxMainDialogPrivate(HxMainDialog *dialog);

    void createChildren();
    void connectChildren();
    QRect desktopRect();

    void startSelection();
    void showOverlay();
    void startDesktopShare();
    void startAreaSelection();
    void snapToWindowUnderCursor();
    void fixArea();
    void placeToolBar();
    void centreClockOn(const QPoint &dialogPos);
    void startClock();
    void closeAll();
    void onEscape();
    void onClockFinished();

    void paintSelection(QPainter &painter);
    void paintFixedArea(QPainter &painter);
    void paintHint(QPainter &painter);

    HxMainDialog *q;
    QRect screenRect;
    QRect desktopRect_;
    QRect selectionRect;
    QPoint pressPoint;
    QPoint currentPoint;
    bool pressed = false;
    bool selected = false;
    bool closed = false;
    const int borderWidth = 8;
    const int toolBarGap = 8;
    HxToolBar *toolBar = nullptr;
    HxStartDialog *startDialog = nullptr;
    HxClockDialog *clockDialog = nullptr;
    QxtGlobalShortcut *escape = nullptr;
    // Starts at 0, which is also the row HxStartDialog gives the whole desktop; its row 1 is the
    // area.
    int shareMode = 0;
};

// The candidate windows of the running selection, device pixels, topmost first.
extern QList<QRect> windowRects;
