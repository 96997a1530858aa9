/*
 * Declares a QSortFilterProxyModel that QML can configure with child objects as well as plain
 * properties. Filters, sorters and proxy roles come in through the three container bases, whose
 * hooks the class overrides to hear of additions and removals; Qt's filtering and sorting ask
 * filterAcceptsRow() and lessThan() for their decisions. Row contents are read by source index
 * through sourceData(), and by proxy row or index through get() and data(). QSortFilterProxyModel
 * has to stay the first base, since moc expects the QObject base in that place.
 */
#ifndef HXSORTFILTERPROXYMODEL_H
#define HXSORTFILTERPROXYMODEL_H

#include "mivonlivecore_export.h"
#include "sfpm/filtercontainer.h"
#include "sfpm/proxyrolecontainer.h"
#include "sfpm/sortercontainer.h"

#include <QQmlParserStatus>
#include <QRegExp>
#include <QScopedPointer>
#include <QSortFilterProxyModel>
#include <QVariantMap>

namespace hxsfpm {

class Filter;
class Sorter;
class ProxyRole;
class HxSortFilterProxyModelPrivate;

// A proxy model for QML lists: filtered, sorted and given computed roles by
// the filters, sorters and proxy roles declared inside it. It stays inert
// (every row, in source order) until componentComplete().
class MIVONLIVECORE_EXPORT HxSortFilterProxyModel : public QSortFilterProxyModel,
                                                    public QQmlParserStatus,
                                                    public FilterContainer,
                                                    public SorterContainer,
                                                    public ProxyRoleContainer
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus hxsfpm::FilterContainer hxsfpm::SorterContainer hxsfpm::ProxyRoleContainer)

    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(
        QString filterRoleName READ filterRoleName WRITE setFilterRoleName NOTIFY filterRoleNameChanged)
    Q_PROPERTY(QString filterPattern READ filterPattern WRITE setFilterPattern NOTIFY filterPatternChanged)
    Q_PROPERTY(PatternSyntax filterPatternSyntax READ filterPatternSyntax WRITE setFilterPatternSyntax NOTIFY
                   filterPatternSyntaxChanged)
    Q_PROPERTY(QVariant filterValue READ filterValue WRITE setFilterValue NOTIFY filterValueChanged)
    Q_PROPERTY(QString sortRoleName READ sortRoleName WRITE setSortRoleName NOTIFY sortRoleNameChanged)
    Q_PROPERTY(bool ascendingSortOrder READ ascendingSortOrder WRITE setAscendingSortOrder NOTIFY
                   ascendingSortOrderChanged)
    Q_PROPERTY(QQmlListProperty<hxsfpm::Filter> filters READ filtersListProperty)
    Q_PROPERTY(QQmlListProperty<hxsfpm::Sorter> sorters READ sortersListProperty)
    Q_PROPERTY(QQmlListProperty<hxsfpm::ProxyRole> proxyRoles READ proxyRolesListProperty)

