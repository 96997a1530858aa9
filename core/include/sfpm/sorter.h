#ifndef HXSFPM_SORTER_H
#define HXSFPM_SORTER_H

#include "mivonlivecore_export.h"

#include <QModelIndex>
#include <QObject>
#include <QScopedPointer>

namespace hxsfpm {

class HxSortFilterProxyModel;
class SorterPrivate;

// Orders two source rows when the model asks. The first enabled sorter of the
// model's list that does not call two rows equal decides their order.
class MIVONLIVECORE_EXPORT Sorter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool ascendingOrder READ ascendingOrder WRITE setAscendingOrder NOTIFY sortOrderChanged)
    Q_PROPERTY(Qt::SortOrder sortOrder READ sortOrder WRITE setSortOrder NOTIFY sortOrderChanged)

public:
    ~Sorter() override;

    bool enabled() const;
    void setEnabled(bool enabled);

    bool ascendingOrder() const;
    void setAscendingOrder(bool ascendingOrder);

    Qt::SortOrder sortOrder() const;
    void setSortOrder(Qt::SortOrder sortOrder);

    // compare(), negated for the descending order.
    int orderedCompare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                       const HxSortFilterProxyModel &proxyModel) const;

    virtual void modelCompleted(const HxSortFilterProxyModel &proxyModel);
    // Negative: left before right; 0: equal; positive: right before left.
    virtual int compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                        const HxSortFilterProxyModel &proxyModel) const;
    virtual bool isLess(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                        const HxSortFilterProxyModel &proxyModel) const;

Q_SIGNALS:
    void enabledChanged();
    void sortOrderChanged();
    void invalidated();

protected:
    Sorter(SorterPrivate &dd, QObject *parent);

    void notifyInvalidated();

    const QScopedPointer<SorterPrivate> d_ptr;

private:
    Q_DECLARE_PRIVATE(Sorter)
    Q_DISABLE_COPY(Sorter)
};

} // namespace hxsfpm

#endif // HXSFPM_SORTER_H
