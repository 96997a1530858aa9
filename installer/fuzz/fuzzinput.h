#pragma once

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

// The parsers read files: each input goes to one scratch file of this
// process, and the parsers' debug lines are dropped.
inline QString fuzzInputFile(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        return true;
    }();
    Q_UNUSED(quiet);
    const QString path = dir.filePath(QStringLiteral("input.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    return path;
}
