/*
 * Keeps one colour and one pen width in a private object and announces real changes to them. Each
 * setter compares, stores, then emits, so a slot that reads the property back gets the new value
 * and a repeated value stays silent.
 */
#include "hxwhiteboardproperties.h"

class HxWhiteboardPropertiesPrivate
{
public:
    HxWhiteboardPropertiesPrivate() { color.setNamedColor(QStringLiteral("#f44336")); }

    QColor color;
    double width = 2.0;
};

HxWhiteboardProperties::HxWhiteboardProperties(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxWhiteboardPropertiesPrivate)
{
}

HxWhiteboardProperties::~HxWhiteboardProperties() = default;

QColor HxWhiteboardProperties::color() const
{
    Q_D(const HxWhiteboardProperties);
    return d->color;
}

void HxWhiteboardProperties::setColor(const QColor &color)
{
    Q_D(HxWhiteboardProperties);
    if (d->color == color)
        return;
    d->color = color;
    emit colorChanged();
}

double HxWhiteboardProperties::width() const
{
    Q_D(const HxWhiteboardProperties);
    return d->width;
}

void HxWhiteboardProperties::setWidth(double width)
{
    Q_D(HxWhiteboardProperties);
    // The comparison is relative, so a rounding difference such as 2.0 against 2.0000000000001
    // counts as no change.
    if (qFuzzyCompare(d->width, width))
        return;
    d->width = width;
    emit widthChanged();
}
