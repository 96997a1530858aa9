/*
 * Builds the requests for the web API and keeps the session state they share: base address, access
 * token and user id. The http methods end in send(), which makes the URL, adds the headers and
 * hands request and body to an HxWebReply that runs the attempts. signIn() takes a path of its
 * own, posting directly on the manager and reporting through signInFinished(); its result fills
 * the token that later send() calls put in their headers. An unusable URL or an unconvertible
 * value makes the http methods return null, so callers must check the pointer.
 */
#include "hxwebservice.h"
#include "hxjson.h"
#include "hxlogurl_p.h"
#include "hxwebreply_p.h"
#include "hxwebservice_p.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QUuid>

Q_LOGGING_CATEGORY(lcWebService, "Hx.WebService")

namespace {

// The client's fixed identity, sent with every request for the server's
// statistics; deliberately not read from the running system.
const char *const traceHeaders[][2] = {
    {"hxl-clienttype", "DaRoreRizirav"},
    {"hxl-clientversion", "1.0.0.0"},
    {"hxl-systemtype", "Windows"},
    {"hxl-systemversion", "10.0"},
};

const char *methodText(HxWebReply::Method method)
{
    switch (method) {
    case HxWebReply::Get:
        return "GET";
    case HxWebReply::Post:
        return "POST";
    case HxWebReply::Put:
        return "PUT";
    case HxWebReply::Delete:
        return "DELETE";
    }
    return "";
}

QByteArray jsonText(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// The conversion runs on a copy because convert() changes the variant in place. On failure, as for
// a map, *text is left as it was.
bool toText(const QVariant &value, QString *text)
{
    QVariant copy = value;
    if (!copy.convert(QMetaType::QString))
        return false;
    *text = copy.toString();
    return true;
}

} // namespace

HxWebServicePrivate::HxWebServicePrivate(HxWebService *q)
    : q_ptr(q)
{
}

QString HxWebServicePrivate::baseUrlSetting()
{
    QString url = qEnvironmentVariable("HX_WEB_BASE_URL").trimmed();
    // createUrl() puts in the slash itself, so trailing ones are cut here: "host//" becomes
    // "host".
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

QUrl HxWebServicePrivate::createUrl(const QString &path, const QVariantHash &query) const
{
    // Keys and values are percent-encoded: a value holding "&", "=" or "#"
    // must stay one value and not add parameters or cut the query short.
    QString queryText;
    // A value that cannot become text voids the whole URL instead of dropping one parameter. A
    // first key q with the value a&b adds "?q=a%26b"; the order of several parameters is whatever
    // the hash yields.
    for (auto it = query.cbegin(); it != query.cend(); ++it) {
        QString value;
        if (!toText(it.value(), &value))
            return QUrl();
        queryText += queryText.isEmpty() ? QLatin1Char('?') : QLatin1Char('&');
        queryText += QString::fromLatin1(QUrl::toPercentEncoding(it.key())) + QLatin1Char('=')
            + QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    const QString separator = path.startsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
    const QUrl url(baseUrl + separator + path + queryText, QUrl::TolerantMode);
    // With an empty base URL the path "api" gives "/api", which parses as a relative URL. This
    // check turns such a text into the empty result that send() and signIn() test for.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return QUrl();
    return url;
}

void HxWebServicePrivate::setTraceInfo(QNetworkRequest &request) const
{
    for (const auto &header : traceHeaders)
        request.setRawHeader(header[0], header[1]);
}

// body is null for GET and DELETE, which leaves out the content type and the body. The returned
// reply is a child of the service and deletes itself after finished(); null means that nothing was
// sent.
HxWebReply *HxWebServicePrivate::send(HxWebReply::Method method, const QString &path,
                                      const QVariantHash &query, const QJsonObject *body)
{
    Q_Q(HxWebService);
    const QUrl url = createUrl(path, query);
    if (url.isEmpty()) {
        qCWarning(lcWebService, "%s: invalid url", methodText(method));
        return nullptr;
    }
    QNetworkRequest request(url);
    setTraceInfo(request);
    // The token is copied into the request here, and retries reuse that request, so a token
    // changed later does not reach a reply already made.
    request.setRawHeader("Authorization", "Bearer " + accessToken.toLatin1());
    if (body)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    qCInfo(lcWebService).noquote() << methodText(method) << hxLogUrl(url);

    auto *reply = new HxWebReply(q);
    HxWebReplyPrivate *r = HxWebReplyPrivate::get(reply);
    // requestWebApi() sends at once from these fields and returns early without a manager, so they
    // are filled in before the call.
    r->manager = manager;
    r->request = request;
    r->method = method;
    if (body)
        r->body = jsonText(*body);
    r->requestWebApi();
    return reply;
}

HxWebService::HxWebService(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxWebServicePrivate(this))
{
    Q_D(HxWebService);
    d->baseUrl = HxWebServicePrivate::baseUrlSetting();
    d->manager = new QNetworkAccessManager(this);
    // A fresh id for each service object, sent as "uuid" by signIn() unless setUserid() replaces
    // it.
    d->userid = QUuid::createUuid().toString(QUuid::WithBraces);
    if (d->baseUrl.isEmpty())
        qCWarning(lcWebService) << "HX_WEB_BASE_URL is not set: web API requests cannot be sent";
    else
        qCInfo(lcWebService).noquote() << "base URL:" << hxLogUrl(d->baseUrl);
}

HxWebService::~HxWebService()
{
    // Replies hold network replies of our manager: they go first.
    qDeleteAll(findChildren<HxWebReply *>(QString(), Qt::FindDirectChildrenOnly));
}

HxWebService *HxWebService::instance()
{
    static QPointer<HxWebService> service;
    // The service belongs to the application object and dies with it; the QPointer then turns
    // null, and a call under a new application makes a new service.
    if (!service) {
        QCoreApplication *app = QCoreApplication::instance();
        Q_CHECK_PTR(app);
        service = new HxWebService(app);
    }
    return service;
}

HxWebReply *HxWebService::httpGet(const QString &path, const QVariantHash &query)
{
    Q_D(HxWebService);
    return d->send(HxWebReply::Get, path, query, nullptr);
}

HxWebReply *HxWebService::httpDelete(const QString &path, const QVariantHash &query)
{
    Q_D(HxWebService);
    return d->send(HxWebReply::Delete, path, query, nullptr);
}

HxWebReply *HxWebService::httpPost(const QString &path, const QJsonObject &body)
{
    Q_D(HxWebService);
    return d->send(HxWebReply::Post, path, QVariantHash(), &body);
}

HxWebReply *HxWebService::httpPut(const QString &path, const QJsonObject &body)
{
    Q_D(HxWebService);
    return d->send(HxWebReply::Put, path, QVariantHash(), &body);
}

namespace {

// Values go in as text, so a number 5 becomes the string "5"; callers that need other JSON types
// use the QJsonObject overloads. On failure the object may be half filled, and both callers
// discard it.
bool textObject(const QVariantHash &hash, QJsonObject *object)
{
    for (auto it = hash.cbegin(); it != hash.cend(); ++it) {
        QString value;
        if (!toText(it.value(), &value))
            return false;
        object->insert(it.key(), value);
    }
    return true;
}

} // namespace

HxWebReply *HxWebService::httpPost(const QString &path, const QVariantHash &body)
{
    QJsonObject object;
    if (!textObject(body, &object))
        return nullptr;
    return httpPost(path, object);
}

HxWebReply *HxWebService::httpPut(const QString &path, const QVariantHash &body)
{
    QJsonObject object;
    if (!textObject(body, &object))
        return nullptr;
    return httpPut(path, object);
}

QString HxWebService::accessToken() const
{
    Q_D(const HxWebService);
    return d->accessToken;
}

void HxWebService::setAccessToken(const QString &token)
{
    Q_D(HxWebService);
    if (d->accessToken == token)
        return;
    d->accessToken = token;
    emit accessTokenChanged();
}

QString HxWebService::userid() const
{
    Q_D(const HxWebService);
    return d->userid;
}

void HxWebService::setUserid(const QString &id)
{
    Q_D(HxWebService);
    // Setting the same id again emits nothing, which also stops two bound properties from setting
    // each other endlessly.
    if (d->userid == id)
        return;
    d->userid = id;
    emit useridChanged();
}

QNetworkAccessManager *HxWebService::manager() const
{
    Q_D(const HxWebService);
    return d->manager;
}

// Takes the first interface that has all four wanted flags and is neither loopback nor named as a
// virtual machine adapter. The result depends on the order in which the interfaces are listed, and
// is empty when none fits.
QString HxWebService::macAddress()
{
    const auto wanted = QNetworkInterface::IsUp | QNetworkInterface::IsRunning
        | QNetworkInterface::CanBroadcast | QNetworkInterface::CanMulticast;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        const auto flags = interface.flags();
        if ((flags & wanted) != wanted || (flags & QNetworkInterface::IsLoopBack))
            continue;
        const QString name = interface.humanReadableName().toLower();
        if (name.contains(QLatin1String("vmware")) || name.contains(QLatin1String("virtualbox")))
            continue;
        return interface.hardwareAddress().toUpper();
    }
    return QString();
}

void HxWebService::signIn(const QString &username, const QString &password)
{
    Q_D(HxWebService);
    // One sign-in runs at a time: while signInReply is set, a second call returns without a
    // signal, as does one with an empty name or password.
    if (d->signInReply || username.isEmpty() || password.isEmpty())
        return;
    const QJsonObject body {
        {QStringLiteral("nickname"), username},
        {QStringLiteral("password"), password},
        {QStringLiteral("uuid"), d->userid},
    };
    const QUrl url = d->createUrl(QStringLiteral("api/v1/users"), QVariantHash());
    if (url.isEmpty()) {
        qCWarning(lcWebService, "POST: invalid url");
        emit signInFinished(900, tr("The web service address is not set."));
        return;
    }
    QNetworkRequest request(url);
    d->setTraceInfo(request);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // Posted straight on the manager, so a sign-in has no retries and carries no Authorization
    // header.
    QNetworkReply *reply = d->manager->post(request, jsonText(body));
    d->signInReply = reply;
    qCDebug(lcWebService).noquote() << "SignIn:" << hxLogUrl(url);
    connect(reply, &QNetworkReply::errorOccurred, this, &HxWebService::signInError);
    connect(reply, &QNetworkReply::finished, this, [d, reply] { d->signInResult(reply); });
}

// errorOccurred comes before finished, so signInReply is left set here and signInResult(), which
// finished calls, clears it.
void HxWebService::signInError()
{
    Q_D(HxWebService);
    QNetworkReply *reply = d->signInReply;
    if (!reply)
        return;
    const char *name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error());
    qCWarning(lcWebService).noquote() << "Error:" << name << hxLogError(reply->errorString(), reply->url());
    emit signInFinished(900, reply->errorString());
    reply->deleteLater();
}

void HxWebServicePrivate::signInResult(QNetworkReply *reply)
{
    Q_Q(HxWebService);
    const QByteArray data = reply->readAll();
    const bool networkFailed = reply->error() != QNetworkReply::NoError;
    qCDebug(lcWebService).noquote() << "SignIn Result:" << hxLogUrl(reply->url());
    // Done with this sign-in before anyone hears of it, so that a receiver
    // may sign in again at once.
    reply->deleteLater();
    if (signInReply == reply)
        signInReply.clear();

    QJsonParseError parseError;
    const QJsonDocument document = hxParseJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qCWarning(lcWebService).noquote() << "Error:" << parseError.error << parseError.errorString();
        // A network error has already been reported, and stays the last word.
        if (!networkFailed)
            emit q->signInFinished(800, HxWebService::tr("The replied data is invalid."));
        return;
    }
    if (!document.isObject()) {
        emit q->signInFinished(800, HxWebService::tr("The replied data is invalid."));
        return;
    }
    const QJsonObject envelope = document.object();
    // A missing or non-numeric code reads as 0 and is reported as a failure with that number.
    const int code = envelope.value(QLatin1String("code")).toInt();
    const QString msg = envelope.value(QLatin1String("msg")).toString();
    if (code == 200) {
        // Stored before the signal, so requests made by a receiver of signInFinished() already
        // carry the new token.
        accessToken = envelope.value(QLatin1String("data"))
                          .toObject()
                          .value(QLatin1String("access_token"))
                          .toString();
        emit q->signInFinished(200, msg);
        return;
    }
    qCWarning(lcWebService).noquote() << "Error:" << code << msg;
    emit q->signInFinished(code, msg);
}
