#ifndef HXSFPM_SORTKEYCACHE_P_H
#define HXSFPM_SORTKEYCACHE_P_H

#include <QModelIndex>
#include <QVariant>
#include <QVector>

#include <utility>

namespace hxsfpm {

class HxSortFilterProxyModel;

// What a sorter compares, one entry per source row, kept for one sort pass:
// a sort compares every row about log2(n) times, and reading a dotted path
// through properties (or making a script object of a row) costs far more
// than the comparison. The model's sort epoch moves on at every filtering
// call and every change notice, so an entry never outlives the state it was
// read from.
template<typename T> class RowCache
{
public:
    using Key = T;

    // The entries of both rows of a comparison: this epoch's, else made by
    // read(index) and kept. Valid until the next call.
    template<typename Read>
    void pair(const HxSortFilterProxyModel *model, quint64 epoch, const QModelIndex &sourceLeft,
              const QModelIndex &sourceRight, Read read, const T *&left, const T *&right)
    {
        const bool cacheable = sourceLeft.isValid() && sourceRight.isValid() && !sourceLeft.parent().isValid()
            && !sourceRight.parent().isValid();
        const int last = qMax(sourceLeft.row(), sourceRight.row());
        left = right = nullptr;
        if (cacheable) {
            prepare(model, last);
            left = find(epoch, sourceLeft.row());
            right = find(epoch, sourceRight.row());
            if (left && right)
                return;
        }
        // Reading a row may run QML (proxy roles) that sorts again and comes
        // back here, so nothing found so far is held while a row is read.
        T leftKey = left ? *left : read(sourceLeft);
        right = nullptr;
        if (cacheable) {
            prepare(model, last);
            right = find(epoch, sourceRight.row());
        }
        T rightKey = right ? *right : read(sourceRight);
        if (cacheable) {
            prepare(model, last);
            left = store(epoch, sourceLeft.row(), std::move(leftKey));
            right = store(epoch, sourceRight.row(), std::move(rightKey));
            return;
        }
        m_scratch[0] = std::move(leftKey);
        m_scratch[1] = std::move(rightKey);
        left = &m_scratch[0];
        right = &m_scratch[1];
    }

    void clear()
    {
        m_model = nullptr;
        m_keys.clear();
        m_stamps.clear();
    }

private:
    // Makes room for rows up to 'row', so that entries found or stored after
    // it stay where they are until the next prepare().
    void prepare(const HxSortFilterProxyModel *model, int row)
    {
        if (model != m_model) {
            m_model = model;
            m_keys.clear();
            m_stamps.clear();
        }
        if (row >= m_stamps.size()) {
            m_keys.resize(row + 1);
            m_stamps.resize(row + 1);
        }
    }

    const T *find(quint64 epoch, int row) const
    {
        return m_stamps.at(row) == epoch ? &m_keys.at(row) : nullptr;
    }

    const T *store(quint64 epoch, int row, T &&key)
    {
        m_keys[row] = std::move(key);
        m_stamps[row] = epoch;
        return &m_keys.at(row);
    }

    const HxSortFilterProxyModel *m_model = nullptr;
    QVector<T> m_keys;
    QVector<quint64> m_stamps; // 0 is never an epoch
    T m_scratch[2]; // the pair just read, when it cannot be kept
};

// The value a role sorter compares for one row.
struct SortKey
{
    QVariant value;
    bool reached = false; // the path was walked to its end
};

using SortKeyCache = RowCache<SortKey>;

} // namespace hxsfpm

#endif // HXSFPM_SORTKEYCACHE_P_H
