#pragma once

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace hxtest {

// A folder of page pictures as the cloud disk leaves them: one PNG per page,
// each filled with a colour of its own so a grab tells the pages apart.
class PageFolder
{
public:
    explicit PageFolder(const QString &name = QStringLiteral("doc"))
        : m_path(m_root.path() + QLatin1Char('/') + name)
    {
        QDir().mkpath(m_path);
    }
    QString path() const { return m_path; }
    QString file(const QString &name) const { return m_path + QLatin1Char('/') + name; }
    bool write(const QString &name, const QColor &colour, const QSize &size = QSize(160, 90)) const
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        return image.save(file(name), "PNG");
    }
    // Pages "page1.png".."pageN.png" in the colours given, in that order.
    bool writePages(const QList<QColor> &colours, const QSize &size = QSize(160, 90)) const
    {
        for (int i = 0; i < colours.size(); ++i) {
            if (!write(QStringLiteral("page%1.png").arg(i + 1), colours.at(i), size))
                return false;
        }
        return true;
    }

private:
    QTemporaryDir m_root;
    QString m_path;
};

inline QList<QColor> pageColours(int count)
{
    static const QList<QColor> all = {QColor("#d32f2f"), QColor("#388e3c"), QColor("#1976d2"),
                                      QColor("#fbc02d"), QColor("#7b1fa2"), QColor("#00796b")};
    return all.mid(0, count);
}

} // namespace hxtest
