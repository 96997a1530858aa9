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

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdint>

namespace {

void discard(QtMsgType, const QMessageLogContext &, const QString &) { }

struct Targets
{
    HxAnswerKernel kernel;
    HxAddQuestionMessageInterface addQuestion;
    HxEndQuestionMessageInterface endQuestion;
    HxAddAnswerMessageInterface addAnswer;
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
    static QCoreApplication app(*argc, *argv);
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
    return 0;
}
