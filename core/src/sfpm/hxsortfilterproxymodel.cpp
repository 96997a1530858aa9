/*
 * Filters and sorts a source model for QML and adds computed roles to it. Reads go from data()
 * through mapToSource() to sourceData(), which asks a proxy role or the source. The base class
 * drives filtering and sorting by calling filterAcceptsRow() and lessThan() with source indexes;
 * until componentComplete() these accept every row and keep the source order. Role names and
 * numbers are rebuilt on a reset, and the filter and sort role names are then resolved against
 * them. sortEpoch counts upcoming changes and filtering calls, so two equal readings mean none
 * came between.
 */
#include "sfpm/hxsortfilterproxymodel_p.h"

#include "sfpm/alloffilter.h"
#include "sfpm/anyoffilter.h"
#include "sfpm/expressionfilter.h"
#include "sfpm/expressionrole.h"
#include "sfpm/expressionsorter.h"
#include "sfpm/filterrole.h"
#include "sfpm/filtersorter.h"
#include "sfpm/indexfilter.h"
#include "sfpm/joinrole.h"
#include "sfpm/rangefilter.h"
#include "sfpm/regexpfilter.h"
#include "sfpm/regexprole.h"
#include "sfpm/rolesorter.h"
#include "sfpm/stringsorter.h"
#include "sfpm/switchrole.h"
#include "sfpm/valuefilter.h"

#include <QtQml/qqml.h>

