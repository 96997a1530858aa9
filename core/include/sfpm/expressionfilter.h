#ifndef HXSFPM_EXPRESSIONFILTER_H
#define HXSFPM_EXPRESSIONFILTER_H

#include "sfpm/filter.h"

#include <QQmlScriptString>

namespace hxsfpm {

class ExpressionFilterPrivate;

// Accepts the rows for which a QML expression is true. The expression sees
// every role of the row by name, "index" and "model" (a map of the same).
class MIVONLIVECORE_EXPORT ExpressionFilter : public Filter
{
    Q_OBJECT
    Q_PROPERTY(QQmlScriptString expression READ expression WRITE setExpression NOTIFY expressionChanged)

public:
    explicit ExpressionFilter(QObject *parent = nullptr);

    QQmlScriptString expression() const;
    void setExpression(const QQmlScriptString &expression);

    void modelCompleted(const HxSortFilterProxyModel &proxyModel) override;
    bool matches(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel) const override;

Q_SIGNALS:
    void expressionChanged();

private:
    void rebuildTrackingExpression();

    Q_DECLARE_PRIVATE(ExpressionFilter)
};

} // namespace hxsfpm

#endif // HXSFPM_EXPRESSIONFILTER_H
