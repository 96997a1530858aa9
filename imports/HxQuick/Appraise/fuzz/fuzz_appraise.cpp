// Bytes from the room or the server, read as JSON, through everything of the
// appraise tool that reads them: the start listener's onMessage and the two
// replies' handling, with the reply's status taken from the first byte.

#include <hxhttphandler.h>
#include <hxstartmessageinterface.h>

#include <hxfuzzclassroom.h>

#include <cstdint>

namespace {

struct Targets
{
    HxStartMessageInterface start;
    HxHttpHandler handler;
};

Targets *targets = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    hxfuzz::startApplication(argc, argv, "fuzz_appraise");
    static Targets made;
    targets = &made;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!targets)
        LLVMFuzzerInitialize(nullptr, nullptr);
    hxfuzz::Input input;
    if (!hxfuzz::readInput(data, size, &input))
        return 0;
    const int statusCode = input.statusCode;
    const QJsonValue &value = input.value;

    targets->start.onMessage(QStringLiteral("live/appraise_start"), value.toObject());
    targets->start.onMessage(QStringLiteral("live/other"), value.toObject());
    targets->handler.handleLastAppraiseTimeReply(statusCode, value);
    targets->handler.handleStartAppraiseReply(statusCode);
    return 0;
}
