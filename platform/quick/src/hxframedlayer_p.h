#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <QSGNode>

class QQuickItem;
class QQuickShaderEffectSource;
class QSGInternalImageNode;
class QSGLayer;

// An effect source whose source item is only a flat opaque rectangle around
// another effect source of some item X (the item fitted into a coloured
// frame) renders that picture in three passes: X into the inner texture, the
// frame with that texture into the outer one, and the outer one wherever it
// is shown. The same picture comes from one pass: X rendered straight into the
// outer texture where the inner effect source sits, the frame's colour put
// around it and, in the same way the outer pass blends the inner texture
// over the frame, under it.
struct HxFrameComposition
{
    QQuickItem *content = nullptr;
    QQuickShaderEffectSource *inner = nullptr;
    // The part of X (in X's coordinates) that the whole outer texture shows.
    QRectF contentRect;
    // Where X lands in the outer texture, in its pixels, rows top first.
    QRect contentArea;
    QSize textureSize;
    QColor background;

    bool isValid() const { return content != nullptr; }
    bool operator==(const HxFrameComposition &other) const;
    bool operator!=(const HxFrameComposition &other) const { return !(*this == other); }

    // GUI state read while the GUI thread waits for the sync. Invalid unless
    // the one pass gives the very picture the three would.
    static HxFrameComposition of(const QQuickShaderEffectSource *outer);
};

// The outer effect source's paint node while it renders the framed picture
// in one pass: its own layer, shown like the effect source's own.
class HxFramedNode : public QSGNode
{
public:
    explicit HxFramedNode(QQuickShaderEffectSource *item);
    ~HxFramedNode() override;

    QSGLayer *layer() const { return m_layer; }
    // Render thread, during the sync.
    void update(QQuickShaderEffectSource *item, const HxFrameComposition &composition);
    void preprocess() override;

private:
    // Right after the layer rendered: the frame around X and under it.
    void paintFrame();

    QSGLayer *m_layer = nullptr;
    QSGInternalImageNode *m_image = nullptr;
    HxFrameComposition m_composition;
    // Render thread: painted in this render already, on the way to the
    // read-back.
    bool m_painted = false;
};
