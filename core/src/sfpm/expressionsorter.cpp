#include "sfpm/expressionsorter.h"

#include "hxsortfilterproxymodel.h"
#include "sfpm/expressionsupport_p.h"
#include "sfpm/hxsortfilterproxymodel_p.h"
#include "sfpm/rolepath_p.h"
#include "sfpm/sorter_p.h"
#include "sfpm/sortkeycache_p.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QScopedValueRollback>

#include <memory>
#include <utility>

namespace hxsfpm {

namespace {

// The pair being compared, as the context object of the expression's
// context: a property read there is looked up once and then read directly,
// while a context property is found by name and converted on every mention.
// The sorter is the expression's scope object and comes first, and beside
// the pair this object has only what every QObject, the sorter too, has.
class ExpressionPair : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QJSValue modelLeft READ modelLeft CONSTANT)
    Q_PROPERTY(QJSValue modelRight READ modelRight CONSTANT)

public:
    const QJSValue &modelLeft() const { return sides.at(0); }
    const QJSValue &modelRight() const { return sides.at(1); }

    // Left and right, also the arguments of the expression's function: a
    // list kept costs less than one per call, and swapping its items swaps
    // the sides without a copy.
    QJSValueList sides {QJSValue(), QJSValue()};
};

// One row as the expression sees it, kept for one sort pass.
struct ExpressionRow
{
    QVector<SortKey> values; // one per role path
    QJSValue object; // the row's map as a script object, once complete
    bool complete = true; // every path reached its end
};

} // namespace

class ExpressionSorterPrivate : public SorterPrivate
{
public:
    // The context and expression that compare pairs, made once and handed
    // each pair through "modelLeft" and "modelRight".
    struct Evaluator
    {
        QQmlContext *parent = nullptr;
        ExpressionPair pair; // outlives the context that shows it
        std::unique_ptr<QQmlContext> context;
        std::unique_ptr<QQmlExpression> expression;
        // The same expression as a function of the pair, where its text
        // allows: arguments are found faster than any property. Made in the
        // sorter's context with its scope, an arrow function keeps "this".
        mutable QJSValue function; // QJSValue::call() is not const
        // Makes a complete row's object from its values: an object literal
        // is made far faster than an object filled key by key. Its keys are
        // those of the row's map in the map's order; each takes the value of
        // the last path of that name, or the row number for -1.
        mutable QJSValue rowFactory;
        QVector<int> factorySources;
    };
    // A row's map as a script object. It serves every comparison of a sort
    // pass (a frozen one would cost twice the sort: frozen objects defeat
    // the engine's property caches).
    static QJSValue scriptObject(const Evaluator &evaluator, const QVariantMap &map)
    {
        return evaluator.context->engine()->toScriptValue(map);
    }

    std::shared_ptr<Evaluator> makeEvaluator(QQmlContext *ownContext) const;
    // The kept evaluator, or one of its own for an expression that sorts.
    std::shared_ptr<Evaluator> evaluatorFor(QQmlContext *ownContext) const;
    ExpressionRow readRow(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel,
                          const Evaluator &evaluator) const;
    QVariantMap rowMap(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel) const;
    void setPair(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                 const HxSortFilterProxyModel &proxyModel, Evaluator &evaluator) const;
    bool evaluate(Evaluator &evaluator) const;
    static QJSValue pairFunction(const QQmlExpression &binding, QQmlContext *ownContext);
    void makeRowFactory(Evaluator &evaluator) const;
    QJSValue completeRowObject(const ExpressionRow &row, int index, const Evaluator &evaluator) const;
    void forgetRows() const
    {
        rows.clear();
        evaluator.reset();
    }

    QQmlScriptString expression;
    QStringList roleNames;
    QVector<RolePath> rolePaths; // the entries of roleNames that are paths
    QQmlContext *trackingContext = nullptr;
    QQmlExpression *trackingExpression = nullptr;

    mutable RowCache<ExpressionRow> rows;
    mutable std::shared_ptr<Evaluator> evaluator;
    mutable bool evaluating = false; // the expression is running: a sort within it needs its own
};

