// Bytes from the room or the server, read as JSON, through everything of the
// sign-in that reads them: its onMessage for each of its paths and the four
// replies' handling, with the reply's status taken from the first byte.

#include <hxregistrationobj.h>

#include <hxfuzzclassroom.h>

#include <cstdint>

namespace {

HxRegistrationObj *target = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    hxfuzz::startApplication(argc, argv, "fuzz_registration");
    static HxRegistrationObj made;
    target = &made;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!target)
        LLVMFuzzerInitialize(nullptr, nullptr);
    hxfuzz::Input input;
    if (!hxfuzz::readInput(data, size, &input))
        return 0;
    const int statusCode = input.statusCode;
    const QJsonValue &value = input.value;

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
