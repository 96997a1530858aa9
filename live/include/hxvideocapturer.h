#pragma once

#include "hxmediasource.h"

#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

class HxVideoCapturerPrivate;
class QQuickItem;

// Captures a QML item into a push frame block for another process.
//
// `mirrorItem` is a grabbing ShaderEffectSource (of the module
// "HxQuick.Effects") that shows what is to be pushed; while the capturer is
// active the mirror grabs whenever its picture changed, at most at the push
// resolution's frame rate (at `interval` for other sizes: at least 25 ms, 50
// by default), and each new picture, scaled to `resolution`, goes into the
// shared-memory block
// `memoryName`: a header of four 64-bit little-endian fields (grab time in
// milliseconds since the epoch, QImage format, width, height) and the 32-bit
// pixels from byte 32. A block is written only when its name begins with
// "push_<width>x<height>" of the picture and it is big enough for it. About
// every 25 seconds the picture is also saved as "<pid>.jpg" in the temporary
// folder.
//
// `sourceItem` is the item shown in the mirror; `contentsWidth` and
// `contentsHeight` give the size that fits it into `resolution` with its
// aspect ratio kept.
//
// `overlayItem` is an item inside the source item whose picture changes far
// more often than the rest (a camera view). While it is fully opaque, clips
// its children, is not turned and nothing visible lies over it, the capturer
// is `composing`: `pageSource` (the effect source that shows the source item
// inside the mirror) is then rendered again only when something outside the
// overlay item changed, and `overlayMirror` (a grabbing effect source of the
// overlay item, of `overlaySourceRect` rendered at `overlaySize`) gives the
// overlay's picture, drawn into the pushed picture at `overlayRect`. Each new
// picture of the overlay so costs a grab of its own rectangle, not of the
// whole source item.
class MIVONLIVE_EXPORT HxVideoCapturer : public HxMediaSource
{
    Q_OBJECT
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(QQuickItem *sourceItem READ sourceItem WRITE setSourceItem NOTIFY sourceItemChanged)
    Q_PROPERTY(QQuickItem *mirrorItem READ mirrorItem WRITE setMirrorItem NOTIFY mirrorItemChanged)
    Q_PROPERTY(double contentsWidth READ contentsWidth NOTIFY contentsWidthChanged)
    Q_PROPERTY(double contentsHeight READ contentsHeight NOTIFY contentsHeightChanged)
    Q_PROPERTY(QSize resolution READ resolution WRITE setResolution NOTIFY resolutionChanged)
    Q_PROPERTY(QString memoryName READ memoryName WRITE setMemoryName NOTIFY memoryNameChanged)
    Q_PROPERTY(QQuickItem *overlayItem READ overlayItem WRITE setOverlayItem NOTIFY overlayItemChanged)
    Q_PROPERTY(QQuickItem *overlayMirror READ overlayMirror WRITE setOverlayMirror NOTIFY overlayMirrorChanged)
    Q_PROPERTY(QQuickItem *pageSource READ pageSource WRITE setPageSource NOTIFY pageSourceChanged)
    Q_PROPERTY(bool composing READ isComposing NOTIFY composingChanged)
    Q_PROPERTY(QRectF overlaySourceRect READ overlaySourceRect NOTIFY overlayGeometryChanged)
    Q_PROPERTY(QSize overlaySize READ overlaySize NOTIFY overlayGeometryChanged)
    Q_PROPERTY(QRect overlayRect READ overlayRect NOTIFY overlayGeometryChanged)

public:
    explicit HxVideoCapturer(QObject *parent = nullptr);
    ~HxVideoCapturer() override;

    int interval() const;
    // Values below 25 are ignored.
    void setInterval(int ms);

    QQuickItem *sourceItem() const;
    void setSourceItem(QQuickItem *item);

    QQuickItem *mirrorItem() const;
    void setMirrorItem(QQuickItem *item);

    double contentsWidth() const;
    double contentsHeight() const;

    QSize resolution() const;
    void setResolution(const QSize &resolution);

    QString memoryName() const;
    void setMemoryName(const QString &name);

    QQuickItem *overlayItem() const;
    void setOverlayItem(QQuickItem *item);
    QQuickItem *overlayMirror() const;
    void setOverlayMirror(QQuickItem *item);
    QQuickItem *pageSource() const;
    void setPageSource(QQuickItem *item);

    bool isComposing() const;
    // In the overlay item's coordinates.
    QRectF overlaySourceRect() const;
    QSize overlaySize() const;
    // In the pushed picture.
    QRect overlayRect() const;

    // 32-bit pixels of width x height (order 0: B, G, R, A bytes; 1: R, G, B,
    // A) to I420 of dstWidth x dstHeight (all even); outSize receives
    // dstWidth * dstHeight * 3 / 2. 0 on success, -1 otherwise.
    static int rgb2yuv420(const void *src, int width, int height, int order, void *dst, int dstWidth,
                          int dstHeight, int &outSize);

Q_SIGNALS:
    void intervalChanged();
    void sourceItemChanged();
    void mirrorItemChanged();
    void contentsWidthChanged();
    void contentsHeightChanged();
    void resolutionChanged();
    void memoryNameChanged();
    void overlayItemChanged();
    void overlayMirrorChanged();
    void pageSourceChanged();
    void composingChanged();
    void overlayGeometryChanged();

protected:
    bool _q_start() override;
    void _q_stop() override;
    void timerEvent(QTimerEvent *event) override;

private:
    Q_DECLARE_PRIVATE(HxVideoCapturer)
    Q_DISABLE_COPY(HxVideoCapturer)
};
