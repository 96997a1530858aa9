/*
 * Lets QPushButton handle enter and leave events first, then reports them through mouseHovered().
 */
#include "hxcustombutton.h"

HxCustomButton::HxCustomButton(QWidget *parent)
    : QPushButton(parent)
{
}

void HxCustomButton::enterEvent(QEvent *event)
{
    QPushButton::enterEvent(event);
    emit mouseHovered(true);
}

void HxCustomButton::leaveEvent(QEvent *event)
{
    QPushButton::leaveEvent(event);
    emit mouseHovered(false);
}