namespace hxsfpm {

// Resolves a role name to its number, or -1 if it is unknown. The index answers when there are
// role names to look in; otherwise the source is asked directly, since it may have gained roles
// after the index was built.
int HxSortFilterProxyModelPrivate::findRole(const QString &roleName) const
{
    Q_Q(const HxSortFilterProxyModel);
    const QAbstractItemModel *source = q->sourceModel();
    if (!roleNames.isEmpty() || !source)
        return roleIndex.value(roleName, -1);
    // Only while the source has reported no roles at its last reset.
    const QHash<int, QByteArray> sourceRoles = source->roleNames();
    const QByteArray name = roleName.toUtf8();
    for (auto it = sourceRoles.cbegin(); it != sourceRoles.cend(); ++it) {
        if (it.value() == name)
            return it.key();
    }
    return -1;
}

// Turns number-to-name into name-to-number, so a lookup by name needs no scan. It must run after
// every change to roleNames, or names would resolve to old numbers.
void HxSortFilterProxyModelPrivate::rebuildRoleIndex()
{
    roleIndex.clear();
    roleIndex.reserve(roleNames.size());
    // The first role in the hash's order wins, as a scan of roleNames would.
    for (auto it = roleNames.cbegin(); it != roleNames.cend(); ++it) {
        const QString name = QString::fromUtf8(it.value());
        if (!roleIndex.contains(name))
            roleIndex.insert(name, it.key());
    }
}

HxSortFilterProxyModel::HxSortFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
    , d_ptr(new HxSortFilterProxyModelPrivate(this))
{
    // Lets the base filter and sort again by itself when the source's data changes.
    setDynamicSortFilter(true);
    // Another source or a reset may give the same role name a different number, so the names are
    // resolved anew. By the time modelReset is emitted, resetInternalData() has already rebuilt
    // the role names.
    connect(this, &QAbstractProxyModel::sourceModelChanged, this, &HxSortFilterProxyModel::updateRoles);
    connect(this, &QAbstractItemModel::modelReset, this, &HxSortFilterProxyModel::updateRoles);
    connect(this, &QAbstractItemModel::rowsInserted, this, &HxSortFilterProxyModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &HxSortFilterProxyModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &HxSortFilterProxyModel::countChanged);
    // The base's invalidate() reports itself as a layout change, yet rows may have come or gone
    // with it, so count is announced here too.
    connect(this, &QAbstractItemModel::layoutChanged, this, &HxSortFilterProxyModel::countChanged);
    connect(this, &QAbstractItemModel::dataChanged, this, &HxSortFilterProxyModel::onDataChanged);
    // The base announces a sort of existing rows with layoutAboutToBeChanged, so such a pass
    // starts with a new epoch.
    const auto nextEpoch = [this] { ++d_func()->sortEpoch; };
    connect(this, &QAbstractItemModel::layoutAboutToBeChanged, this, nextEpoch);
    connect(this, &QAbstractItemModel::modelAboutToBeReset, this, nextEpoch);
}

HxSortFilterProxyModel::~HxSortFilterProxyModel() = default;

// The abstract bases are registered as uncreatable: QML then knows them as element types of the
// list properties but refuses to instantiate them. This has to run before QML that imports the
// given uri is loaded.
void HxSortFilterProxyModel::qmlRegisterTypes(const char *uri)
{
    qmlRegisterUncreatableType<Filter>(uri, 1, 0, "Filter", QStringLiteral("Filter is an abstract class"));
    qmlRegisterType<ValueFilter>(uri, 1, 0, "ValueFilter");
    qmlRegisterType<IndexFilter>(uri, 1, 0, "IndexFilter");
    qmlRegisterType<RegExpFilter>(uri, 1, 0, "RegExpFilter");
    qmlRegisterType<RangeFilter>(uri, 1, 0, "RangeFilter");
    qmlRegisterType<ExpressionFilter>(uri, 1, 0, "ExpressionFilter");
    qmlRegisterType<AnyOfFilter>(uri, 1, 0, "AnyOf");
    qmlRegisterType<AllOfFilter>(uri, 1, 0, "AllOf");

    qmlRegisterUncreatableType<ProxyRole>(uri, 1, 0, "ProxyRole",
                                          QStringLiteral("ProxyRole is an abstract class"));
    qmlRegisterType<JoinRole>(uri, 1, 0, "JoinRole");
    qmlRegisterType<SwitchRole>(uri, 1, 0, "SwitchRole");
    qmlRegisterType<ExpressionRole>(uri, 1, 0, "ExpressionRole");
    qmlRegisterType<RegExpRole>(uri, 1, 0, "RegExpRole");
    qmlRegisterType<FilterRole>(uri, 1, 0, "FilterRole");

    qmlRegisterUncreatableType<Sorter>(uri, 1, 0, "Sorter", QStringLiteral("Sorter is an abstract class"));
    qmlRegisterType<RoleSorter>(uri, 1, 0, "RoleSorter");
    qmlRegisterType<StringSorter>(uri, 1, 0, "StringSorter");
    qmlRegisterType<FilterSorter>(uri, 1, 0, "FilterSorter");
    qmlRegisterType<ExpressionSorter>(uri, 1, 0, "ExpressionSorter");

    qmlRegisterType<HxSortFilterProxyModel>(uri, 1, 0, "HxSortFilterProxyModel");
}

int HxSortFilterProxyModel::count() const
{
    // Counts the top-level rows left after filtering, not those of the source.
    return rowCount();
}

QString HxSortFilterProxyModel::filterRoleName() const
{
    Q_D(const HxSortFilterProxyModel);
    return d->filterRoleName;
}

void HxSortFilterProxyModel::setFilterRoleName(const QString &filterRoleName)
{
    Q_D(HxSortFilterProxyModel);
    if (d->filterRoleName == filterRoleName)
        return;
    d->filterRoleName = filterRoleName;
    updateFilterRole();
    emit filterRoleNameChanged();
}

QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

QString HxSortFilterProxyModel::filterPattern() const
{
    return filterRegExp().pattern();
}

void HxSortFilterProxyModel::setFilterPattern(const QString &filterPattern)
{
    // A copy is changed and handed back, which keeps the other settings of the expression, such as
    // its syntax, and makes the base filter again.
    QRegExp regExp = filterRegExp();
    if (regExp.pattern() == filterPattern)
        return;
    regExp.setPattern(filterPattern);
    setFilterRegExp(regExp);
    emit filterPatternChanged();
}

HxSortFilterProxyModel::PatternSyntax HxSortFilterProxyModel::filterPatternSyntax() const
{
    // The cast relies on PatternSyntax having the same numeric values as QRegExp::PatternSyntax.
    return static_cast<PatternSyntax>(filterRegExp().patternSyntax());
}

void HxSortFilterProxyModel::setFilterPatternSyntax(PatternSyntax patternSyntax)
{
    QRegExp regExp = filterRegExp();
    const auto syntax = static_cast<QRegExp::PatternSyntax>(patternSyntax);
    if (regExp.patternSyntax() == syntax)
        return;
    regExp.setPatternSyntax(syntax);
    setFilterRegExp(regExp);
    emit filterPatternSyntaxChanged();
}

QT_WARNING_POP

QVariant HxSortFilterProxyModel::filterValue() const
{
    Q_D(const HxSortFilterProxyModel);
    return d->filterValue;
}

void HxSortFilterProxyModel::setFilterValue(const QVariant &filterValue)
{
    Q_D(HxSortFilterProxyModel);
    if (d->filterValue == filterValue)
        return;
    d->filterValue = filterValue;
    // Before completion every row is accepted anyway, so a new filtering pass would change
    // nothing; componentComplete() catches up.
    if (d->completed)
        QSortFilterProxyModel::invalidateFilter();
    emit filterValueChanged();
}

QString HxSortFilterProxyModel::sortRoleName() const
{
    Q_D(const HxSortFilterProxyModel);
    return d->sortRoleName;
}

void HxSortFilterProxyModel::setSortRoleName(const QString &sortRoleName)
{
    Q_D(HxSortFilterProxyModel);
    if (d->sortRoleName == sortRoleName)
        return;
    d->sortRoleName = sortRoleName;
    // Done before the signal, so a handler already sees the rows in the new order if the role is
    // known.
    updateSortRole();
    emit sortRoleNameChanged();
}

bool HxSortFilterProxyModel::ascendingSortOrder() const
{
    Q_D(const HxSortFilterProxyModel);
    return d->ascendingSortOrder;
}

void HxSortFilterProxyModel::setAscendingSortOrder(bool ascendingSortOrder)
{
    Q_D(HxSortFilterProxyModel);
    if (d->ascendingSortOrder == ascendingSortOrder)
        return;
    d->ascendingSortOrder = ascendingSortOrder;
    emit ascendingSortOrderChanged();
    // The base itself keeps sorting in ascending order and the flag is applied inside lessThan(),
    // so a change needs a complete new sort. It turns round the order by sortRoleName only, not
    // that of the sorters.
    invalidate();
}

QQmlListProperty<Filter> HxSortFilterProxyModel::filtersListProperty()
{
    return FilterContainer::filtersListProperty(this);
}

QQmlListProperty<Sorter> HxSortFilterProxyModel::sortersListProperty()
{
    return SorterContainer::sortersListProperty(this);
}

QQmlListProperty<ProxyRole> HxSortFilterProxyModel::proxyRolesListProperty()
{
    return ProxyRoleContainer::proxyRolesListProperty(this);
}

void HxSortFilterProxyModel::classBegin() { }

void HxSortFilterProxyModel::componentComplete()
{
    Q_D(HxSortFilterProxyModel);
    // Has to be set first: filterAcceptsRow(), lessThan() and the invalidate functions all look at
    // it, and the children may invalidate the model while they are being completed.
    d->completed = true;
    for (Filter *filter : qAsConst(m_filters))
        filter->modelCompleted(*this);
    for (Sorter *sorter : qAsConst(m_sorters))
        sorter->modelCompleted(*this);
    for (ProxyRole *proxyRole : qAsConst(m_proxyRoles))
        proxyRole->modelCompleted(*this);
    // Drops the mapping made while every row was accepted, so that the filters are now applied.
    QSortFilterProxyModel::invalidate();
    // Switches the base's sorting on; the order itself comes from lessThan().
    sort(0, Qt::AscendingOrder);
}

QVariant HxSortFilterProxyModel::sourceData(const QModelIndex &sourceIndex, const QString &roleName) const
{
    Q_D(const HxSortFilterProxyModel);
    return sourceData(sourceIndex, d->dataRoleForName(roleName));
}

QVariant HxSortFilterProxyModel::sourceData(const QModelIndex &sourceIndex, int role) const
{
    Q_D(const HxSortFilterProxyModel);
    // Proxy roles have numbers of their own above the source's, so this lookup never shadows a
    // source role. The name is passed along because one proxy role may provide several names, each
    // with its own number.
    const auto proxyRole = d->proxyRoleMap.constFind(role);
    if (proxyRole != d->proxyRoleMap.cend())
        return proxyRole->first->roleValue(sourceIndex, *this, proxyRole->second);
    const QAbstractItemModel *source = sourceModel();
    return source ? source->data(sourceIndex, role) : QVariant();
}

QVariantMap HxSortFilterProxyModel::modelDataMap(const QModelIndex &sourceIndex) const
{
    QVariantMap map;
    const QAbstractItemModel *source = sourceModel();
    if (!source)
        return map;
    const QHash<int, QByteArray> roles = roleNames();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it)
        map.insert(QString::fromUtf8(it.value()), source->data(sourceIndex, it.key()));
    return map;
}

