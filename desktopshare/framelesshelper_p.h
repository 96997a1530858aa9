/*
 * Keeps the values that FramelessHelper's setters store and answers the native window helper's
 * questions from them; attach creates that helper once the widget has a window handle.
 */
#pragma once

#include "framelesshelper.h"
#include "nativewindowhelper.h"

#include <QPointer>
#include <QSet>

class QWidget;

class FramelessHelperPrivate : public NativeWindowTester
{
public:
    QMargins resizeMargins() const override { return margins; }
    QMargins maximizeOverhang() const override { return overhang; }
    bool isCaption(const QPoint &pos) const override;

    void attach();

    QWidget *window = nullptr;
    QPointer<NativeWindowHelper> nativeHelper;
    QMargins margins;
    QMargins overhang;
    int captionHeight = 0;
    QSet<QWidget *> captionExclusions;
};
