// Bytes from the room or the server, read as JSON, through everything of the
// appraise tool that reads them: the start listener's onMessage and the two
// replies' handling, with the reply's status taken from the first byte.

#include <hxhttphandler.h>
#include <hxstartmessageinterface.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdint>

namespace {

void discard(QtMsgType, const QMessageLogContext &, const QString &) { }

struct Targets
{
    HxStartMessageInterface start;
    HxHttpHandler handler;
};

Targets *targets = nullptr;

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
    static char name[] = "fuzz_appraise";
    static char *names[] = {name, nullptr};
    static QCoreApplication app(argc ? *argc : count, argv ? *argv : names);
    qInstallMessageHandler(discard);
    static Targets made;
    targets = &made;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!targets)
        LLVMFuzzerInitialize(nullptr, nullptr);
    if (size == 0)
        return 0;
    const int statusCode = data[0] < 200 ? 200 : data[0] * 4;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const QJsonValue value = valueOf(bytes);

    targets->start.onMessage(QStringLiteral("live/appraise_start"), value.toObject());
    targets->start.onMessage(QStringLiteral("live/other"), value.toObject());
    targets->handler.handleLastAppraiseTimeReply(statusCode, value);
    targets->handler.handleStartAppraiseReply(statusCode);
    return 0;
}