QVariant HxSortFilterProxyModel::data(const QModelIndex &index, int role) const
{
    // Views read through the same function as expression contexts, so both get the same value for
    // a role, computed or not.
    return sourceData(mapToSource(index), role);
}

QHash<int, QByteArray> HxSortFilterProxyModel::roleNames() const
{
    Q_D(const HxSortFilterProxyModel);
    // Empty names with a source present mean it had no roles at the last rebuild, so it is asked
    // again.
    if (!d->roleNames.isEmpty() || !sourceModel())
        return d->roleNames;
    return sourceModel()->roleNames();
}

void HxSortFilterProxyModel::setSourceModel(QAbstractItemModel *model)
{
    Q_D(HxSortFilterProxyModel);
    QAbstractItemModel *previous = sourceModel();
    // Setting the same model again must leave these connections alone, or each change would be
    // counted several times.
    if (previous != model) {
        if (previous)
            disconnect(previous, &QAbstractItemModel::rowsInserted, this, &HxSortFilterProxyModel::initRoles);
        // A lambda can't be named in a later disconnect(), so the connection handles are kept for
        // this.
        for (const QMetaObject::Connection &connection : qAsConst(d->sourceConnections))
            disconnect(connection);
        d->sourceConnections.clear();
        if (model) {
            // Made before the base connects, so the epoch has moved on before
            // the base filters or sorts anything for the change.
            const auto nextEpoch = [d] { ++d->sortEpoch; };
            d->sourceConnections = {
                connect(model, &QAbstractItemModel::dataChanged, this, nextEpoch),
                connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, nextEpoch),
                connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, nextEpoch),
                connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, nextEpoch),
                connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, nextEpoch),
                connect(model, &QAbstractItemModel::modelAboutToBeReset, this, nextEpoch),
            };
        }
    }
    // Models without role names, such as a QML ListModel before its first
    // row, announce their roles with their first rows.
    if (model && model->roleNames().isEmpty())
        connect(model, &QAbstractItemModel::rowsInserted, this, &HxSortFilterProxyModel::initRoles,
                Qt::UniqueConnection);
    // Slots run in the order they were connected. With the base connected last, initRoles() has
    // the role names ready before the base passes the first rows on to views.
    QSortFilterProxyModel::setSourceModel(model);
}

