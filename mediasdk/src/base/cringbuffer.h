#ifndef CRINGBUFFER_H
#define CRINGBUFFER_H

#include <string>
#include <vector>

// The fixed-capacity ring every queue of the SDK is made of. A push into a
// full ring gives up the oldest entry, so a slow consumer loses old data
// instead of building a backlog. Entries are allocated once and reused: a
// push hands back the slot to fill, whose previous contents (and buffers)
// are still there to be overwritten.
//
// The ring has no lock of its own; its owner keeps one beside it.
template<typename Entry> class CRingBuffer
{
public:
    CRingBuffer(int capacity, const char *name)
        : m_entries(capacity > 0 ? capacity : 1)
        , m_capacity(capacity > 0 ? capacity : 1)
        , m_name(name)
    {
    }

    // The slot for the new newest entry.
    Entry &push()
    {
        if (m_count == m_capacity)
            m_head = (m_head + 1) % m_capacity;
        else
            ++m_count;
        return m_entries[(m_head + m_count - 1) % m_capacity];
    }

    Entry &front() { return m_entries[m_head % m_capacity]; }
    const Entry &front() const { return m_entries[m_head % m_capacity]; }
    Entry &back() { return m_entries[(m_head + m_count - 1 + m_capacity) % m_capacity]; }
    Entry &at(int i) { return m_entries[(m_head + i) % m_capacity]; }

    bool pop()
    {
        if (m_count == 0)
            return false;
        m_head = (m_head + 1) % m_capacity;
        --m_count;
        return true;
    }

    void clear() { m_count = 0; }
    int size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    int capacity() const { return m_capacity; }
    const std::string &name() const { return m_name; }

private:
    std::vector<Entry> m_entries;
    int m_count = 0;
    int m_head = 0;
    int m_capacity;
    std::string m_name;
};

#endif // CRINGBUFFER_H
