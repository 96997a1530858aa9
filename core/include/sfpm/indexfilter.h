#ifndef HXSFPM_INDEXFILTER_H
#define HXSFPM_INDEXFILTER_H

#include "sfpm/filter.h"

#include <QVariant>

namespace hxsfpm {

class IndexFilterPrivate;

// Keeps the source rows between two inclusive bounds; a negative bound counts
// from the end of the source model.
class MIVONLIVECORE_EXPORT IndexFilter : public Filter
{
    Q_OBJECT
    Q_PROPERTY(QVariant minimumIndex READ minimumIndex WRITE setMinimumIndex NOTIFY minimumIndexChanged)
    Q_PROPERTY(QVariant maximumIndex READ maximumIndex WRITE setMaximumIndex NOTIFY maximumIndexChanged)

public:
    explicit IndexFilter(QObject *parent = nullptr);

    QVariant minimumIndex() const;
    void setMinimumIndex(const QVariant &minimumIndex);

    QVariant maximumIndex() const;
    void setMaximumIndex(const QVariant &maximumIndex);

    bool matches(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel) const override;

Q_SIGNALS:
    void minimumIndexChanged();
    void maximumIndexChanged();

private:
    Q_DECLARE_PRIVATE(IndexFilter)
};

} // namespace hxsfpm

#endif // HXSFPM_INDEXFILTER_H
