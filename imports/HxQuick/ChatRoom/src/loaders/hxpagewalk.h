#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>

#include <functional>

// The walk of one paged web resource ("<path>?page=N"), one request at a
// time, each page's handler run before the next page is asked for.
//
// A full load always starts at page 1 and supersedes a walk still under
// way: the older walk's late replies are dropped, so two loads (the room's
// first load and a reconnect, say) never interleave their pages into one
// list. A failed page ends the walk and keeps the pages before it.
class HxPageWalk
{
public:
    // Called with the page's object, page() already counting the next page.
    using PageHandler = std::function<void(const QJsonObject &page)>;
    using Finished = std::function<void()>;

    HxPageWalk(QObject *context, const QString &path, const QString &failurePrefix);

    void setPageHandler(PageHandler handler) { m_pageHandler = std::move(handler); }
    void setFinished(Finished finished) { m_finished = std::move(finished); }

    void startFull();
    // The next page of the walk under way (or of a new one).
    void requestNext();

    int currentPage() const { return m_currentPage; }
    int lastPage() const { return m_lastPage; }
    int perPage() const { return m_perPage; }
    int page() const { return m_page; }

private:
    void onReply(quint64 generation, int statusCode, const QJsonValue &data);

    QObject *const m_context;
    const QString m_path;
    const QString m_failurePrefix;
    PageHandler m_pageHandler;
    Finished m_finished;
    int m_currentPage = 0;
    int m_lastPage = 0;
    int m_perPage = 0;
    int m_page = 1;
    quint64 m_generation = 0;
};

class HxChatKernel;

// The kernel that made the loader (its parent), else the current one (a
// loader made in QML); null without a kernel.
HxChatKernel *hxLoaderKernel(QObject *loader);

// One GET of a single room value: deliver(value of key) on 200 when the
// key is there; on any other status failed() first, then the log line.
void hxGetValue(QObject *context, const QString &path, const QString &key, const QString &failurePrefix,
                const std::function<void(const QJsonValue &)> &deliver,
                const std::function<void()> &failed = {});
