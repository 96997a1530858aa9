/*
 * Fetches web data for the loaders, either a list page by page or a single value. In a walk,
 * requestNext sends one GET, and onReply checks the answer, runs the page handler and calls
 * requestNext again until the last page or an empty one. Each request carries the generation that
 * startFull raises, which tells the replies of an older walk apart.
 */
#include "hxpagewalk.h"

#include "hxchatkernel.h"
#include "hxwebreply.h"
#include "hxwebservice.h"

#include <QJsonArray>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPageWalk, "Hx.ChatRoom.Loader")

HxPageWalk::HxPageWalk(QObject *context, const QString &path, const QString &failurePrefix)
    : m_context(context)
    , m_path(path)
    , m_failurePrefix(failurePrefix)
{
}

void HxPageWalk::startFull()
{
    ++m_generation;
    m_page = 1;
    requestNext();
}

void HxPageWalk::requestNext()
{
    HxWebReply *reply
        = HxWebService::instance()->httpGet(m_path + QStringLiteral("?page=") + QString::number(m_page));
    // Without a reply object the walk stops with m_page unchanged, so the next call asks for the
    // same page.
    if (!reply)
        return;
    const quint64 generation = m_generation;
    QObject::connect(reply, &HxWebReply::finished, m_context,
                     [this, generation](int statusCode, const QJsonValue &data) {
                         onReply(generation, statusCode, data);
                     });
}

void HxPageWalk::onReply(quint64 generation, int statusCode, const QJsonValue &data)
{
    // If startFull raises the generation from 1 to 2 while page 3 is on its way, that reply still
    // carries 1 and must not touch m_page or the list.
    if (generation != m_generation) {
        qCDebug(lcPageWalk).noquote() << m_path << "page of a superseded load dropped";
        return;
    }
    if (statusCode != 200) {
        qCDebug(lcPageWalk).noquote() << m_failurePrefix << statusCode;
        return;
    }
    const QJsonObject object = data.toObject();
    const auto readInt = [&object](const char *key, int *field) {
        // A missing key keeps the value of the page before. If last_page never comes, it stays 0
        // and the walk ends after one page.
        if (object.contains(QLatin1String(key)))
            *field = object.value(QLatin1String(key)).toInt();
    };
    readInt("current_page", &m_currentPage);
    readInt("last_page", &m_lastPage);
    readInt("per_page", &m_perPage);
    if (!object.contains(QLatin1String("data")))
        return;
    // Counted up before the handler runs. With last_page 3, page 3 makes this 4, and 3 < 4 ends
    // the walk.
    ++m_page;
    m_pageHandler(object);
    // An empty page is the end too: a server that keeps promising pages
    // without records would otherwise be asked for ever.
    if (m_lastPage < m_page || object.value(QLatin1String("data")).toArray().isEmpty()) {
        m_page = 1;
        if (m_finished)
            m_finished();
        return;
    }
    requestNext();
}

HxChatKernel *hxLoaderKernel(QObject *loader)
{
    if (auto *kernel = qobject_cast<HxChatKernel *>(loader->parent()))
        return kernel;
    return HxChatKernel::instance();
}

void hxGetValue(QObject *context, const QString &path, const QString &key, const QString &failurePrefix,
                const std::function<void(const QJsonValue &)> &deliver, const std::function<void()> &failed)
{
    HxWebReply *reply = HxWebService::instance()->httpGet(path);
    // The failed callback is for a status other than 200; it is not called here, nor when the key
    // is absent.
    if (!reply)
        return;
    QObject::connect(reply, &HxWebReply::finished, context,
                     [key, failurePrefix, deliver, failed](int statusCode, const QJsonValue &data) {
                         if (statusCode != 200) {
                             if (failed)
                                 failed();
                             qCDebug(lcPageWalk).noquote() << failurePrefix << statusCode;
                             return;
                         }
                         const QJsonObject object = data.toObject();
                         if (object.contains(key))
                             deliver(object.value(key));
                     });
}
