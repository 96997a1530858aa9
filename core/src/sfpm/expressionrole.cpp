/*
 * Computes a role's value from a QML expression. computeValue() evaluates it afresh for the row
 * asked for and passes a result on unconverted, so the role may hold whatever type the expression
 * yields. Beside it, a tracking copy made in modelCompleted() runs without a row, and a change in
 * what it read calls notifyInvalidated(). Setting a different expression replaces that copy and
 * calls notifyInvalidated() as well.
 */
#include "sfpm/expressionrole.h"

#include "hxsortfilterproxymodel.h"
#include "sfpm/expressionsupport_p.h"
#include "sfpm/singlerole_p.h"

#include <QDebug>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QQmlExpression>

namespace hxsfpm {

class ExpressionRolePrivate : public SingleRolePrivate
{
public:
    QQmlScriptString expression;
    QQmlContext *trackingContext = nullptr;
    QQmlExpression *trackingExpression = nullptr;
};

ExpressionRole::ExpressionRole(QObject *parent)
    : SingleRole(*new ExpressionRolePrivate, parent)
{
}

QQmlScriptString ExpressionRole::expression() const
{
    Q_D(const ExpressionRole);
    return d->expression;
}

void ExpressionRole::setExpression(const QQmlScriptString &expression)
{
    Q_D(ExpressionRole);
    if (d->expression == expression)
        return;
    // Stored first because the rebuild reads the expression from d; as long as there is no
    // tracking context, the rebuild returns at once.
    d->expression = expression;
    rebuildTrackingExpression();
    emit expressionChanged();
    notifyInvalidated();
}

void ExpressionRole::modelCompleted(const HxSortFilterProxyModel &proxyModel)
{
    Q_D(ExpressionRole);
    // The expression is deleted before the context it runs in. Both pointers are cleared because
    // the early return below would otherwise leave them dangling.
    delete d->trackingExpression;
    d->trackingExpression = nullptr;
    delete d->trackingContext;
    d->trackingContext = nullptr;
    QQmlContext *context = qmlContext(this);
    if (!context)
        return; // made outside QML: there is nothing to track
    d->trackingContext = new QQmlContext(context, this);

    setRowProperties(*d->trackingContext, proxyModel, QModelIndex());

    rebuildTrackingExpression();
}

QVariant ExpressionRole::computeValue(const QModelIndex &sourceIndex,
                                      const HxSortFilterProxyModel &proxyModel)
{
    Q_D(const ExpressionRole);
    // No expression, or no QML context to run it in, gives an invalid QVariant.
    if (d->expression.isEmpty())
        return QVariant();
    QQmlContext *ownContext = qmlContext(this);
    if (!ownContext)
        return QVariant();

    QQmlContext context(ownContext);
    setRowProperties(context, proxyModel, sourceIndex);

    QQmlExpression expression(d->expression, &context);
    const QVariant result = expression.evaluate();
    if (expression.hasError()) {
        qWarning() << expression.error();
        return true;
    }
    return result;
}

void ExpressionRole::rebuildTrackingExpression()
{
    Q_D(ExpressionRole);
    if (!d->trackingContext)
        return;
    delete d->trackingExpression;
    d->trackingExpression = nullptr;
    if (d->expression.isEmpty())
        return; // reads nothing, so nothing can change it
    d->trackingExpression = new QQmlExpression(d->expression, d->trackingContext, nullptr, this);
    connect(d->trackingExpression, &QQmlExpression::valueChanged, this, &ExpressionRole::notifyInvalidated);
    d->trackingExpression->setNotifyOnValueChanged(true);
    // This first run collects the properties to watch; its value is discarded.
    d->trackingExpression->evaluate();
}

} // namespace hxsfpm
