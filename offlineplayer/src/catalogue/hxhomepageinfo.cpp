/*
 * Fetches the homepage's banners, top ads and news from the web API and keeps each in its own list
 * model. Both requests post an empty body and share pendingReply, so one runs at a time:
 * downloadAds() goes first, and onDownloadAdsFinished() clears the pointer and starts
 * downloadNews(). The models exist from construction and are refilled in place, and a list stays
 * as it was when an answer brings no entries for it. Banners and top ads report their results
 * separately, while news reports through newsModelChanged().
 */
#include "hxhomepageinfo.h"

#include "hxhomepagenewsitem.h"
#include "hxlistmodel.h"
#include "hxplayerconfig.h"
#include "hxplayerreply_p.h"
#include "hxwebapi.h"

#include <QJsonArray>
#include <QPointer>

class HxHomepageInfoPrivate
{
public:
    explicit HxHomepageInfoPrivate(HxHomepageInfo *q)
        : q_ptr(q)
    {
    }

    QNetworkReply *post(const char *path, const char *finished, const char *error);
    HxHomepageNewsItem *adItem(const QJsonObject &entry);
    // False when the array has no entries (the list keeps what it showed).
    bool fillAds(HxListModel<HxHomepageNewsItem> *model, const QJsonArray &entries);
    void reportAdsFailed();

    HxHomepageInfo *const q_ptr;
    // A QPointer turns null by itself when the reply is deleted, which is how the error slots
    // clear the way for the next request.
    QPointer<QNetworkReply> pendingReply;
    HxListModel<HxHomepageNewsItem> *bannerModel = nullptr;
    HxListModel<HxHomepageNewsItem> *topAdsModel = nullptr;
    HxListModel<HxHomepageNewsItem> *newsModel = nullptr;
};

// finished and error are SLOT() strings, matched to slots of q_ptr by name at run time, so
// renaming a slot means changing its string too. Returns null when there is no HxWebApi instance,
// and callers have to test for that.
QNetworkReply *HxHomepageInfoPrivate::post(const char *path, const char *finished, const char *error)
{
    HxWebApi *api = HxWebApi::instance();
    if (!api)
        return nullptr;
    QNetworkRequest request(HxPlayerConfig::webApiUrl(QLatin1String(path)));
    return api->post(request, QJsonObject(), q_ptr, finished, error);
}

HxHomepageNewsItem *HxHomepageInfoPrivate::adItem(const QJsonObject &entry)
{
    auto *item = new HxHomepageNewsItem(q_ptr);
    item->setNewsTitle(HxPlayerReply::text(entry, "alt"));
    QString image = HxPlayerReply::text(entry, "imageurl");
    if (image.left(5) == QLatin1String("//www"))
        image.prepend(QLatin1String("http:"));
    item->setImageUrl(image);
    item->setNewsWebkit(HxPlayerReply::text(entry, "linkurl"));
    return item;
}

bool HxHomepageInfoPrivate::fillAds(HxListModel<HxHomepageNewsItem> *model, const QJsonArray &entries)
{
    if (entries.isEmpty())
        return false;
    QList<HxHomepageNewsItem *> items;
    // toObject() gives an empty object for an entry of another type, so three entries make three
    // items even if one of them holds no fields.
    for (const QJsonValue &entry : entries)
        items << adItem(entry.toObject());
    model->reset({});
    model->append(items);
    return true;
}

void HxHomepageInfoPrivate::reportAdsFailed()
{
    Q_EMIT q_ptr->downloadBannersResult(false);
    Q_EMIT q_ptr->downloadTopAdsResult(false);
}

HxHomepageInfo::HxHomepageInfo(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxHomepageInfoPrivate(this))
{
    Q_D(HxHomepageInfo);
    d->bannerModel = new HxListModel<HxHomepageNewsItem>(this);
    d->topAdsModel = new HxListModel<HxHomepageNewsItem>(this);
    d->newsModel = new HxListModel<HxHomepageNewsItem>(this);
}

HxHomepageInfo::~HxHomepageInfo() = default;

QAbstractListModel *HxHomepageInfo::bannerModel() const
{
    return d_func()->bannerModel;
}

QAbstractListModel *HxHomepageInfo::topAdsModel() const
{
    return d_func()->topAdsModel;
}

QAbstractListModel *HxHomepageInfo::newsModel() const
{
    return d_func()->newsModel;
}

// Does nothing while a request is running. If none can be started, both results are reported as
// false before this returns, and no news is asked for.
void HxHomepageInfo::downloadAds()
{
    Q_D(HxHomepageInfo);
    if (d->pendingReply)
        return;
    d->pendingReply = d->post("newapi/ads", SLOT(onDownloadAdsFinished()), SLOT(onDownloadAdsError()));
    if (!d->pendingReply)
        d->reportAdsFailed();
}

void HxHomepageInfo::onDownloadAdsFinished()
{
    Q_D(HxHomepageInfo);
    bool usable = false;
    const QJsonObject body = HxPlayerReply::take(qobject_cast<QNetworkReply *>(sender()), &usable);
    if (!usable) {
        d->reportAdsFailed();
    } else {
        // A missing "data" or list reads as empty, and the two lists are judged apart: three
        // banners and no top ads give true for the banners and false for the top ads.
        const QJsonObject data = body.value(QLatin1String("data")).toObject();
        const bool banners = d->fillAds(d->bannerModel, data.value(QLatin1String("banners")).toArray());
        if (banners)
            Q_EMIT bannerModelChanged();
        Q_EMIT downloadBannersResult(banners);
        const bool topAds = d->fillAds(d->topAdsModel, data.value(QLatin1String("topAds")).toArray());
        if (topAds)
            Q_EMIT topAdsModelChanged();
        Q_EMIT downloadTopAdsResult(topAds);
    }
    // Must come before downloadNews(), which returns at once while pendingReply is set. The news
    // is fetched even when the ads were unusable.
    d->pendingReply = nullptr;
    downloadNews();
}

void HxHomepageInfo::onDownloadAdsError()
{
    if (auto *reply = qobject_cast<QNetworkReply *>(sender()))
        reply->deleteLater();
}

void HxHomepageInfo::downloadNews()
{
    Q_D(HxHomepageInfo);
    if (d->pendingReply)
        return;
    d->pendingReply = d->post("newapi/news", SLOT(onDownloadNewsFinished()), SLOT(onDownloadNewsError()));
}

void HxHomepageInfo::onDownloadNewsFinished()
{
    Q_D(HxHomepageInfo);
    bool usable = false;
    const QJsonObject body = HxPlayerReply::take(qobject_cast<QNetworkReply *>(sender()), &usable);
    // Cleared before the check below, so that an unusable answer doesn't block the next request.
    d->pendingReply = nullptr;
    if (!usable)
        return;
    const QJsonArray entries = body.value(QLatin1String("data")).toArray();
    if (!entries.isEmpty()) {
        d->newsModel->reset({});
        Q_EMIT newsModelChanged();
    }
    QList<HxHomepageNewsItem *> items;
    for (const QJsonValue &entry : entries) {
        auto *item = new HxHomepageNewsItem(this);
        item->setNewsTitle(HxPlayerReply::text(entry.toObject(), "title"));
        item->setNewsWebkit(HxPlayerReply::text(entry.toObject(), "url"));
        items << item;
    }
    d->newsModel->append(items);
    Q_EMIT newsModelChanged();
}

void HxHomepageInfo::onDownloadNewsError()
{
    Q_D(HxHomepageInfo);
    if (d->pendingReply)
        d->pendingReply->deleteLater();
}
