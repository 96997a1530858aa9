/*
 * Takes the player's base addresses, device id and extra certificates from environment variables.
 * Each address and the id are read and checked on first use and then kept in a function-local
 * static, so a later change to the environment has no effect. The two path helpers append to a
 * base and return an empty URL when that base is unset or was rejected.
 */
#include "hxplayerconfig.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>

Q_LOGGING_CATEGORY(lcPlayerConfig, "Hx.PlayerConfig")

namespace {

const char kDefaultDeviceId[] = "7c1e4b9a02d35f68e1a04c7b9d2f3e56";

QUrl baseFrom(const char *variable)
{
    const QString text = qEnvironmentVariable(variable).trimmed();
    if (text.isEmpty())
        return QUrl();
    QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        qCWarning(lcPlayerConfig) << variable << "is not an http(s) URL; it is ignored";
        return QUrl();
    }
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path);
    return url;
}

QUrl join(const QUrl &base, const QString &path)
{
    if (!base.isValid() || base.isEmpty())
        return QUrl();
    QUrl url = base;
    url.setPath(base.path() + QLatin1Char('/') + path);
    return url;
}

} // namespace

namespace HxPlayerConfig {

QUrl webApiBase()
{
    static const QUrl base = baseFrom("HX_PLAYER_WEB_BASE_URL");
    return base;
}

QUrl learnRecordBase()
{
    static const QUrl base = baseFrom("HX_PLAYER_RECORD_BASE_URL");
    return base;
}

QUrl accountSiteBase()
{
    static const QUrl base = baseFrom("HX_PLAYER_ACCOUNT_SITE_URL");
    return base;
}

QUrl webSiteUrl()
{
    static const QUrl base = baseFrom("HX_PLAYER_WEB_SITE_URL");
    return base;
}

QUrl webApiUrl(const QString &path)
{
    return join(webApiBase(), path);
}

QUrl learnRecordUrl(const QString &path)
{
    return join(learnRecordBase(), path);
}

QString deviceId()
{
    static const QString id = [] {
        const QString text = qEnvironmentVariable("HX_PLAYER_DEVICE_ID").trimmed();
        static const QRegularExpression form(QStringLiteral("^[0-9a-f]{32}$"));
        if (text.isEmpty())
            return QString::fromLatin1(kDefaultDeviceId);
        if (!form.match(text).hasMatch()) {
            qCWarning(lcPlayerConfig)
                << "HX_PLAYER_DEVICE_ID is not 32 lower-case hex digits; the default is used";
            return QString::fromLatin1(kDefaultDeviceId);
        }
        return text;
    }();
    return id;
}

void installCaCertificates()
{
    static bool done = false;
    if (done)
        return;
    // Set before the work is tried, so an unreadable file is warned about once and not on each
    // call.
    done = true;
    const QString file = qEnvironmentVariable("HX_PLAYER_CA_FILE");
    if (file.isEmpty())
        return;
    const QList<QSslCertificate> extra = QSslCertificate::fromPath(file, QSsl::Pem);
    if (extra.isEmpty()) {
        qCWarning(lcPlayerConfig) << "HX_PLAYER_CA_FILE holds no certificate:" << file;
        return;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // The extra certificates are added to the default set, so authorities accepted before stay
    // accepted. Connections that already exist keep their old configuration, so this has to run
    // before the first one that needs the file.
    configuration.setCaCertificates(configuration.caCertificates() + extra);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

} // namespace HxPlayerConfig
