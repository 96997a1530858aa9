/*
 * Offers a list of sorters to QML through static callbacks, which find their container in the
 * list's data pointer. Appending and clearing change m_sorters first and call the hook afterwards,
 * so the hook sees the new list.
 */
#include "sfpm/sortercontainer.h"

namespace hxsfpm {

SorterContainer::~SorterContainer() = default;

QQmlListProperty<Sorter> SorterContainer::sortersListProperty(QObject *owner)
{
    // The data pointer must be exactly a SorterContainer pointer, since the callbacks cast it back
    // from void; owner is a separate object.
    return QQmlListProperty<Sorter>(owner, static_cast<void *>(this), &SorterContainer::appendSorter,
                                    &SorterContainer::sorterCount, &SorterContainer::sorterAt,
                                    &SorterContainer::clearSorters);
}

void SorterContainer::appendSorter(QQmlListProperty<Sorter> *list, Sorter *sorter)
{
    if (!sorter)
        return;
    auto *container = static_cast<SorterContainer *>(list->data);
    container->m_sorters.append(sorter);
    container->onSorterAppended(sorter);
}

int SorterContainer::sorterCount(QQmlListProperty<Sorter> *list)
{
    return static_cast<SorterContainer *>(list->data)->m_sorters.size();
}

Sorter *SorterContainer::sorterAt(QQmlListProperty<Sorter> *list, int index)
{
    // value() gives a null pointer for an index out of range, where at() would assert.
    return static_cast<SorterContainer *>(list->data)->m_sorters.value(index);
}

void SorterContainer::clearSorters(QQmlListProperty<Sorter> *list)
{
    auto *container = static_cast<SorterContainer *>(list->data);
    container->m_sorters.clear();
    container->onSortersCleared();
}

} // namespace hxsfpm
