// Bytes from the room or the server, read as JSON, through everything of the
// sign-in that reads them: its onMessage for each of its paths and the four
// replies' handling, with the reply's status taken from the first byte.

#include <hxregistrationobj.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>

namespace {

void discard(QtMsgType, const QMessageLogContext &, const QString &) { }

HxRegistrationObj *target = nullptr;

QJsonValue valueOf(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    return QJsonValue(QString::fromUtf8(bytes));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static int count = 1;
    static char name[] = "fuzz_registration";
    static char *names[] = {name, nullptr};
    static QCoreApplication app(argc ? *argc : count, argv ? *argv : names);
    qInstallMessageHandler(discard);
    static HxRegistrationObj made;
    target = &made;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!target)
        LLVMFuzzerInitialize(nullptr, nullptr);
    if (size == 0)
        return 0;
    const int statusCode = data[0] < 200 ? 200 : data[0] * 4;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const QJsonValue value = valueOf(bytes);

    for (const QString &path : target->paths())
        target->onMessage(path, value.toObject());
    target->onMessage(QStringLiteral("live/other"), value.toObject());
    target->handleBeginReply(statusCode, value);
    target->handleEndReply(statusCode, value);
    target->handleSendCountReply(statusCode, value);
    target->handleRecordReply(statusCode, value);
    // Never end a sign-in from the process's exit: there is no server here.
    target->setIsRegistering(false);
    return 0;
}
