#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QScopedPointer>

class HxWhiteboardNode;
class HxWhiteboardNodeView;
class HxWhiteboardSelectedEditPrivate;

// The selection of one page and its restyling. The flags tell which style
// properties every selected node has; a push applies a colour, width or font
// size to those nodes at once, and all pushes of one kind up to the next
// commit become one undo step that restores the values from before the
// first of them. A commit happens on a selection change, a push of another
// kind, and before the page pushes anything else.
//
// A push changes nothing when the selection does not share the property (a
// width for a selection with a text node in it) or when every selected node
// already has the value.
class HxWhiteboardSelectedEdit : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool colorSelected READ colorSelected NOTIFY colorSelectedChanged)
    Q_PROPERTY(bool fontSizeSelected READ fontSizeSelected NOTIFY fontSizeSelectedChanged)
    Q_PROPERTY(bool widthSelected READ widthSelected NOTIFY widthSelectedChanged)
    Q_PROPERTY(QColor color READ color NOTIFY colorChanged)
    Q_PROPERTY(double width READ width NOTIFY widthChanged)

public:
    explicit HxWhiteboardSelectedEdit(HxWhiteboardNodeView *page);
    ~HxWhiteboardSelectedEdit() override;

    void setSelection(const QList<HxWhiteboardNode *> &nodes);
    QList<HxWhiteboardNode *> selection() const;
    void commitPending();

    int count() const;
    bool colorSelected() const;
    bool fontSizeSelected() const;
    bool widthSelected() const;
    QColor color() const;
    double width() const;
    double fontSize() const;

public Q_SLOTS:
    void pushColor(const QColor &color);
    void pushWidth(double width);
    void pushFontSize(double size);
    void deleteSelectedNodes();
    void deleteAllNodes();

Q_SIGNALS:
    void countChanged();
    void colorSelectedChanged();
    void fontSizeSelectedChanged();
    void widthSelectedChanged();
    void colorChanged();
    void widthChanged();
    void fontSizeChanged();

private:
    Q_DECLARE_PRIVATE(HxWhiteboardSelectedEdit)
    QScopedPointer<HxWhiteboardSelectedEditPrivate> d_ptr;
};
