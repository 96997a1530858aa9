/*
 * Manages the pages of the drawing surface and presents the current one as if it were the whole
 * view. Drawing, erasing, selection and undo calls are passed to the current page, and that page's
 * signals are forwarded as the view's own. setCurrentIndex() is the one way to switch pages: it
 * moves the connections along and announces only what differs between the two pages. New pages
 * must be counted by syncCount() before they can become current.
 */
#include "hxwhiteboarditemviewbase.h"

#include "hxlistmodel.h"
#include "hxwhiteboardeditviewbase.h"
#include "hxwhiteboarditem.h"
#include "hxwhiteboardnode.h"
#include "hxwhiteboardnodeview.h"
#include "hxwhiteboardproperties.h"
#include "hxwhiteboardselectededit.h"
#include "hxwhiteboardtoolviewbase.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcWhiteboardItemView, "hx.whiteboard.itemview")

class HxWhiteboardItemViewBasePrivate
{
public:
    // The two views and the delegate belong to others, so guarded pointers are used that turn null
    // with their object.
    QPointer<HxWhiteboardEditViewBase> editView;
    QPointer<HxWhiteboardToolViewBase> toolView;
    QPointer<QQmlComponent> delegate;
    HxListModel<HxWhiteboardNodeView> *layers = nullptr;
    int currentIndex = -1;
    // The number of pages last announced. It can lag behind the model until syncCount() runs, and
    // setCurrentIndex() checks its argument against this value.
    int count = 0;
    // The current page's selection object, kept so that a page switch can tell whether it has to
    // announce another one.
    HxWhiteboardSelectedEdit *selectedEdit = nullptr;
};

static void registerMetaTypes()
{
    // A function-local static is initialised once, so the registration runs for the first view and
    // is skipped for later ones.
    static const bool done = [] {
        qRegisterMetaType<HxWhiteboardNodeView *>();
        qRegisterMetaType<HxWhiteboardProperties *>();
        qRegisterMetaType<QAbstractItemModel *>();
        qRegisterMetaType<QQmlComponent *>();
        return true;
    }();
    Q_UNUSED(done)
}

HxWhiteboardItemViewBase::HxWhiteboardItemViewBase(QQuickItem *parent)
    : QQuickItem(parent)
    , d_ptr(new HxWhiteboardItemViewBasePrivate)
{
    Q_D(HxWhiteboardItemViewBase);
    registerMetaTypes();
    d->layers = new HxListModel<HxWhiteboardNodeView>(this);
    // QML shows the view's own count, not the model's.
    d->layers->setCountEnabled(false);
    // One page exists from the start, and no method here removes a page. currentPage() and the
    // methods built on it rely on this and do not test for an empty view.
    auto *first = new HxWhiteboardNodeView(this);
    d->layers->append(first);
    // The fields are set directly, without signals, because nobody can be connected to the view
    // yet.
    d->currentIndex = 0;
    d->count = 1;
    d->selectedEdit = first->selectedEdit();
    connectPage(first);
    first->activate();
}

HxWhiteboardItemViewBase::~HxWhiteboardItemViewBase() = default;

HxWhiteboardEditViewBase *HxWhiteboardItemViewBase::editView() const
{
    Q_D(const HxWhiteboardItemViewBase);
    return d->editView;
}

void HxWhiteboardItemViewBase::setEditView(HxWhiteboardEditViewBase *view)
{
    Q_D(HxWhiteboardItemViewBase);
    if (d->editView == view)
        return;
    d->editView = view;
    emit editViewChanged();
}

HxWhiteboardToolViewBase *HxWhiteboardItemViewBase::toolView() const
{
    Q_D(const HxWhiteboardItemViewBase);
    return d->toolView;
}

void HxWhiteboardItemViewBase::setToolView(HxWhiteboardToolViewBase *view)
{
    Q_D(HxWhiteboardItemViewBase);
    if (d->toolView == view)
        return;
    d->toolView = view;
    emit toolViewChanged();
}

int HxWhiteboardItemViewBase::count() const
{
    Q_D(const HxWhiteboardItemViewBase);
    return d->count;
}

int HxWhiteboardItemViewBase::elementCount() const
{
    return currentPage()->count();
}