std::shared_ptr<ExpressionSorterPrivate::Evaluator>
ExpressionSorterPrivate::makeEvaluator(QQmlContext *ownContext) const
{
    auto made = std::make_shared<Evaluator>();
    made->parent = ownContext;
    made->context.reset(new QQmlContext(ownContext));
    made->context->setContextObject(&made->pair);
    made->expression.reset(new QQmlExpression(expression, made->context.get()));
    made->function = pairFunction(*made->expression, ownContext);
    makeRowFactory(*made);
    return made;
}

void ExpressionSorterPrivate::makeRowFactory(Evaluator &evaluator) const
{
    if (rolePaths.isEmpty())
        return;
    QMap<QString, int> sources;
    for (int i = 0; i < rolePaths.size(); ++i)
        sources.insert(rolePaths.at(i).lastName(), i);
    sources.insert(QStringLiteral("index"), -1);
    if (sources.contains(QStringLiteral("__proto__")))
        return; // a literal would take it for the prototype
    QStringList parameters;
    QStringList members;
    for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
        const QString parameter = QStringLiteral("v%1").arg(parameters.size());
        const QByteArray key = QJsonDocument(QJsonArray {it.key()}).toJson(QJsonDocument::Compact);
        parameters.append(parameter);
        members.append(QString::fromUtf8(key.mid(1, key.size() - 2)) + QLatin1Char(':') + parameter);
        evaluator.factorySources.append(it.value());
    }
    evaluator.rowFactory = evaluator.context->engine()->evaluate(
        QStringLiteral("(function (%1) { return {%2}; })")
            .arg(parameters.join(QLatin1Char(',')), members.join(QLatin1Char(','))));
    if (!evaluator.rowFactory.isCallable())
        evaluator.rowFactory = QJSValue();
}

// Only a plain expression is wrapped; a block ("{ ...; return x }") would
// read as an object literal, and a text that does not parse as an
// expression is left to the binding it came from.
QJSValue ExpressionSorterPrivate::pairFunction(const QQmlExpression &binding, QQmlContext *ownContext)
{
    const QString text = binding.expression();
    if (text.trimmed().isEmpty() || text.trimmed().startsWith(QLatin1Char('{')))
        return QJSValue();
    QQmlExpression wrapper(ownContext, binding.scopeObject(),
                           QStringLiteral("((modelLeft, modelRight) => (\n%1\n))").arg(text));
    wrapper.setSourceLocation(binding.sourceFile(), binding.lineNumber(), binding.columnNumber());
    const QVariant made = wrapper.evaluate();
    if (wrapper.hasError() || made.userType() != qMetaTypeId<QJSValue>())
        return QJSValue();
    const QJSValue function = made.value<QJSValue>();
    return function.isCallable() ? function : QJSValue();
}

std::shared_ptr<ExpressionSorterPrivate::Evaluator>
ExpressionSorterPrivate::evaluatorFor(QQmlContext *ownContext) const
{
    if (evaluating)
        return makeEvaluator(ownContext);
    if (!evaluator || evaluator->parent != ownContext)
        evaluator = makeEvaluator(ownContext);
    return evaluator;
}

// A row's map as the expression sees it: every role of the model, or the
// listed paths keyed by their last part, and "index".
QVariantMap ExpressionSorterPrivate::rowMap(const QModelIndex &sourceIndex,
                                            const HxSortFilterProxyModel &proxyModel) const
{
    QVariantMap map;
    const QHash<int, QByteArray> roles = proxyModel.roleNames();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it)
        map.insert(QString::fromUtf8(it.value()), proxyModel.sourceData(sourceIndex, it.key()));
    map.insert(QStringLiteral("index"), sourceIndex.row());
    return map;
}