int HxSortFilterProxyModel::roleForName(const QString &roleName) const
{
    Q_D(const HxSortFilterProxyModel);
    // Covers source and proxy roles alike, as of the last rebuild; an unknown name gives -1.
    return d->roleIndex.value(roleName, -1);
}

QVariantMap HxSortFilterProxyModel::get(int row) const
{
    QVariantMap map;
    // A row outside the model gives an invalid index here; the map still gets an entry for each
    // role name.
    const QModelIndex proxyIndex = index(row, 0);
    const QHash<int, QByteArray> roles = roleNames();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it)
        map.insert(QString::fromUtf8(it.value()), data(proxyIndex, it.key()));
    return map;
}

QVariant HxSortFilterProxyModel::get(int row, const QString &roleName) const
{
    return data(index(row, 0), roleForName(roleName));
}

QModelIndex HxSortFilterProxyModel::mapToSource(const QModelIndex &proxyIndex) const
{
    return QSortFilterProxyModel::mapToSource(proxyIndex);
}

// Gives the source row behind a proxy row. If only source rows 1 and 3 are accepted and keep their
// order, proxy row 1 gives 3, and proxy row 2 gives -1 because it doesn't exist.
int HxSortFilterProxyModel::mapToSource(int proxyRow) const
{
    const QModelIndex proxyIndex = index(proxyRow, 0);
    if (!proxyIndex.isValid())
        return -1;
    return mapToSource(proxyIndex).row();
}

