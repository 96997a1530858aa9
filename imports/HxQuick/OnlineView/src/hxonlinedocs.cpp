/*
 * Keeps the list of open documents together with the current row and whether the view may show. A
 * load with a known path selects its row; any other load with a page number other than 0 appends a
 * document and selects that. The count is stored apart from the list and bounds what can be
 * selected, so after an append it must be updated before the new row is chosen. Removal works the
 * other way round: it selects the previous row first, then lowers the count.
 */
#include "hxonlinedocs.h"

#include "hxonlinedocsinfo.h"

#include <hxlistmodel.h>

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOnlineDocs, "Hx.OnlineDocs")

class HxOnlineDocsPrivate
{
public:
    explicit HxOnlineDocsPrivate(HxOnlineDocs *q)
        : q_ptr(q)
        , docsInfos(q)
    {
    }

    int rowOf(const QString &path) const;
    void activateCurrent();

    HxOnlineDocs *const q_ptr;
    Q_DECLARE_PUBLIC(HxOnlineDocs)

    HxListModel<HxOnlineDocsInfo> docsInfos;
    int count = 0;
    int currentIndex = -1;
    // The row that was current when the view was hidden, or -1 while it may show.
    int hiddenIndex = -1;
    bool canShow = true;
};

// Compares paths exactly and returns the first match, or -1.
int HxOnlineDocsPrivate::rowOf(const QString &path) const
{
    for (int row = 0; row < docsInfos.size(); ++row) {
        if (docsInfos.at(row)->localPath() == path)
            return row;
    }
    return -1;
}

// The row kept its number but now holds the next document: that one is the
// current document from here on, and the views must hear of it.
void HxOnlineDocsPrivate::activateCurrent()
{
    Q_Q(HxOnlineDocs);
    HxOnlineDocsInfo *doc = docsInfos.at(currentIndex);
    if (!doc)
        return;
    doc->setActive(true);
    Q_EMIT q->currentIndexChanged();
}

HxOnlineDocs::HxOnlineDocs(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxOnlineDocsPrivate(this))
{
}

HxOnlineDocs::~HxOnlineDocs()
{
    d_func()->docsInfos.clear();
}

int HxOnlineDocs::count() const
{
    return d_func()->count;
}

void HxOnlineDocs::setCount(int count)
{
    Q_D(HxOnlineDocs);
    if (d->count != count) {
        d->count = count;
        Q_EMIT countChanged();
    }
    // With the list empty the current row goes back to -1. Otherwise the next document, at row 0,
    // could be taken for the one already current and setCurrentIndex would ignore it.
    if (d->count == 0) {
        d->hiddenIndex = -1;
        d->currentIndex = -1;
    }
}

int HxOnlineDocs::currentIndex() const
{
    return d_func()->currentIndex;
}

void HxOnlineDocs::setCurrentIndex(int index)
{
    Q_D(HxOnlineDocs);
    if (index < 0 || index >= d->count || index == d->currentIndex)
        return;
    if (HxOnlineDocsInfo *old = d->docsInfos.at(d->currentIndex))
        old->setActive(false);
    d->currentIndex = index;
    if (HxOnlineDocsInfo *doc = d->docsInfos.at(index))
        doc->setActive(true);
    Q_EMIT currentIndexChanged();
}

QAbstractListModel *HxOnlineDocs::docsInfos() const
{
    return const_cast<HxListModel<HxOnlineDocsInfo> *>(&d_func()->docsInfos);
}

HxOnlineDocsInfo *HxOnlineDocs::docsInfo(int row) const
{
    return d_func()->docsInfos.at(row);
}

bool HxOnlineDocs::canShow() const
{
    return d_func()->canShow;
}

void HxOnlineDocs::setCanShow(bool canShow)
{
    Q_D(HxOnlineDocs);
    if (d->canShow != canShow) {
        d->canShow = canShow;
        Q_EMIT canShowChanged();
    }
    d->hiddenIndex = d->canShow ? -1 : d->currentIndex;
}

int HxOnlineDocs::hiddenIndex() const
{
    return d_func()->hiddenIndex;
}

// An empty path gives an empty URL.
QUrl HxOnlineDocs::fileUrl(const QString &localPath) const
{
    return localPath.isEmpty() ? QUrl() : QUrl::fromLocalFile(localPath);
}

void HxOnlineDocs::load(const QString &path, const QString &link, const QString &name, int number)
{
    Q_D(HxOnlineDocs);
    if (!path.isEmpty()) {
        const int row = d->rowOf(path);
        if (row >= 0) {
            setCanShow(row != d->hiddenIndex);
            setCurrentIndex(row);
            return;
        }
    }
    if (number == 0) {
        qCDebug(lcOnlineDocs) << "no pages announced for" << name << "- the view is hidden";
        setCanShow(false);
        return;
    }
    setCanShow(true);
    d->docsInfos.append(new HxOnlineDocsInfo(path, link, name, number, &d->docsInfos));
    setCount(d->docsInfos.size());
    setCurrentIndex(d->docsInfos.size() - 1);
}

// The removed document goes once the views have let go of it: their
// delegates still read it while the row removal is handled.
void HxOnlineDocs::removeCurrentDoc()
{
    Q_D(HxOnlineDocs);
    const int old = d->currentIndex;
    if (old > d->docsInfos.size())
        return;
    if (HxOnlineDocsInfo *doc = d->docsInfos.take(old))
        doc->deleteLater();
    // With three documents and row 2 removed, row 1 is selected. With row 0 removed, next is -1
    // and setCurrentIndex ignores it; the current row stays 0, which now holds the following
    // document, and activateCurrent announces it. If none is left, setCount has already set the
    // row to -1 and nothing is activated.
    const int next = old - 1;
    setCurrentIndex(next);
    setCount(d->docsInfos.size());
    if (next < 0 && d->currentIndex == old)
        d->activateCurrent();
}
