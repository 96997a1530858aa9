// Bytes from the room or the server, read as JSON, through everything of the
// lucky draw that reads them: the three listeners' onMessage (with the
// kernel present, so winners are listed) and the two queries' reply
// handling, with the reply's status taken from the first byte.

#include <hxcancelmessageinterface.h>
#include <hxendmessageinterface.h>
#include <hxhttphandler.h>
#include <hxkernel.h>
#include <hxstartmessageinterface.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdint>

namespace {

void discard(QtMsgType, const QMessageLogContext &, const QString &) { }

struct Targets
{
    HxKernel kernel;
    HxStartMessageInterface start;
    HxEndMessageInterface end;
    HxCancelMessageInterface cancel;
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
    static char name[] = "fuzz_luckydraw";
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
    const QJsonObject object = value.toObject();

    for (HxClassroomListener *listener :
         std::initializer_list<HxClassroomListener *> {&targets->start, &targets->end, &targets->cancel}) {
        listener->onMessage(listener->paths().first(), object);
        listener->onMessage(QStringLiteral("live/other"), object);
    }
    targets->handler.handleLuckyDrawReply(statusCode, value);
    targets->handler.handleLogDataReply(statusCode, value);
    return 0;
}