int HxWhiteboardItemViewBase::currentIndex() const
{
    Q_D(const HxWhiteboardItemViewBase);
    return d->currentIndex;
}

void HxWhiteboardItemViewBase::setCurrentIndex(int index)
{
    Q_D(HxWhiteboardItemViewBase);
    // This range check also serves previousLayer() and nextLayer(), which pass index - 1 and index
    // + 1 unchecked. With 3 pages, -1 from the first page and 3 from the last are ignored.
    if (index < 0 || index >= d->count || index == d->currentIndex)
        return;
    HxWhiteboardNodeView *old = currentPage();
    // The old page gives up its buffers before the new one renders, so two pages do not hold
    // buffers at the same time.
    old->deactivate();
    d->currentIndex = index;
    HxWhiteboardNodeView *page = currentPage();
    page->activate();
    emit currentIndexChanged();
    // Only the shown page may stay connected. Otherwise changes in a hidden page would be
    // announced as the view's own, and a page visited twice would be connected twice and signal
    // twice.
    disconnectPage(old);
    connectPage(page);
    // The getters already answer for the new page here, so just the values that differ need a
    // signal. Going from a page with 3 elements to another with 3 emits no elementCountChanged.
    if (page->canUndo() != old->canUndo())
        emit canUndoChanged();
    if (page->canRedo() != old->canRedo())
        emit canRedoChanged();
    if (page->count() != old->count())
        emit elementCountChanged();
    if (page->selectedEdit() != d->selectedEdit) {
        d->selectedEdit = page->selectedEdit();
        emit selectedEditChanged();
    }
}

QQmlComponent *HxWhiteboardItemViewBase::delegate() const
{
    Q_D(const HxWhiteboardItemViewBase);
    return d->delegate;
}

void HxWhiteboardItemViewBase::setDelegate(QQmlComponent *delegate)
{
    Q_D(HxWhiteboardItemViewBase);
    d->delegate = delegate;
}

bool HxWhiteboardItemViewBase::canUndo() const
{
    return currentPage()->canUndo();
}

bool HxWhiteboardItemViewBase::canRedo() const
{
    return currentPage()->canRedo();
}

HxWhiteboardSelectedEdit *HxWhiteboardItemViewBase::selectedEdit() const
{
    Q_D(const HxWhiteboardItemViewBase);
    return d->selectedEdit;
}

QAbstractItemModel *HxWhiteboardItemViewBase::layers() const
{
    Q_D(const HxWhiteboardItemViewBase);
    return d->layers;
}

HxWhiteboardNodeView *HxWhiteboardItemViewBase::currentPage() const
{
    Q_D(const HxWhiteboardItemViewBase);
    // The index stays valid because it starts at 0, moves only through setCurrentIndex() and pages
    // are only ever added.
    return d->layers->at(d->currentIndex);
}

HxWhiteboardNodeView *HxWhiteboardItemViewBase::page(int index) const
{
    Q_D(const HxWhiteboardItemViewBase);
    return d->layers->at(index);
}

void HxWhiteboardItemViewBase::erase(const QPainterPath &area)
{
    currentPage()->erase(area);
}

void HxWhiteboardItemViewBase::selectAt(const QPointF &point)
{
    currentPage()->selectAt(point);
}

void HxWhiteboardItemViewBase::selectIn(const QRectF &rect)
{
    currentPage()->selectIn(rect);
}

void HxWhiteboardItemViewBase::previousLayer()
{
    setCurrentIndex(currentIndex() - 1);
}

void HxWhiteboardItemViewBase::nextLayer()
{
    setCurrentIndex(currentIndex() + 1);
}

void HxWhiteboardItemViewBase::createLayer()
{
    Q_D(HxWhiteboardItemViewBase);
    auto *page = new HxWhiteboardNodeView(this);
    // geometryChanged() reaches only pages that exist when the view is resized, so a new page is
    // given the present size here.
    page->setSize(size());
    d->layers->append(page);
    // The order matters: with 2 pages the new one has index 2, which setCurrentIndex() would
    // reject while the count is still 2.
    syncCount();
    setCurrentIndex(d->layers->size() - 1);
}

