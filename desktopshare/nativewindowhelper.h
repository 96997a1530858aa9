#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QScopedPointer>
#include <QSize>

#include <functional>

class QScreen;
class QWindow;

// What a frameless window's owner says about its borders and caption.
class NativeWindowTester
{
public:
    virtual ~NativeWindowTester() = default;
    virtual QMargins resizeMargins() const = 0;
    virtual QMargins maximizeOverhang() const = 0;
    // pos in window coordinates
    virtual bool isCaption(const QPoint &pos) const = 0;
};

// Where a point of a frameless window lies, as a framed window's border
// would answer it.
enum class FramelessHit {
    Client,
    Caption,
    Left,
    Right,
    Top,
    Bottom,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight
};

struct FramelessHitQuery
{
    QPoint screenPos; // physical screen pixels
    qreal devicePixelRatio = 1.0;
    QRect frameGeometry; // logical
    QMargins resizeMargins; // a side of 0 or less takes the frame size
    QSize minimumSize;
    QSize maximumSize;
};

// Thickness of a framed window's border in logical pixels: what a side
// without resize margin gets, so that borders stay resizable.
constexpr int FramelessFrameSize = 4;

// The hit test of a frameless window. isCaption gets the point in window
// coordinates; without it, the inside is caption.
FramelessHit framelessHitTest(const FramelessHitQuery &query,
                              const std::function<bool(const QPoint &)> &isCaption);

// The geometry of a maximised window: the available geometry of the last of
// `screens` whose available geometry holds the cursor (that screen is
// returned in *chosen), else of `own`, grown by the overhang on each side.
QRect framelessMaximizedGeometry(const QPoint &cursor, const QList<QScreen *> &screens, QScreen *own,
                                 const QMargins &overhang, QScreen **chosen = nullptr);

class NativeWindowHelperPrivate;

// Gives a frameless QWindow the borders of a framed one: a press on a border
// or the caption starts the window manager's resize or move, and where the
// window manager cannot (none runs, or it does not offer it) the helper
// moves and resizes the window itself while the button is held. Hovering a
// border shows the resize cursor; a double click on the caption of a
// resizable window maximises or restores it; a maximised window covers the
// work area of the screen under the cursor plus the overhang.
//
// Lives on the GUI thread as a child of the window; the tester must outlive it.
class NativeWindowHelper : public QObject
{
    Q_OBJECT
public:
    NativeWindowHelper(QWindow *window, NativeWindowTester *tester);
    ~NativeWindowHelper() override;

    FramelessHit hitTest(const QPoint &screenPos) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Q_DECLARE_PRIVATE(NativeWindowHelper)
    QScopedPointer<NativeWindowHelperPrivate> d_ptr;
};
