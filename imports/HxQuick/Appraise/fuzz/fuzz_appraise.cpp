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

const char *const hxfuzz::targetName = "fuzz_appraise";

void hxfuzz::setUp()
{
    static Targets made;
    targets = &made;
}

void hxfuzz::feed(int statusCode, const QJsonValue &value)
{
    targets->start.onMessage(QStringLiteral("live/appraise_start"), value.toObject());
    targets->start.onMessage(QStringLiteral("live/other"), value.toObject());
    targets->handler.handleLastAppraiseTimeReply(statusCode, value);
    targets->handler.handleStartAppraiseReply(statusCode);
}
