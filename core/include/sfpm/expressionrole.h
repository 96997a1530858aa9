/*
 * Computes one model role from a QML expression: modelCompleted() receives the proxy model, and
 * computeValue() answers for one source row per call.
 */
#ifndef HXSFPM_EXPRESSIONROLE_H
#define HXSFPM_EXPRESSIONROLE_H

#include "sfpm/singlerole.h"

#include <QQmlScriptString>

namespace hxsfpm {

class ExpressionRolePrivate;

// The value of a QML expression over the row's roles, "index" and "model".
class MIVONLIVECORE_EXPORT ExpressionRole : public SingleRole
{
    Q_OBJECT
    Q_PROPERTY(QQmlScriptString expression READ expression WRITE setExpression NOTIFY expressionChanged)

public:
    explicit ExpressionRole(QObject *parent = nullptr);

    QQmlScriptString expression() const;
    void setExpression(const QQmlScriptString &expression);

    void modelCompleted(const HxSortFilterProxyModel &proxyModel) override;

Q_SIGNALS:
    void expressionChanged();

protected:
    using SingleRole::computeValue;
    // Declaring this form alone would hide the other computeValue() overloads inherited from
    // SingleRole; the using declaration keeps them callable on this class.
    QVariant computeValue(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel) override;

private:
    void rebuildTrackingExpression();

    Q_DECLARE_PRIVATE(ExpressionRole)
};

} // namespace hxsfpm

#endif // HXSFPM_EXPRESSIONROLE_H
