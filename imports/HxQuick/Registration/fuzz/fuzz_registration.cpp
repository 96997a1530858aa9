// Bytes from the room or the server, read as JSON, through everything of the
// sign-in that reads them: its onMessage for each of its paths and the four
// replies' handling, with the reply's status taken from the first byte.

#include <hxregistrationobj.h>

#include <hxfuzzclassroom.h>

#include <cstdint>

namespace {

HxRegistrationObj *target = nullptr;

} // namespace

const char *const hxfuzz::targetName = "fuzz_registration";

void hxfuzz::setUp()
{
    static HxRegistrationObj made;
    target = &made;
}

void hxfuzz::feed(int statusCode, const QJsonValue &value)
{
    for (const QString &path : target->paths())
        target->onMessage(path, value.toObject());
    target->onMessage(QStringLiteral("live/other"), value.toObject());
    target->handleBeginReply(statusCode, value);
    target->handleEndReply(statusCode, value);
    target->handleSendCountReply(statusCode, value);
    target->handleRecordReply(statusCode, value);
    // Never end a sign-in from the process's exit: there is no server here.
    target->setIsRegistering(false);
}
