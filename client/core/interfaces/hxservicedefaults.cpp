/*
 * Each accessor resolves its setting on its first call and keeps it in a function-local static, so
 * later changes to the environment go unseen and concurrent first calls initialise it once.
 */
#include "hxservicedefaults.h"

namespace {

QString setting(const char *variable, const QString &fallback = QString())
{
    // Trimming comes before the test, so a variable holding only blanks counts as unset.
    const QString value = qEnvironmentVariable(variable).trimmed();
    return value.isEmpty() ? fallback : value;
}

} // namespace

QString HxServiceDefaults::mqttHost()
{
    static const QString value = setting("HX_MQTT_HOST", QStringLiteral("127.0.0.1"));
    return value;
}

QString HxServiceDefaults::ossEndPoint()
{
    static const QString value = setting("HX_OSS_ENDPOINT");
    return value;
}

QString HxServiceDefaults::ossAccessId()
{
    static const QString value = setting("HX_OSS_ACCESS_ID");
    return value;
}

QString HxServiceDefaults::ossAccessSecret()
{
    static const QString value = setting("HX_OSS_ACCESS_SECRET");
    return value;
}

QString HxServiceDefaults::ossDomainName()
{
    static const QString value = setting("HX_OSS_DOMAIN");
    return value;
}
