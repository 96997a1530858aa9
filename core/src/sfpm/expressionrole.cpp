#include "sfpm/expressionrole.h"

#include "hxsortfilterproxymodel.h"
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
    d->expression = expression;
    rebuildTrackingExpression();
    emit expressionChanged();
    notifyInvalidated();
}

void ExpressionRole::modelCompleted(const HxSortFilterProxyModel &proxyModel)
{
    Q_D(ExpressionRole);
    delete d->trackingExpression;
    d->trackingExpression = nullptr;
    delete d->trackingContext;
    d->trackingContext = nullptr;
    QQmlContext *context = qmlContext(this);
    if (!context)
        return; // made outside QML: there is nothing to track
    d->trackingContext = new QQmlContext(context, this);

    QVariantMap map;
    const QHash<int, QByteArray> roles = proxyModel.roleNames();
    for (const QByteArray &roleName : roles) {
        const QString name = QString::fromUtf8(roleName);
        d->trackingContext->setContextProperty(name, QVariant());
        map.insert(name, QVariant());
    }
    d->trackingContext->setContextProperty(QStringLiteral("index"), -1);
    map.insert(QStringLiteral("index"), -1);
    d->trackingContext->setContextProperty(QStringLiteral("model"), map);

    rebuildTrackingExpression();
}

QVariant ExpressionRole::computeValue(const QModelIndex &sourceIndex,
                                      const HxSortFilterProxyModel &proxyModel)
{
    Q_D(const ExpressionRole);
    if (d->expression.isEmpty())
        return QVariant();
    QQmlContext *ownContext = qmlContext(this);
    if (!ownContext)
        return QVariant();

    QQmlContext context(ownContext);
    QVariantMap map;
    const QHash<int, QByteArray> roles = proxyModel.roleNames();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
        const QString name = QString::fromUtf8(it.value());
        const QVariant value = proxyModel.sourceData(sourceIndex, it.key());
        context.setContextProperty(name, value);
        map.insert(name, value);
    }
    context.setContextProperty(QStringLiteral("index"), sourceIndex.row());
    map.insert(QStringLiteral("index"), sourceIndex.row());
    context.setContextProperty(QStringLiteral("model"), map);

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
    d->trackingExpression->evaluate();
}

} // namespace hxsfpm