void HxWhiteboardItemViewBase::reserve(int size)
{
    Q_D(HxWhiteboardItemViewBase);
    // The argument is the total wanted, not the number to add: with 2 pages, reserve(5) adds 3 and
    // reserve(1) does nothing. The current page stays current.
    const int missing = size - d->layers->size();
    if (missing <= 0)
        return;
    QList<HxWhiteboardNodeView *> pages;
    for (int i = 0; i < missing; ++i)
        pages.append(new HxWhiteboardNodeView(this));
    d->layers->append(pages);
    syncCount();
}

void HxWhiteboardItemViewBase::syncCount()
{
    Q_D(HxWhiteboardItemViewBase);
    if (d->count == d->layers->size())
        return;
    // The count is stored before the signal, so a slot that calls count() or setCurrentIndex()
    // works with the new number.
    d->count = d->layers->size();
    emit countChanged();
}

void HxWhiteboardItemViewBase::appendNode(HxWhiteboardNode *node)
{
    Q_D(HxWhiteboardItemViewBase);
    // Without a delegate or a node nothing is added to the page, and no undo step is made.
    if (!d->delegate || !node)
        return;
    HxWhiteboardNodeView *page = currentPage();
    // The context is looked for in three places: the one this view was created in, then the one
    // the delegate was created in, then the engine's root context.
    QQmlContext *context = qmlContext(this);
    if (!context)
        context = d->delegate->creationContext();
    if (!context && d->delegate->engine())
        context = d->delegate->engine()->rootContext();
    QObject *object = d->delegate->beginCreate(context);
    auto *item = qobject_cast<HxWhiteboardItem *>(object);
    if (item) {
        // The node is set between beginCreate() and completeCreate(). The item's node property is
        // CONSTANT, so a binding evaluated before this point would not be told about the node
        // later.
        item->setNode(node);
        // A parent item does not own its children: the page is made the
        // owner too, so the item goes with the page, not only with its node.
        item->setParent(page);
        item->setParentItem(page);
    }
    // A creation that was begun has to be completed even when the object has the wrong type, so
    // the delete comes after this call.
    d->delegate->completeCreate();
    if (!item && object) {
        qCWarning(lcWhiteboardItemView)
            << "the node delegate made no HxWhiteboardItem; the node is not shown";
        delete object;
    }
    // The item may be null here. The node still joins the page and its undo history, only without
    // anything to show it.
    page->appendNode(node, item);
}

// Nodes leave a page only through its undo commands (erase, delete), so a
// direct removal has nothing to do here.
void HxWhiteboardItemViewBase::deleteNode(HxWhiteboardNode *node)
{
    Q_UNUSED(node)
}

void HxWhiteboardItemViewBase::deleteSelectedNodes()
{
    currentPage()->deleteSelectedNodes();
}

void HxWhiteboardItemViewBase::deleteAllNodes()
{
    currentPage()->deleteAllNodes();
}

void HxWhiteboardItemViewBase::undo()
{
    currentPage()->undo();
}

void HxWhiteboardItemViewBase::redo()
{
    currentPage()->redo();
}

void HxWhiteboardItemViewBase::geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    Q_D(HxWhiteboardItemViewBase);
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
    // Hidden pages are resized as well, so they have the right size when they are shown.
    for (int i = 0; i < d->layers->size(); ++i)
        d->layers->at(i)->setSize(newGeometry.size());
}

void HxWhiteboardItemViewBase::connectPage(HxWhiteboardNodeView *page)
{
    // These connect signal to signal: whatever the page emits comes out as the view's own signal.
    connect(page, &HxWhiteboardNodeView::canUndoChanged, this, &HxWhiteboardItemViewBase::canUndoChanged);
    connect(page, &HxWhiteboardNodeView::canRedoChanged, this, &HxWhiteboardItemViewBase::canRedoChanged);
    connect(page, &HxWhiteboardNodeView::countChanged, this, &HxWhiteboardItemViewBase::elementCountChanged);
}

void HxWhiteboardItemViewBase::disconnectPage(HxWhiteboardNodeView *page)
{
    // The null signal and null slot are wildcards: this drops every connection from the page to
    // this view, not just the three made in connectPage().
    disconnect(page, nullptr, this, nullptr);
}
