// Bytes from the room or the server, read as JSON, through everything of
// the answer sheet that reads them: the three listeners' onMessage (with the
// kernel present, so answers are counted and listed) and the web handler's
// reply handling (the question query's and an announcing request's), with
// the reply's status taken from the first byte.

#include <hxaddanswermessageinterface.h>
#include <hxaddquestionmessageinterface.h>
#include <hxanswerdatahandler.h>
#include <hxanswerkernel.h>
#include <hxclassroomrequest.h>
#include <hxendquestionmessageinterface.h>
#include <hxhttphandler.h>

#include <hxfuzzclassroom.h>

#include <cstdint>

namespace {

struct Targets
{
    HxAnswerKernel kernel;
    HxAddQuestionMessageInterface addQuestion;
    HxEndQuestionMessageInterface endQuestion;
    HxAddAnswerMessageInterface addAnswer;
    HxHttpHandler handler;
};

Targets *targets = nullptr;

} // namespace

const char *const hxfuzz::targetName = "fuzz_answersheet";

void hxfuzz::setUp()
{
    static Targets made;
    targets = &made;
}

void hxfuzz::feed(int statusCode, const QJsonValue &value)
{
    const QJsonObject object = value.toObject();

    for (HxClassroomListener *listener : std::initializer_list<HxClassroomListener *> {
             &targets->addQuestion, &targets->endQuestion, &targets->addAnswer}) {
        listener->onMessage(listener->paths().first(), object);
        listener->onMessage(QStringLiteral("live/other"), object);
    }
    targets->handler.handleQuestionReply(statusCode, value);
    HxClassroomRequest::post(QStringLiteral("api/v1/topic_end"), QJsonObject()).handle(statusCode, value, [] {
    });
    HxClassroomRequest::get(QStringLiteral("api/v1/list"))
        .expect(HxClassroomRequest::Expect::Array,
                [](const QJsonValue &data) { (void)data.toArray().size(); })
        .handle(statusCode, value, [] {});

    // The list grows with every answer; a question's worth is enough.
    if (targets->kernel.answerDataHandler()->list()->size() > 200)
        targets->kernel.clear();
}
