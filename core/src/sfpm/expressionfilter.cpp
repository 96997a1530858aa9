/*
 * Filters rows by a QML expression. matches() evaluates it for each row in a context made for that
 * call, while a second, long-lived copy of the expression runs without a row and watches the
 * outside properties it reads. When one of these changes, notifyInvalidated() is called.
 * modelCompleted() has to run before tracking starts, because it makes the context that
 * rebuildTrackingExpression() needs.
 */
#include "sfpm/expressionfilter.h"

#include "hxsortfilterproxymodel.h"
#include "sfpm/expressionsupport_p.h"
#include "sfpm/filter_p.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQmlScriptString>

namespace hxsfpm {

class ExpressionFilterPrivate : public FilterPrivate
{
public:
    QQmlScriptString expression;
    // Lives between evaluations only to notice changes of what the
    // expression reads outside the row.
    QQmlContext *trackingContext = nullptr;
    QQmlExpression *trackingExpression = nullptr;
};

ExpressionFilter::ExpressionFilter(QObject *parent)
    : Filter(*new ExpressionFilterPrivate, parent)
{
}

QQmlScriptString ExpressionFilter::expression() const
{
    Q_D(const ExpressionFilter);
    return d->expression;
}

void ExpressionFilter::setExpression(const QQmlScriptString &expression)
{
    Q_D(ExpressionFilter);
    if (d->expression == expression)
        return;
    d->expression = expression;
    // Before modelCompleted() this does nothing, and the stored expression is picked up there
    // later.
    rebuildTrackingExpression();
    emit expressionChanged();
    notifyInvalidated();
}

void ExpressionFilter::modelCompleted(const HxSortFilterProxyModel &proxyModel)
{
    Q_D(ExpressionFilter);
    // The expression goes first: it must not outlive the context it runs in.
    delete d->trackingExpression;
    d->trackingExpression = nullptr;
    delete d->trackingContext;
    d->trackingContext = nullptr;
    QQmlContext *context = qmlContext(this);
    if (!context)
        return; // made outside QML: there is nothing to track
    d->trackingContext = new QQmlContext(context, this);

    // Set up before the rebuild, because that evaluates the expression in this context at once.
    // The invalid index means that no source row is behind it.
    setRowProperties(*d->trackingContext, proxyModel, QModelIndex());

    rebuildTrackingExpression();
}

bool ExpressionFilter::matches(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel) const
{
    Q_D(const ExpressionFilter);
    if (d->expression.isEmpty())
        return true;
    QQmlContext *ownContext = qmlContext(this);
    if (!ownContext)
        return true;

    // Declared before the expression, so that it is destroyed after it.
    QQmlContext context(ownContext);
    setRowProperties(context, proxyModel, sourceIndex);

    QQmlExpression expression(d->expression, &context);
    return evaluateBool(expression, true);
}

void ExpressionFilter::rebuildTrackingExpression()
{
    Q_D(ExpressionFilter);
    if (!d->trackingContext)
        return;
    delete d->trackingExpression;
    d->trackingExpression = nullptr;
    if (d->expression.isEmpty())
        return; // reads nothing, so nothing can change it
    d->trackingExpression = new QQmlExpression(d->expression, d->trackingContext, nullptr, this);
    connect(d->trackingExpression, &QQmlExpression::valueChanged, this, &ExpressionFilter::notifyInvalidated);
    // Notification has to be on before evaluate(), since the properties to watch are collected
    // while the expression runs.
    d->trackingExpression->setNotifyOnValueChanged(true);
    d->trackingExpression->evaluate();
}

} // namespace hxsfpm
