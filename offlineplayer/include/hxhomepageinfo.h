#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QScopedPointer>

class HxHomepageInfoPrivate;

// The home view's three lists from the web API: banners and top ads
// ("newapi/ads"), then the news ("newapi/news"). One request runs at a time;
// a refresh while one runs does nothing. A list is replaced only by a reply
// that carries entries for it.
class HxHomepageInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractListModel *bannerModel READ bannerModel NOTIFY bannerModelChanged)
    Q_PROPERTY(QAbstractListModel *topAdsModel READ topAdsModel NOTIFY topAdsModelChanged)
    Q_PROPERTY(QAbstractListModel *newsModel READ newsModel NOTIFY newsModelChanged)

public:
    explicit HxHomepageInfo(QObject *parent = nullptr);
    ~HxHomepageInfo() override;

    QAbstractListModel *bannerModel() const;
    QAbstractListModel *topAdsModel() const;
    QAbstractListModel *newsModel() const;

Q_SIGNALS:
    void bannerModelChanged();
    void topAdsModelChanged();
    void newsModelChanged();
    void downloadBannersResult(bool result);
    void downloadTopAdsResult(bool result);

public Q_SLOTS:
    void downloadAds();
    void downloadNews();
    void onDownloadAdsFinished();
    void onDownloadAdsError();
    void onDownloadNewsFinished();
    void onDownloadNewsError();

private:
    QScopedPointer<HxHomepageInfoPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxHomepageInfo)
};
