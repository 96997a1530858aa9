#ifndef HXSFPM_SORTKEYCACHE_P_H
#define HXSFPM_SORTKEYCACHE_P_H

#include <QVariant>
#include <QVector>

#include <utility>

namespace hxsfpm {

class HxSortFilterProxyModel;

// The values a sorter compares, one per source row, kept for one sort pass:
// a sort compares every row about log2(n) times, and reading a dotted path
// through properties costs far more than the comparison. The model's sort
// epoch moves on at every filtering call and every change notice, so a value
// never outlives the state it was read from.
class SortKeyCache
{
public:
    struct Key
    {
        QVariant value;
        bool reached = false; // the path was walked to its end
    };

    // Makes room for rows up to 'row', so that keys found or stored after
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

    // The key of a prepared row when it belongs to this epoch, or null.
    const Key *find(quint64 epoch, int row) const
    {
        return m_stamps.at(row) == epoch ? &m_keys.at(row) : nullptr;
    }

    const Key *store(quint64 epoch, int row, Key &&key)
    {
        m_keys[row] = std::move(key);
        m_stamps[row] = epoch;
        return &m_keys.at(row);
    }

    void clear()
    {
        m_model = nullptr;
        m_keys.clear();
        m_stamps.clear();
    }

private:
    const HxSortFilterProxyModel *m_model = nullptr;
    QVector<Key> m_keys;
    QVector<quint64> m_stamps; // 0 is never an epoch
};

} // namespace hxsfpm

#endif // HXSFPM_SORTKEYCACHE_P_H
