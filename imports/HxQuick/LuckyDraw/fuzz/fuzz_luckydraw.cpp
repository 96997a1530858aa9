// Bytes from the room or the server, read as JSON, through everything of the
// lucky draw that reads them: the three listeners' onMessage (with the
// kernel present, so winners are listed) and the two queries' reply
// handling, with the reply's status taken from the first byte.

#include <hxcancelmessageinterface.h>
#include <hxendmessageinterface.h>
#include <hxhttphandler.h>
#include <hxkernel.h>
#include <hxstartmessageinterface.h>

#include <hxfuzzclassroom.h>

#include <cstdint>

namespace {

struct Targets
{
    HxKernel kernel;
    HxStartMessageInterface start;
    HxEndMessageInterface end;
    HxCancelMessageInterface cancel;
    HxHttpHandler handler;
};

Targets *targets = nullptr;

} // namespace

const char *const hxfuzz::targetName = "fuzz_luckydraw";

void hxfuzz::setUp()
{
    static Targets made;
    targets = &made;
}

void hxfuzz::feed(int statusCode, const QJsonValue &value)
{
    const QJsonObject object = value.toObject();

    for (HxClassroomListener *listener :
         std::initializer_list<HxClassroomListener *> {&targets->start, &targets->end, &targets->cancel}) {
        listener->onMessage(listener->paths().first(), object);
        listener->onMessage(QStringLiteral("live/other"), object);
    }
    targets->handler.handleLuckyDrawReply(statusCode, value);
    targets->handler.handleLogDataReply(statusCode, value);
}
