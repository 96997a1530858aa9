#pragma once

#include <QColor>
#include <QPoint>
#include <QQuickPaintedItem>
#include <QScopedPointer>
#include <QSize>
#include <QVariant>

class HxDrawBoardPrivate;

// The annotation board laid over the chosen area: its own picture of the
// area, into which rectangles, ellipses, arrows, free-hand lines and text are
// drawn in the chosen colour and width. Every finished drawing goes onto a
// bounded undo stack; saving saves the board's picture, drawings included.
// The text tool only asks for text entry (editRequested); the QML hands the
// text back through slotDrawText. GUI thread only.
class HxDrawBoard : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QQuickPaintedItem *father READ father WRITE setFather NOTIFY fatherChanged)
    Q_PROPERTY(
        QVariant originPainting READ originPainting WRITE setOriginPainting NOTIFY originPaintingChanged)
    Q_PROPERTY(QSize capturedWindowSize READ capturedWindowSize WRITE setCapturedWindowSize NOTIFY
                   capturedWindowSizeChanged)
    Q_PROPERTY(QPoint capturedWindowPosition READ capturedWindowPosition WRITE setCapturedWindowPosition
                   NOTIFY capturedWindowPositionChanged)
    Q_PROPERTY(int penType READ penType WRITE setPenType NOTIFY penTypeChanged)
    Q_PROPERTY(int penWidth READ penWidth WRITE setPenWidth NOTIFY penWidthChanged)
    Q_PROPERTY(QColor penColor READ penColor WRITE setPenColor NOTIFY penColorChanged)

public:
    enum EnumPenColor { EnumRed = 0, EnumOrange, EnumBlue, EnumGreen, EnumBlack, EnumWhite };
    Q_ENUM(EnumPenColor)
    enum EnumPenWidth { EnumSmall = 0, EnumMiddle, EnumBig };
    Q_ENUM(EnumPenWidth)

    explicit HxDrawBoard(QQuickItem *parent = nullptr);
    ~HxDrawBoard() override;

    QQuickPaintedItem *father() const;
    void setFather(QQuickPaintedItem *father);
    QVariant originPainting() const;
    void setOriginPainting(const QVariant &picture);
    QSize capturedWindowSize() const;
    // Takes the area's picture at the board's current position (so the QML
    // sets the position first) and makes it the first picture of the history.
    void setCapturedWindowSize(const QSize &size);
    QPoint capturedWindowPosition() const;
    void setCapturedWindowPosition(const QPoint &point);
    // 0 rectangle, 1 ellipse, 2 arrow, 3 free-hand pen, 4 text.
    int penType() const;
    void setPenType(int type);
    int penWidth() const;
    void setPenWidth(int width);
    QColor penColor() const;
    void setPenColor(const QColor &colour);

    void paint(QPainter *painter) override;

public Q_SLOTS:
    // Steps back one picture; false (and nothing changes) when only the
    // first picture is left.
    bool slotUndo();
    void slotSaveToClipboard();
    void slotSaveToLocal(const QString &fileName);
    void slotDrawText(const QRect &rect, const QString &text);

Q_SIGNALS:
    void saveToClipBoard();
    void editRequested(double mouseX, double mouseY);
    void fatherChanged();
    void originPaintingChanged();
    void capturedWindowSizeChanged();
    void capturedWindowPositionChanged();
    void penTypeChanged();
    void penWidthChanged();
    void penColorChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;

private:
    Q_DECLARE_PRIVATE(HxDrawBoard)
    QScopedPointer<HxDrawBoardPrivate> d_ptr;
};
