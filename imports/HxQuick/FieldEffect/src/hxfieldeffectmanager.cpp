/*
 * Builds the sound items from a fixed key table, hands them to a list model and tracks the index
 * of the current one. setPlayIndex() and stop() set the item they leave to Stopped before they
 * signal. Neither sets an item to Playing; that is up to the caller.
 */
#include "hxfieldeffectmanager.h"

#include "hxfieldeffectitem.h"

#include <hxlistmodel.h>
#include <mvstandardpaths.h>

#include <QCoreApplication>

class HxFieldEffectManagerPrivate
{
public:
    HxFieldEffectItem *item(int row) const
    {
        // The index -1 and rows past the end give null, so callers test the pointer rather than
        // the index.
        if (row < 0 || row >= items.size())
            return nullptr;
        return items.at(row);
    }

    HxListModel<HxFieldEffectItem> *model = nullptr;
    // The items are children of the manager, which deletes them; the list only points to them.
    QList<HxFieldEffectItem *> items;
    int playIndex = -1;
};

namespace {

// The display names are translated under the manager's context; the keys
// are also the sound files' base names.
const char *const Keys[] = {
    QT_TRANSLATE_NOOP("HxFieldEffectManager", "flash"),
    QT_TRANSLATE_NOOP("HxFieldEffectManager", "raven"),
    QT_TRANSLATE_NOOP("HxFieldEffectManager", "banjiang"),
    QT_TRANSLATE_NOOP("HxFieldEffectManager", "chenggong"),
    QT_TRANSLATE_NOOP("HxFieldEffectManager", "daojishi"),
    QT_TRANSLATE_NOOP("HxFieldEffectManager", "dushenchuchang"),
    QT_TRANSLATE_NOOP("HxFieldEffectManager", "gongxi"),
    QT_TRANSLATE_NOOP("HxFieldEffectManager", "haha"),
    QT_TRANSLATE_NOOP("HxFieldEffectManager", "huanhuguzhang"),
    QT_TRANSLATE_NOOP("HxFieldEffectManager", "kuaileju"),
    QT_TRANSLATE_NOOP("HxFieldEffectManager", "shangxiake"),
    QT_TRANSLATE_NOOP("HxFieldEffectManager", "shibai"),
};

} // namespace

HxFieldEffectManager::HxFieldEffectManager(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxFieldEffectManagerPrivate)
{
    Q_D(HxFieldEffectManager);
    d->model = new HxListModel<HxFieldEffectItem>(this);
    const QString folder = MvStandardPaths::rootPath(QStringLiteral("effiectSound"));
    for (const char *key : Keys) {
        // Only the name is translated, once at construction. The path keeps the raw key, so
        // "flash" is flash.mp3 in any language.
        const QString name = QCoreApplication::translate("HxFieldEffectManager", key);
        const QString path = folder + QLatin1Char('/') + QLatin1String(key) + QLatin1String(".mp3");
        d->items.append(new HxFieldEffectItem(name, path, this));
    }
    d->model->append(d->items);
}

HxFieldEffectManager::~HxFieldEffectManager() = default;

QAbstractListModel *HxFieldEffectManager::fieldEffectModel() const
{
    return d_func()->model;
}

int HxFieldEffectManager::playIndex() const
{
    return d_func()->playIndex;
}

void HxFieldEffectManager::setPlayIndex(int index)
{
    Q_D(HxFieldEffectManager);
    if (d->playIndex == index)
        return;
    // The old item has to be looked up before playIndex is overwritten. Going from 3 to 5 stops
    // item 3 and leaves item 5 as it is.
    if (HxFieldEffectItem *old = d->item(d->playIndex))
        old->setPlayStatus(HxFieldEffectItem::Stopped);
    d->playIndex = index;
    Q_EMIT playIndexChanged();
}

void HxFieldEffectManager::stop()
{
    Q_D(HxFieldEffectManager);
    // With no current sound there is nothing to stop, and no signal is sent.
    if (d->playIndex == -1)
        return;
    if (HxFieldEffectItem *current = d->item(d->playIndex))
        current->setPlayStatus(HxFieldEffectItem::Stopped);
    d->playIndex = -1;
    Q_EMIT playIndexChanged();
}

QUrl HxFieldEffectManager::localFileUrl(const QString &path) const
{
    return QUrl::fromLocalFile(path);
}
