#pragma once

#include "hxlistmodel_export.h"

#include <QAbstractListModel>
#include <QList>
#include <QScopedPointer>
#include <QVariant>

namespace Internals {

class HxListModelPrivate;

// The part of every QML list model that does not depend on the item type:
// the two role names and the optional, cached row count that QML binds to.
class HXLISTMODEL_EXPORT HxListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ _q_count NOTIFY countChanged)
    Q_PROPERTY(bool countEnabled READ isCountEnabled WRITE setCountEnabled NOTIFY countEnabledChanged)

public:
    enum Roles {
        IndexDataRole = Qt::UserRole + 1,
        ModelDataRole = Qt::UserRole + 2,
    };

    explicit HxListModel(QObject *parent = nullptr);
    ~HxListModel() override;

    QHash<int, QByteArray> roleNames() const override;

    bool isCountEnabled() const;
    void setCountEnabled(bool enabled);

    // Re-reads rowCount() into the cached count while counting is enabled.
    void updateCount();

Q_SIGNALS:
    void countChanged();
    void countEnabledChanged();

protected:
    void _sync(const QModelIndex &topLeft, const QModelIndex &bottomRight);

private:
    int _q_count() const;

    Q_DECLARE_PRIVATE(HxListModel)
    Q_DISABLE_COPY(HxListModel)
    QScopedPointer<HxListModelPrivate> d_ptr;
};

} // namespace Internals

// A flat list of item objects for QML. Each row shows its item whole in the
// role "modelData" (delegates read modelData.someProperty) and its row number
// in "indexData". The model does not own its items: only remove() and clear()
// delete them, and destroying the model deletes none.
template<class T> class HxListModel : public Internals::HxListModel
{
public:
    explicit HxListModel(QObject *parent = nullptr)
        : Internals::HxListModel(parent)
    {
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_items.size();
    }

    QModelIndex index(int row, int column = 0, const QModelIndex &parent = QModelIndex()) const override
    {
        if (parent.isValid() || row < 0 || row >= m_items.size() || !m_items.at(row))
            return QModelIndex();
        return createIndex(row, column, m_items.at(row));
    }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (role == IndexDataRole)
            return QVariant(index.row());
        if (role == ModelDataRole && index.isValid() && index.model() == this && index.row() < m_items.size())
            return QVariant::fromValue<T *>(m_items.at(index.row()));
        return QVariant();
    }

    void append(T *item)
    {
        const int row = m_items.size();
        beginInsertRows(QModelIndex(), row, row);
        m_items.append(item);
        endInsertRows();
        updateCount();
    }

    void append(const QList<T *> &items)
    {
        if (items.isEmpty())
            return;
        const int first = m_items.size();
        beginInsertRows(QModelIndex(), first, first + items.size() - 1);
        m_items.append(items);
        endInsertRows();
        updateCount();
    }

    void insert(int row, T *item)
    {
        if (row < 0 || row > m_items.size())
            return;
        beginInsertRows(QModelIndex(), row, row);
        m_items.insert(row, item);
        endInsertRows();
        rowsRenumbered(row + 1, m_items.size() - 1);
        updateCount();
    }

    // Takes the row out and deletes its item once every view has let go of it.
    void remove(int row)
    {
        if (row < 0 || row >= m_items.size())
            return;
        delete take(row);
    }

    T *take(int row)
    {
        if (row < 0 || row >= m_items.size())
            return nullptr;
        beginRemoveRows(QModelIndex(), row, row);
        T *item = m_items.takeAt(row);
        endRemoveRows();
        rowsRenumbered(row, m_items.size() - 1);
        updateCount();
        return item;
    }

    bool removeOne(T *item)
    {
        const int row = m_items.indexOf(item);
        if (row < 0)
            return false;
        beginRemoveRows(QModelIndex(), row, row);
        m_items.removeAt(row);
        endRemoveRows();
        rowsRenumbered(row, m_items.size() - 1);
        updateCount();
        return true;
    }

    void replace(int row, T *item)
    {
        const QModelIndex changed = index(row, 0);
        if (!changed.isValid())
            return;
        m_items[row] = item;
        _sync(changed, changed);
    }

    void move(int from, int to)
    {
        if (from < 0 || from >= m_items.size() || to < 0 || to >= m_items.size() || from == to)
            return;
        // Qt names the destination as the row the item lands before, counted
        // before the move: one further down when moving downwards.
        const int destination = to > from ? to + 1 : to;
        if (!beginMoveRows(QModelIndex(), from, from, QModelIndex(), destination))
            return;
        m_items.move(from, to);
        endMoveRows();
        rowsRenumbered(qMin(from, to), qMax(from, to));
    }

    void clear()
    {
        beginResetModel();
        qDeleteAll(m_items);
        m_items.clear();
        endResetModel();
        updateCount();
    }

    void reset(const QList<T *> &items)
    {
        beginResetModel();
        m_items = items;
        endResetModel();
        updateCount();
    }

    T *at(int row) const { return row >= 0 && row < m_items.size() ? m_items.at(row) : nullptr; }
    int size() const { return m_items.size(); }

private:
    // Rows that shifted keep their item but not their number: views cache
    // "indexData" like any other role and only re-read it when told.
    void rowsRenumbered(int first, int last)
    {
        if (first > last)
            return;
        Q_EMIT dataChanged(createIndex(first, 0, m_items.at(first)), createIndex(last, 0, m_items.at(last)),
                           {IndexDataRole});
    }

    QList<T *> m_items;
};