QModelIndex HxSortFilterProxyModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    return QSortFilterProxyModel::mapFromSource(sourceIndex);
}

// The reverse direction: with source rows 1 and 3 accepted in that order, source row 3 gives 1,
// and source row 2 gives -1 because it is filtered out.
int HxSortFilterProxyModel::mapFromSource(int sourceRow) const
{
    const QAbstractItemModel *source = sourceModel();
    if (!source)
        return -1;
    const QModelIndex proxyIndex = mapFromSource(source->index(sourceRow, 0));
    return proxyIndex.isValid() ? proxyIndex.row() : -1;
}

void HxSortFilterProxyModel::resetInternalData()
{
    // The base part goes first, then the names are rebuilt. endResetModel() calls this before it
    // emits modelReset, so whoever handles that signal finds the new roles.
    QSortFilterProxyModel::resetInternalData();
    updateRoleNames();
}

// A row must pass three tests in turn: the fixed filterValue, the base's pattern and each filter
// in the list. The first refusal ends the work, so the filters, which may evaluate expressions,
// run only for rows that passed the simpler tests.
bool HxSortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    Q_D(const HxSortFilterProxyModel);
    ++d->sortEpoch; // a filtering call never happens within a sort pass
    if (!d->completed)
        return true;
    const QModelIndex sourceIndex = sourceModel()->index(sourceRow, 0, sourceParent);
    // An invalid filterValue switches this test off. Otherwise the row's value for the filter role
    // has to equal it.
    if (d->filterValue.isValid() && sourceModel()->data(sourceIndex, filterRole()) != d->filterValue)
        return false;
    // With an empty pattern the base accepts the row.
    if (!QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent))
        return false;
    for (Filter *filter : m_filters) {
        if (!filter->accepts(sourceIndex, *this))
            return false;
    }
    return true;
}

