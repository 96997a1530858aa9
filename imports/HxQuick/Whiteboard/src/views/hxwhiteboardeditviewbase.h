#pragma once

#include <QQuickItem>
#include <QScopedPointer>

class HxWhiteboardItemViewBase;
class HxWhiteboardToolViewBase;
class HxWhiteboardEditViewBasePrivate;

// The parent of the edit layers: it names the pages and the tool state the
// layers work with, and nothing else.
class HxWhiteboardEditViewBase : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(HxWhiteboardItemViewBase *itemView READ itemView WRITE setItemView NOTIFY itemViewChanged)
    Q_PROPERTY(HxWhiteboardToolViewBase *toolView READ toolView WRITE setToolView NOTIFY toolViewChanged)

public:
    explicit HxWhiteboardEditViewBase(QQuickItem *parent = nullptr);
    ~HxWhiteboardEditViewBase() override;

    HxWhiteboardItemViewBase *itemView() const;
    void setItemView(HxWhiteboardItemViewBase *view);
    HxWhiteboardToolViewBase *toolView() const;
    void setToolView(HxWhiteboardToolViewBase *view);

Q_SIGNALS:
    void itemViewChanged();
    void toolViewChanged();

private:
    Q_DECLARE_PRIVATE(HxWhiteboardEditViewBase)
    QScopedPointer<HxWhiteboardEditViewBasePrivate> d_ptr;
};
