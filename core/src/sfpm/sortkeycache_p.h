#ifndef HXSFPM_SORTKEYCACHE_P_H
#define HXSFPM_SORTKEYCACHE_P_H

#include <QVariant>
#include <QVector>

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

    // The cached key of a top-level source row, or null.
    const Key *find(const HxSortFilterProxyModel *model, quint64 epoch, int row) const
    {
        if (model != m_model || row < 0 || row >= m_stamps.size() || m_stamps.at(row) != epoch)
            return nullptr;
        return &m_keys.at(row);
    }

    void store(const HxSortFilterProxyModel *model, quint64 epoch, int row, const Key &key)
    {
        if (row < 0)
            return;
        if (model != m_model) {
            m_model = model;
            m_keys.clear();
            m_stamps.clear();
        }
        if (row >= m_stamps.size()) {
            m_keys.resize(row + 1);
            m_stamps.resize(row + 1);
        }
        m_keys[row] = key;
        m_stamps[row] = epoch;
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