// Compares by sortRoleName first, then by the sorters in list order, until one of them tells the
// rows apart. The base's sort needs a strict order: two rows must never both count as less than
// the other.
bool HxSortFilterProxyModel::lessThan(const QModelIndex &sourceLeft, const QModelIndex &sourceRight) const
{
    Q_D(const HxSortFilterProxyModel);
    if (d->completed) {
        if (!d->sortRoleName.isEmpty()) {
            // With values 3 and 5 and descending order, this test holds and returns false, so 5
            // comes first.
            if (QSortFilterProxyModel::lessThan(sourceLeft, sourceRight))
                return d->ascendingSortOrder;
            // Tested the other way round as well, because "not less" may also mean equal. Equal
            // rows fall through to the sorters; answering !ascendingSortOrder for them would make
            // each less than the other in descending order.
            if (QSortFilterProxyModel::lessThan(sourceRight, sourceLeft))
                return !d->ascendingSortOrder;
        }
        for (Sorter *sorter : m_sorters) {
            if (!sorter->enabled())
                continue;
            // Negative puts the left row first, positive the right one, and 0 hands the decision
            // to the next sorter.
            const int order = sorter->orderedCompare(sourceLeft, sourceRight, *this);
            if (order != 0)
                return order < 0;
        }
    }
    // Rows that nothing tells apart keep their source order.
    return sourceLeft.row() < sourceRight.row();
}

void HxSortFilterProxyModel::onFilterAppended(Filter *filter)
{
    // Connected to this class's invalidateFilter(), which ignores signals that arrive before
    // completion.
    connect(filter, &Filter::invalidated, this, &HxSortFilterProxyModel::invalidateFilter);
    invalidateFilter();
}

void HxSortFilterProxyModel::onFilterRemoved(Filter *filter)
{
    Q_UNUSED(filter)
    invalidateFilter();
}

void HxSortFilterProxyModel::onFiltersCleared()
{
    invalidateFilter();
}

void HxSortFilterProxyModel::onSorterAppended(Sorter *sorter)
{
    connect(sorter, &Sorter::invalidated, this, &HxSortFilterProxyModel::invalidate);
    invalidate();
}

void HxSortFilterProxyModel::onSorterRemoved(Sorter *sorter)
{
    Q_UNUSED(sorter)
    invalidate();
}

void HxSortFilterProxyModel::onSortersCleared()
{
    invalidate();
}

void HxSortFilterProxyModel::onProxyRoleAppended(ProxyRole *proxyRole)
{
    // A changed set of roles is announced as a model reset. endResetModel() leads to
    // updateRoleNames(), which gives the new proxy role its numbers, as it is already in
    // m_proxyRoles.
    beginResetModel();
    connect(proxyRole, &ProxyRole::invalidated, this, &HxSortFilterProxyModel::emitProxyRolesChanged);
    // A proxy role that changes its names opens the reset with the first signal and closes it with
    // the second, so it has to emit them as a pair, with the new names in place before the second.
    connect(proxyRole, &ProxyRole::namesAboutToBeChanged, this, &HxSortFilterProxyModel::beginResetModel);
    connect(proxyRole, &ProxyRole::namesChanged, this, &HxSortFilterProxyModel::endResetModel);
    endResetModel();
}

void HxSortFilterProxyModel::onProxyRoleRemoved(ProxyRole *proxyRole)
{
    Q_UNUSED(proxyRole)
    beginResetModel();
    endResetModel();
}

void HxSortFilterProxyModel::onProxyRolesCleared()
{
    // The list is already empty here, so the reset rebuilds the role names from the source's roles
    // alone.
    beginResetModel();
    endResetModel();
}

// Stands in front of the base's function of the same name, so that filters set up while QML is
// still building the object don't each cause a filtering pass.
void HxSortFilterProxyModel::invalidateFilter()
{
    Q_D(const HxSortFilterProxyModel);
    if (d->completed)
        QSortFilterProxyModel::invalidateFilter();
}

// The same gate for sorting: until completion the calls are dropped, and componentComplete() makes
// up for them with a single one.
void HxSortFilterProxyModel::invalidate()
{
    Q_D(const HxSortFilterProxyModel);
    if (d->completed)
        QSortFilterProxyModel::invalidate();
}

