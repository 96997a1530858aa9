#ifndef HXSFPM_SORTERCONTAINER_H
#define HXSFPM_SORTERCONTAINER_H

#include "mivonlivecore_export.h"

#include <QList>
#include <QQmlListProperty>

namespace hxsfpm {

class Sorter;

// Implemented by every object that holds a list of sorters declared inside it
// in QML. The list does not own the sorters: the QML engine does.
class MIVONLIVECORE_EXPORT SorterContainer
{
public:
    virtual ~SorterContainer();

    const QList<Sorter *> &sorterList() const { return m_sorters; }

protected:
    virtual void onSorterAppended(Sorter *sorter) = 0;
    virtual void onSorterRemoved(Sorter *sorter) = 0;
    virtual void onSortersCleared() = 0;

    QQmlListProperty<Sorter> sortersListProperty(QObject *owner);

    QList<Sorter *> m_sorters;

private:
    static void appendSorter(QQmlListProperty<Sorter> *list, Sorter *sorter);
    static int sorterCount(QQmlListProperty<Sorter> *list);
    static Sorter *sorterAt(QQmlListProperty<Sorter> *list, int index);
    static void clearSorters(QQmlListProperty<Sorter> *list);
};

} // namespace hxsfpm

Q_DECLARE_INTERFACE(hxsfpm::SorterContainer, "com.mivon.HxSortFilterProxyModel.SorterContainer")

#endif // HXSFPM_SORTERCONTAINER_H
