// A broker payload, as anyone in a room can publish it, through the MQTT
// service's parse and dispatch to listeners of a few paths. The listeners read
// everything they are handed; debug output is on, so the logging of messages
// and data is walked too (and thrown away).

#include "network/hxmqttservice_p.h"

#include <hxmqttinterface.h>
#include <hxmqttservice.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <cstdint>
#include <cstdlib>

namespace {

class Listener : public QObject, public HxMqttInterface
{
    Q_OBJECT
    Q_INTERFACES(HxMqttInterface)

public:
    explicit Listener(const QStringList &paths)
        : m_paths(paths)
    {
    }

    QStringList paths() const override { return m_paths; }
    bool isDebugEnabled() const override { return true; }

    void onMessage(const QString &path, const QJsonObject &data) override
    {
        if (!m_paths.contains(path))
            std::abort(); // handed a message of a path it did not ask for
        m_bytes += QJsonDocument(data).toJson(QJsonDocument::Compact).size();
        for (auto it = data.begin(); it != data.end(); ++it)
            m_bytes += it.key().size() + it.value().toVariant().toString().size();
    }

private:
    QStringList m_paths;
    qint64 m_bytes = 0;
};

void discard(QtMsgType, const QMessageLogContext &, const QString &) { }

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler(discard);
    QLoggingCategory::setFilterRules(QStringLiteral("Hx.MqttService.debug=true"));
    HxMqttService *service = HxMqttService::instance();
    static Listener live({QStringLiteral("live/lottery_cancel"), QStringLiteral("live/chat")});
    static Listener empty({QString()}); // messages without a "path"
    service->attach(&live);
    service->attach(&empty);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray payload(reinterpret_cast<const char *>(data), int(size));
    const MMQ::Message message(1, QStringLiteral("room/1"), payload);
    HxMqttServicePrivate::get(HxMqttService::instance())->onReceived(message);
    return 0;
}

#include "fuzz_mqttdispatch.moc"
