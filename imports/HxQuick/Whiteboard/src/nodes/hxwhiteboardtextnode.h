#pragma once

#include "hxwhiteboardnode.h"

#include <QColor>
#include <QRect>
#include <QString>

class HxWhiteboardTextNodePrivate;

// One block of text, word-wrapped at 10000 units from the top-left corner of
// rect (the rest of rect does not take part), in the family "Microsoft
// YaHei" at fontSize pixels. Below 5 pixels nothing is laid out or drawn.
class HxWhiteboardTextNode : public HxWhiteboardNode
{
    Q_OBJECT
    Q_PROPERTY(QRect rect READ rect WRITE setRect NOTIFY rectChanged)
    Q_PROPERTY(double fontSize READ fontSize WRITE setFontSize NOTIFY fontSizeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    explicit HxWhiteboardTextNode(QObject *parent = nullptr);
    ~HxWhiteboardTextNode() override;

    int type() const override;
    void paint(QPainter *painter) override;
    QPainterPath shape() const override;

    QRect rect() const;
    void setRect(const QRect &rect);
    double fontSize() const;
    // A size that is not a finite number is refused.
    void setFontSize(double size);
    QColor color() const;
    void setColor(const QColor &color);
    QString text() const;
    void setText(const QString &text);

    // The font the text is laid out and drawn in.
    static QFont font(double fontSize);

Q_SIGNALS:
    void rectChanged();
    void fontSizeChanged();
    void colorChanged();
    void textChanged();

private:
    Q_DECLARE_PRIVATE(HxWhiteboardTextNode)
    Q_DISABLE_COPY(HxWhiteboardTextNode)
};
