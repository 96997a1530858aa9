#pragma once

// The driver side of the classroom plugins' fuzz targets: one input is a web
// reply's status (its first byte) and bytes that come from the room or the
// server, read as JSON the way the listeners and handlers receive them.
#include <QByteArray>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cstddef>
#include <cstdint>

namespace hxfuzz {

inline void discard(QtMsgType, const QMessageLogContext &, const QString &) { }

// The process's application, its messages silenced. libFuzzer passes its own
// arguments; a call without them (the replay driver, or the first input when
// nothing initialised) gets `name` alone.
inline void startApplication(int *argc, char ***argv, const char *name)
{
    static int count = 1;
    static QByteArray program(name);
    static char *names[] = {program.data(), nullptr};
    static QCoreApplication app(argc ? *argc : count, argv ? *argv : names);
    qInstallMessageHandler(discard);
}

inline QJsonValue valueOf(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    return QJsonValue(QString::fromUtf8(bytes));
}

struct Input
{
    int statusCode = 0;
    QJsonValue value;
};

// false for an empty input: it has no status.
inline bool readInput(const uint8_t *data, size_t size, Input *input)
{
    if (size == 0)
        return false;
    input->statusCode = data[0] < 200 ? 200 : data[0] * 4;
    input->value = valueOf(QByteArray(reinterpret_cast<const char *>(data + 1), int(size - 1)));
    return true;
}

} // namespace hxfuzz
