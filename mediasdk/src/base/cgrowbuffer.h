#ifndef CGROWBUFFER_H
#define CGROWBUFFER_H

#include <cstring>
#include <memory>
#include <utility>

// A buffer that only grows: it starts with room for 256 units and doubles
// until the data fits, keeping what it holds. Ring entries own one each and
// consumers exchange theirs with an entry instead of copying the data.
template<typename T> class CGrowBuffer
{
public:
    T *data() { return m_data.get(); }
    const T *data() const { return m_data.get(); }
    size_t length() const { return m_length; }
    size_t room() const { return m_room; }

    void setLength(size_t length)
    {
        reserve(length);
        m_length = length;
    }

    void assign(const T *src, size_t count)
    {
        m_length = 0;
        append(src, count);
    }

    void append(const T *src, size_t count)
    {
        reserve(m_length + count);
        if (count)
            std::memcpy(m_data.get() + m_length, src, count * sizeof(T));
        m_length += count;
    }

    // Drops the first count units, moving the rest to the front.
    void consume(size_t count)
    {
        if (count >= m_length) {
            m_length = 0;
            return;
        }
        std::memmove(m_data.get(), m_data.get() + count, (m_length - count) * sizeof(T));
        m_length -= count;
    }

    void swap(CGrowBuffer &other)
    {
        std::swap(m_data, other.m_data);
        std::swap(m_room, other.m_room);
        std::swap(m_length, other.m_length);
    }

private:
    void reserve(size_t needed)
    {
        if (needed <= m_room && m_data)
            return;
        size_t room = m_room ? m_room : 256;
        while (room < needed)
            room *= 2;
        std::unique_ptr<T[]> grown(new T[room]);
        if (m_length)
            std::memcpy(grown.get(), m_data.get(), m_length * sizeof(T));
        m_data = std::move(grown);
        m_room = room;
    }

    std::unique_ptr<T[]> m_data;
    size_t m_room = 0;
    size_t m_length = 0;
};

#endif // CGROWBUFFER_H
