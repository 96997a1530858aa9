#pragma once

#include <hxsharedblock.h>

#include <QRandomGenerator>
#include <QSharedMemory>
#include <QSize>
#include <QString>

#include <cstring>
#include <memory>

// A shared-memory block made by the test, as the core process makes the
// push frame blocks: a name of its own ("push_<w>x<h>_<8 hex digits>") and,
// by default, width * height * 4 + 1024 bytes.
class HxLivePushBlock
{
public:
    struct Header
    {
        qint64 grabTime = 0;
        qint64 format = 0;
        qint64 width = 0;
        qint64 height = 0;
    };

    static QString uniqueName(const QString &prefix)
    {
        return QStringLiteral("%1_%2").arg(prefix).arg(QRandomGenerator::global()->generate(), 8, 16,
                                                       QLatin1Char('0'));
    }
    static QString pushName(const QSize &size)
    {
        return uniqueName(QStringLiteral("push_%1x%2").arg(size.width()).arg(size.height()));
    }

    // Made as the programs make theirs: a key that a killed process left
    // taken is tried again (here under the same name).
    explicit HxLivePushBlock(const QString &name, qint64 bytes)
    {
        QString error;
        m_memory = HxCreateSharedBlock([name] { return name; }, int(bytes), &error);
        if (m_memory) {
            std::memset(m_memory->data(), 0, size_t(m_memory->size()));
        } else {
            qWarning("test block %s not made: %s", qPrintable(name), qPrintable(error));
            m_memory = std::make_unique<QSharedMemory>(name);
        }
    }
    static std::unique_ptr<HxLivePushBlock> forSize(const QSize &size, QString *name = nullptr)
    {
        const QString made = pushName(size);
        if (name)
            *name = made;
        return std::make_unique<HxLivePushBlock>(made, qint64(size.width()) * size.height() * 4 + 1024);
    }

    bool isValid() const { return m_memory->isAttached(); }
    QString name() const { return m_memory->key(); }
    int size() const { return m_memory->size(); }

    Header header() const
    {
        Header header;
        m_memory->lock();
        std::memcpy(&header, m_memory->constData(), sizeof(header));
        m_memory->unlock();
        return header;
    }
    // The 4 bytes of pixel (x, y) of a picture of the given width.
    QByteArray pixel(int width, int x, int y) const
    {
        m_memory->lock();
        const auto *data
            = static_cast<const char *>(m_memory->constData()) + 32 + (qint64(y) * width + x) * 4;
        QByteArray bytes(data, 4);
        m_memory->unlock();
        return bytes;
    }
    QByteArray bytes(qint64 offset, int count) const
    {
        m_memory->lock();
        QByteArray data(static_cast<const char *>(m_memory->constData()) + offset, count);
        m_memory->unlock();
        return data;
    }
    void write(qint64 offset, const void *data, int count)
    {
        m_memory->lock();
        std::memcpy(static_cast<char *>(m_memory->data()) + offset, data, size_t(count));
        m_memory->unlock();
    }

private:
    std::unique_ptr<QSharedMemory> m_memory;
};
