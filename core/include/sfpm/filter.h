#ifndef HXSFPM_FILTER_H
#define HXSFPM_FILTER_H

#include "mivonlivecore_export.h"

#include <QModelIndex>
#include <QObject>
#include <QScopedPointer>

namespace hxsfpm {

class HxSortFilterProxyModel;
class FilterPrivate;

// A row test that a filter container asks row by row. A filter never filters
// by itself: it answers accepts() and emits invalidated() when its answers may
// have changed.
class MIVONLIVECORE_EXPORT Filter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool inverted READ inverted WRITE setInverted NOTIFY invertedChanged)

public:
    ~Filter() override;

    bool enabled() const;
    void setEnabled(bool enabled);

    bool inverted() const;
    void setInverted(bool inverted);

    bool accepts(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel) const;

    virtual void modelCompleted(const HxSortFilterProxyModel &proxyModel);
    virtual bool matches(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel) const = 0;

Q_SIGNALS:
    void enabledChanged();
    void invertedChanged();
    void invalidated();

protected:
    Filter(FilterPrivate &dd, QObject *parent);

    void notifyInvalidated();

    const QScopedPointer<FilterPrivate> d_ptr;

private:
    Q_DECLARE_PRIVATE(Filter)
    Q_DISABLE_COPY(Filter)
};

} // namespace hxsfpm

#endif // HXSFPM_FILTER_H