ExpressionRow ExpressionSorterPrivate::readRow(const QModelIndex &sourceIndex,
                                               const HxSortFilterProxyModel &proxyModel,
                                               const Evaluator &evaluator) const
{
    ExpressionRow row;
    if (roleNames.isEmpty()) {
        row.object = scriptObject(evaluator, rowMap(sourceIndex, proxyModel));
        return row;
    }
    row.values.reserve(rolePaths.size());
    for (const RolePath &path : rolePaths) {
        SortKey key;
        QObject *object = objectOf(proxyModel.sourceData(sourceIndex, path.head()));
        const int last = path.size() - 1;
        for (int i = 1; object && i < last; ++i)
            object = objectOf(path.read(object, i));
        if (object) {
            key.value = path.read(object, last);
            key.reached = true;
        } else {
            row.complete = false;
        }
        row.values.append(key);
    }
    if (row.complete)
        row.object = completeRowObject(row, sourceIndex.row(), evaluator);
    return row;
}

QJSValue ExpressionSorterPrivate::completeRowObject(const ExpressionRow &row, int index,
                                                    const Evaluator &evaluator) const
{
    if (evaluator.rowFactory.isCallable()) {
        QJSEngine *engine = evaluator.context->engine();
        QJSValueList values;
        values.reserve(evaluator.factorySources.size());
        for (int source : evaluator.factorySources)
            values.append(source < 0 ? QJSValue(index) : engine->toScriptValue(row.values.at(source).value));
        return evaluator.rowFactory.call(values);
    }
    QVariantMap map;
    for (int i = 0; i < rolePaths.size(); ++i)
        map.insert(rolePaths.at(i).lastName(), row.values.at(i).value);
    map.insert(QStringLiteral("index"), index);
    return scriptObject(evaluator, map);
}

// The maps of a pair. An entry whose path breaks on either side is left out
// of both, so rows that broke somewhere get maps made for this pair alone.
void ExpressionSorterPrivate::setPair(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                                      const HxSortFilterProxyModel &proxyModel, Evaluator &evaluator) const
{
    QJSValueList &sides = evaluator.pair.sides;
    const ExpressionRow *leftRow = nullptr;
    const ExpressionRow *rightRow = nullptr;
    const quint64 epoch = HxSortFilterProxyModelPrivate::get(proxyModel)->sortEpoch;
    rows.pair(
        &proxyModel, epoch, sourceLeft, sourceRight,
        [&](const QModelIndex &index) { return readRow(index, proxyModel, evaluator); }, leftRow, rightRow);
    if (leftRow->complete && rightRow->complete) {
        sides[0] = leftRow->object;
        sides[1] = rightRow->object;
        return;
    }
    QVariantMap leftMap;
    QVariantMap rightMap;
    for (int i = 0; i < rolePaths.size(); ++i) {
        if (!leftRow->values.at(i).reached || !rightRow->values.at(i).reached)
            continue;
        leftMap.insert(rolePaths.at(i).lastName(), leftRow->values.at(i).value);
        rightMap.insert(rolePaths.at(i).lastName(), rightRow->values.at(i).value);
    }
    leftMap.insert(QStringLiteral("index"), sourceLeft.row());
    rightMap.insert(QStringLiteral("index"), sourceRight.row());
    sides[0] = scriptObject(evaluator, leftMap);
    sides[1] = scriptObject(evaluator, rightMap);
}

bool ExpressionSorterPrivate::evaluate(Evaluator &evaluator) const
{
    const QScopedValueRollback<bool> running(evaluating, true);
    if (evaluator.function.isCallable()) {
        const QJSValue result = evaluator.function.call(evaluator.pair.sides);
        if (result.isBool())
            return result.toBool();
        // Errors and other results: the binding itself says what it says
        // about them, in the words and with the place it always had.
    }
    return evaluateBool(*evaluator.expression, false);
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
    d->forgetRows();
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
    d->forgetRows();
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
    if (!ownContext || !ownContext->engine())
        return 0;

    // Held here: a change of the expression from within drops the kept one.
    const std::shared_ptr<ExpressionSorterPrivate::Evaluator> evaluator = d->evaluatorFor(ownContext);
    d->setPair(sourceLeft, sourceRight, proxyModel, *evaluator);
    // The expression says whether its left row comes first; it need not be
    // symmetric, so the swapped pair is asked too.
    if (d->evaluate(*evaluator))
        return -1;
    evaluator->pair.sides.swapItemsAt(0, 1);
    if (d->evaluate(*evaluator))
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

#include "expressionsorter.moc"
