#ifndef HXSFPM_EXPRESSIONSORTER_H
#define HXSFPM_EXPRESSIONSORTER_H

#include "sfpm/sorter.h"

#include <QQmlScriptString>
#include <QStringList>

namespace hxsfpm {

class ExpressionSorterPrivate;

// Orders rows by a QML expression that is true when "modelLeft" comes before
// "modelRight". roleNames, when set, hands the expression only the listed
// dotted paths, keyed by their last part. Each row's map is made once per
// sort pass and serves all its comparisons: an expression reads it and does
// not write into it.
class MIVONLIVECORE_EXPORT ExpressionSorter : public Sorter
{
    Q_OBJECT
    Q_PROPERTY(QQmlScriptString expression READ expression WRITE setExpression NOTIFY expressionChanged)
    Q_PROPERTY(QStringList roleNames READ roleNames WRITE setRoleNames NOTIFY roleNamesChanged)

public:
    explicit ExpressionSorter(QObject *parent = nullptr);

    QQmlScriptString expression() const;
    void setExpression(const QQmlScriptString &expression);

    QStringList roleNames() const;
    void setRoleNames(const QStringList &roleNames);

    void modelCompleted(const HxSortFilterProxyModel &proxyModel) override;
    int compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                const HxSortFilterProxyModel &proxyModel) const override;

Q_SIGNALS:
    void expressionChanged();
    void roleNamesChanged();

private:
    void rebuildTrackingExpression();

    Q_DECLARE_PRIVATE(ExpressionSorter)
};

} // namespace hxsfpm

#endif // HXSFPM_EXPRESSIONSORTER_H
