#include "sfpm/expressionsorter.h"

#include "hxsortfilterproxymodel.h"
#include "sfpm/expressionsupport_p.h"
#include "sfpm/rolepath_p.h"
#include "sfpm/sorter_p.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>

namespace hxsfpm {

class ExpressionSorterPrivate : public SorterPrivate
{
public:
    QQmlScriptString expression;
    QStringList roleNames;
    QVector<RolePath> rolePaths; // the entries of roleNames that are paths
    QQmlContext *trackingContext = nullptr;
    QQmlExpression *trackingExpression = nullptr;

    void fillMaps(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                  const HxSortFilterProxyModel &proxyModel, QVariantMap &left, QVariantMap &right) const;
};

void ExpressionSorterPrivate::fillMaps(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                                       const HxSortFilterProxyModel &proxyModel, QVariantMap &left,
                                       QVariantMap &right) const
{
    if (roleNames.isEmpty()) {
        const QHash<int, QByteArray> roles = proxyModel.roleNames();
        for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
            const QString name = QString::fromUtf8(it.value());
            left.insert(name, proxyModel.sourceData(sourceLeft, it.key()));
            right.insert(name, proxyModel.sourceData(sourceRight, it.key()));
        }
        return;
    }
    for (const RolePath &path : rolePaths) {
        QObject *leftObject = objectOf(proxyModel.sourceData(sourceLeft, path.head()));
        QObject *rightObject = objectOf(proxyModel.sourceData(sourceRight, path.head()));
        const int last = path.size() - 1;
        for (int i = 1; leftObject && rightObject && i < last; ++i) {
            leftObject = objectOf(path.read(leftObject, i));
            rightObject = objectOf(path.read(rightObject, i));
        }
        if (!leftObject || !rightObject)
            continue;
        left.insert(path.lastName(), path.read(leftObject, last));
        right.insert(path.lastName(), path.read(rightObject, last));
    }
}

ExpressionSorter::ExpressionSorter(QObject *parent)
    : Sorter(*new ExpressionSorterPrivate, parent)
{
}

QQmlScriptString ExpressionSorter::expression() const
{
    Q_D(const ExpressionSorter);
    return d->expression;
}

void ExpressionSorter::setExpression(const QQmlScriptString &expression)
{
    Q_D(ExpressionSorter);
    if (d->expression == expression)
        return;
    d->expression = expression;
    rebuildTrackingExpression();
    emit expressionChanged();
    notifyInvalidated();
}

QStringList ExpressionSorter::roleNames() const
{
    Q_D(const ExpressionSorter);
    return d->roleNames;
}

void ExpressionSorter::setRoleNames(const QStringList &roleNames)
{
    Q_D(ExpressionSorter);
    if (d->roleNames == roleNames)
        return;
    d->roleNames = roleNames;
    // Split once here rather than for every pair of rows.
    d->rolePaths.clear();
    for (const QString &entry : roleNames) {
        RolePath path(entry);
        if (path.isPath())
            d->rolePaths.append(path);
    }
    emit roleNamesChanged();
    notifyInvalidated();
}

void ExpressionSorter::modelCompleted(const HxSortFilterProxyModel &proxyModel)
{
    Q_D(ExpressionSorter);
    delete d->trackingExpression;
    d->trackingExpression = nullptr;
    delete d->trackingContext;
    d->trackingContext = nullptr;
    QQmlContext *context = qmlContext(this);
    if (!context)
        return; // made outside QML: there is nothing to track
    d->trackingContext = new QQmlContext(context, this);

    QVariantMap map;
    if (d->roleNames.isEmpty()) {
        const QHash<int, QByteArray> roles = proxyModel.roleNames();
        for (const QByteArray &name : roles)
            map.insert(QString::fromUtf8(name), QVariant());
    } else {
        for (const RolePath &path : qAsConst(d->rolePaths))
            map.insert(path.lastName(), QVariant());
    }
    map.insert(QStringLiteral("index"), -1);
    d->trackingContext->setContextProperty(QStringLiteral("modelLeft"), map);
    d->trackingContext->setContextProperty(QStringLiteral("modelRight"), map);

    rebuildTrackingExpression();
}

int ExpressionSorter::compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                              const HxSortFilterProxyModel &proxyModel) const
{
    Q_D(const ExpressionSorter);
    if (d->expression.isEmpty())
        return 0;
    QQmlContext *ownContext = qmlContext(this);
    if (!ownContext)
        return 0;

    QQmlContext context(ownContext);
    QVariantMap left;
    QVariantMap right;
    d->fillMaps(sourceLeft, sourceRight, proxyModel, left, right);
    left.insert(QStringLiteral("index"), sourceLeft.row());
    right.insert(QStringLiteral("index"), sourceRight.row());

    // The expression says whether its left row comes first; it need not be
    // symmetric, so the swapped pair is asked too.
    QQmlExpression expression(d->expression, &context);
    context.setContextProperty(QStringLiteral("modelLeft"), left);
    context.setContextProperty(QStringLiteral("modelRight"), right);
    if (evaluateBool(expression, false))
        return -1;
    context.setContextProperty(QStringLiteral("modelLeft"), right);
    context.setContextProperty(QStringLiteral("modelRight"), left);
    if (evaluateBool(expression, false))
        return 1;
    return 0;
}

void ExpressionSorter::rebuildTrackingExpression()
{
    Q_D(ExpressionSorter);
    if (!d->trackingContext)
        return;
    delete d->trackingExpression;
    d->trackingExpression = nullptr;
    if (d->expression.isEmpty())
        return; // reads nothing, so nothing can change it
    d->trackingExpression = new QQmlExpression(d->expression, d->trackingContext, nullptr, this);
    connect(d->trackingExpression, &QQmlExpression::valueChanged, this, &ExpressionSorter::notifyInvalidated);
    d->trackingExpression->setNotifyOnValueChanged(true);
    d->trackingExpression->evaluate();
}

} // namespace hxsfpm
