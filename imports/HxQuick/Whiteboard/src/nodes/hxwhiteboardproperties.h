#pragma once

#include <QColor>
#include <QObject>
#include <QScopedPointer>

class HxWhiteboardPropertiesPrivate;

// The colour and width one drawing tool gives the nodes it makes
// ("#f44336" and 2.0 at first).
class HxWhiteboardProperties : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)

public:
    explicit HxWhiteboardProperties(QObject *parent = nullptr);
    ~HxWhiteboardProperties() override;

    QColor color() const;
    void setColor(const QColor &color);
    double width() const;
    void setWidth(double width);

Q_SIGNALS:
    void colorChanged();
    void widthChanged();

private:
    Q_DECLARE_PRIVATE(HxWhiteboardProperties)
    QScopedPointer<HxWhiteboardPropertiesPrivate> d_ptr;
};