public:
    // Each value is taken from QRegExp, so a plain cast to QRegExp::PatternSyntax keeps its
    // meaning and no mapping table is needed. A value without a QRegExp counterpart would break
    // that.
    enum PatternSyntax {
        RegExp = QRegExp::RegExp,
        Wildcard = QRegExp::Wildcard,
        FixedString = QRegExp::FixedString,
        RegExp2 = QRegExp::RegExp2,
        WildcardUnix = QRegExp::WildcardUnix,
        W3CXmlSchema11 = QRegExp::W3CXmlSchema11
    };
    Q_ENUM(PatternSyntax)

    explicit HxSortFilterProxyModel(QObject *parent = nullptr);
    // Has to be defined where HxSortFilterProxyModelPrivate is complete, because QScopedPointer
    // deletes it there.
    ~HxSortFilterProxyModel() override;

    // Registers the model and all its filter, sorter and proxy-role types
    // under (uri, 1, 0).
    static void qmlRegisterTypes(const char *uri);

    // A property of its own because rowCount() is a method without a change signal: a QML binding
    // on count is evaluated again when countChanged() is emitted.
    int count() const;

    // A role name, where QSortFilterProxyModel::filterRole() is a number. Numbers belong to one
    // source model, and another may give the same name a different one.
    QString filterRoleName() const;
    void setFilterRoleName(const QString &filterRoleName);

    QString filterPattern() const;
    void setFilterPattern(const QString &filterPattern);

    PatternSyntax filterPatternSyntax() const;
    void setFilterPatternSyntax(PatternSyntax patternSyntax);

    QVariant filterValue() const;
    void setFilterValue(const QVariant &filterValue);

    QString sortRoleName() const;
    void setSortRoleName(const QString &sortRoleName);

    bool ascendingSortOrder() const;
    void setAscendingSortOrder(bool ascendingSortOrder);

    // The three list properties have neither a setter nor a NOTIFY signal, so a QML binding that
    // reads one is not evaluated again when the list changes.
    QQmlListProperty<Filter> filtersListProperty();
    QQmlListProperty<Sorter> sortersListProperty();
    QQmlListProperty<ProxyRole> proxyRolesListProperty();

    // The QML engine calls classBegin() before it sets the properties and componentComplete()
    // after them. An instance made in C++ gets neither call unless its creator makes it.
    void classBegin() override;
    void componentComplete() override;

    // Reads used by filters, sorters and proxy roles, on source indexes.
    QVariant sourceData(const QModelIndex &sourceIndex, const QString &roleName) const;
    QVariant sourceData(const QModelIndex &sourceIndex, int role) const;
    QVariantMap modelDataMap(const QModelIndex &sourceIndex) const;

    // Takes a proxy index, unlike sourceData().
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setSourceModel(QAbstractItemModel *sourceModel) override;

    Q_INVOKABLE int roleForName(const QString &roleName) const;

    Q_INVOKABLE QVariantMap get(int row) const;
    Q_INVOKABLE QVariant get(int row, const QString &roleName) const;

    Q_INVOKABLE QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    // Proxy and source rows are both plain ints, so the compiler cannot catch a mix-up: if the
    // source holds a, b, c and only a is filtered out, unsorted proxy row 0 is source row 1. The
    // index form is declared beside it because an int overload alone would hide the inherited one.
    Q_INVOKABLE int mapToSource(int proxyRow) const;
    Q_INVOKABLE QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    Q_INVOKABLE int mapFromSource(int sourceRow) const;

Q_SIGNALS:
    void countChanged();
    void filterRoleNameChanged();
    void filterPatternSyntaxChanged();
    void filterPatternChanged();
    void filterValueChanged();
    void sortRoleNameChanged();
    void ascendingSortOrderChanged();

protected Q_SLOTS:
    // Not marked override, as this slot is not virtual in Qt 5.
    void resetInternalData();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    // Qt sorts with this, so it must be a strict ordering: two equal rows give false both ways
    // round.
    bool lessThan(const QModelIndex &sourceLeft, const QModelIndex &sourceRight) const override;

    void onFilterAppended(Filter *filter) override;
    void onFilterRemoved(Filter *filter) override;
    void onFiltersCleared() override;
    void onSorterAppended(Sorter *sorter) override;
    void onSorterRemoved(Sorter *sorter) override;
    void onSortersCleared() override;
    void onProxyRoleAppended(ProxyRole *proxyRole) override;
    void onProxyRoleRemoved(ProxyRole *proxyRole) override;
    void onProxyRolesCleared() override;

private Q_SLOTS:
    // This and invalidate() hide non-virtual functions of QSortFilterProxyModel. A call through a
    // base pointer still reaches Qt's versions.
    void invalidateFilter();
    void invalidate();
    void updateRoleNames();
    void updateFilterRole();
    void updateSortRole();
    void updateRoles();
    void initRoles();
    // Has the parameters of QAbstractItemModel::dataChanged(), where an empty roles list means
    // that every role may have changed.
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles);
    void emitProxyRolesChanged();

private:
    // Hides QObject's own d_ptr, so this private object is a separate allocation, freed before the
    // base class destructors run.
    const QScopedPointer<HxSortFilterProxyModelPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxSortFilterProxyModel)
    Q_DISABLE_COPY(HxSortFilterProxyModel)
};

} // namespace hxsfpm

#endif // HXSORTFILTERPROXYMODEL_H
