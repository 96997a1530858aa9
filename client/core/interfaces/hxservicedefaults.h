#pragma once

#include <QString>

// The built-in service configuration that the kernel replica shows until the
// core's state arrives. The values are settings of the installation, read
// from the environment once per process, never written to a log:
//
//   HX_MQTT_HOST           default MQTT broker host (default 127.0.0.1)
//   HX_OSS_ENDPOINT        default object-storage endpoint host (empty)
//   HX_OSS_ACCESS_ID       default object-storage access id (empty)
//   HX_OSS_ACCESS_SECRET   default object-storage access secret (empty)
//   HX_OSS_DOMAIN          default public download domain host (empty)
class HxServiceDefaults
{
public:
    static QString mqttHost();
    static QString ossEndPoint();
    static QString ossAccessId();
    static QString ossAccessSecret();
    static QString ossDomainName();

    HxServiceDefaults() = delete;
};
