#pragma once

// The driver side of the classroom plugins' fuzz targets: one input is a web
// reply's status (its first byte) and bytes that come from the room or the
// server, read as JSON the way the listeners and handlers receive them.
//
// A target includes this header in its one source and defines
// hxfuzz::targetName, hxfuzz::setUp() (makes its objects, once) and
// hxfuzz::feed() (one input through them); the fuzzer's entry points are here.
#include <hxjson.h>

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
    // As the MQTT service and the web replies read what they are sent.
    const QJsonDocument document = hxParseJson(bytes);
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

// Defined by the target.
extern const char *const targetName;
void setUp();
void feed(int statusCode, const QJsonValue &value);

inline bool &initialised()
{
    static bool done = false;
    return done;
}

} // namespace hxfuzz

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    hxfuzz::startApplication(argc, argv, hxfuzz::targetName);
    hxfuzz::setUp();
    hxfuzz::initialised() = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!hxfuzz::initialised())
        LLVMFuzzerInitialize(nullptr, nullptr);
    hxfuzz::Input input;
    if (hxfuzz::readInput(data, size, &input))
        hxfuzz::feed(input.statusCode, input.value);
    return 0;
}