void HxSortFilterProxyModel::updateRoleNames()
{
    Q_D(HxSortFilterProxyModel);
    const QAbstractItemModel *source = sourceModel();
    // Without a source the names from the last rebuild stay in place.
    if (!source)
        return;
    d->roleNames = source->roleNames();
    d->proxyRoleMap.clear();
    d->proxyRoleNumbers.clear();

    // Proxy roles are numbered after the source's highest role.
    int role = -1;
    for (auto it = d->roleNames.cbegin(); it != d->roleNames.cend(); ++it)
        role = qMax(role, it.key());
    // If the source's highest role is 257, a proxy role with two names gets 258 and 259, and the
    // next proxy role starts at 260. A source without roles leaves role at -1, so numbering starts
    // at 0. The numbers hold until the next rebuild.
    for (ProxyRole *proxyRole : qAsConst(m_proxyRoles)) {
        const QStringList names = proxyRole->providedNames();
        for (const QString &name : names) {
            ++role;
            d->roleNames.insert(role, name.toUtf8());
            d->proxyRoleMap.insert(role, qMakePair(proxyRole, name));
            d->proxyRoleNumbers.append(role);
        }
    }
    // Comes after the last insert, so that proxy roles can be found by name too.
    d->rebuildRoleIndex();
}

void HxSortFilterProxyModel::updateFilterRole()
{
    Q_D(const HxSortFilterProxyModel);
    const int role = d->findRole(d->filterRoleName);
    // An unknown name leaves the base's filter role as it was. The name itself is kept and tried
    // again when the roles are next updated.
    if (role != -1)
        setFilterRole(role);
}

void HxSortFilterProxyModel::updateSortRole()
{
    Q_D(const HxSortFilterProxyModel);
    const int role = d->findRole(d->sortRoleName);
    if (role == -1)
        return;
    setSortRole(role);
    // setSortRole() does nothing if the number is unchanged, but lessThan() also depends on
    // whether sortRoleName is empty, so the sort is redone in any case.
    if (d->completed)
        QSortFilterProxyModel::invalidate();
}

void HxSortFilterProxyModel::updateRoles()
{
    updateFilterRole();
    updateSortRole();
}

// Runs when the first rows bring the roles with them. No reset is emitted for that, so the steps a
// reset would take are done here by hand: the names are rebuilt first, and the filter and sort
// roles are then resolved from them.
void HxSortFilterProxyModel::initRoles()
{
    // Needed once per source: later rows must not start this rebuild again.
    disconnect(sourceModel(), &QAbstractItemModel::rowsInserted, this, &HxSortFilterProxyModel::initRoles);
    QSortFilterProxyModel::resetInternalData();
    updateRoleNames();
    updateFilterRole();
    updateSortRole();
}

// The signal emitted here comes back into this slot, and the comparison with proxyRoleNumbers ends
// the recursion. If the source changes role 257 and the proxy roles are 258 and 259, views hear of
// 257 first and then of 258 and 259. An empty list already means every role, so nothing is added
// to it.
void HxSortFilterProxyModel::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                           const QVector<int> &roles)
{
    Q_D(const HxSortFilterProxyModel);
    // Proxy roles may read whatever changed: tell views they changed too.
    if (!roles.isEmpty() && roles != d->proxyRoleNumbers)
        emit dataChanged(topLeft, bottomRight, d->proxyRoleNumbers);
}

void HxSortFilterProxyModel::emitProxyRolesChanged()
{
    Q_D(const HxSortFilterProxyModel);
    // Filters and sorters may read proxy roles, so rows are filtered and sorted again before views
    // are told about the values.
    if (d->completed)
        QSortFilterProxyModel::invalidate();
    // Read after the invalidation, which may have changed the number of rows.
    const int rows = rowCount();
    const int columns = columnCount();
    if (rows == 0 || columns == 0)
        return; // no index to name a range with
    // Both corners are inclusive: 10 rows and 1 column give the range from (0, 0) to (9, 0).
    emit dataChanged(index(0, 0), index(rows - 1, columns - 1), d->proxyRoleNumbers);
}

} // namespace hxsfpm
