/*
 * Turns what the host knows of a document into what the view shows: a picture path in imageSource,
 * or for a presentation an address in cacheUrl. The constructor stores the link, derives the kind
 * from the name, reads the folder and goes to page 0. If the folder is not ready, a timer repeats
 * the reading and then sets count and page again. All page moves pass through setCurrentIndex(),
 * which rejects indexes outside count, so count has to be set first. cacheUrl is made anew on
 * naming, on activation and after a thumbnail choice.
 */
#include "hxonlinedocsinfo.h"

#include "hxonlinepageinfo.h"

#include <hxlistmodel.h>

#include <QDir>
#include <QLoggingCategory>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcOnlineDocsInfo, "Hx.OnlineDocsInfo")

namespace {

const char *const convertHostVariable = "HX_CONVERT_HOST";
const char *const defaultConvertHost = "convert.mivon.example";

} // namespace

class HxOnlineDocsInfoPrivate
{
public:
    explicit HxOnlineDocsInfoPrivate(HxOnlineDocsInfo *q)
        : q_ptr(q)
        , pageInfos(q)
    {
    }

    QString conversionAddress(int page) const;
    void setFileName(const QString &name);
    void setCacheUrl(const QString &url);
    void setImageSource(const QString &source);
    void showPage(int index);
    int loadPages();
    void startRetry();
    void retry();

    HxOnlineDocsInfo *const q_ptr;
    Q_DECLARE_PUBLIC(HxOnlineDocsInfo)

    QString fileName;
    QString cacheUrl;
    QString imageSource;
    // Held with each '+' already written as %2B, ready for the query.
    QString link;
    QString localPath;
    bool needCacheUrl = false;
    bool isShowPreview = true;
    bool fromThumbnail = false;
    bool active = false;
    // The announced number of pages until the folder is read; 0 lets loadPages() accept however
    // many pictures it finds.
    int count = 0;
    // -1 until a page is current, which needs a count above 0.
    int currentIndex = -1;
    int animationIndex = 0;
    HxListModel<HxOnlinePageInfo> pageInfos;
    // Set only while the folder is being waited for; null otherwise.
    QTimer *retryTimer = nullptr;
};

// The service takes the page, a hint that the source is served over TLS and
// the source's address; QUrlQuery encodes what would end the item early
// ('&', '#', '=') so the address arrives whole.
QString HxOnlineDocsInfoPrivate::conversionAddress(int page) const
{
    // Parsing the setting as a URL splits host from port: "convert.test:8443" gives "convert.test"
    // and 8443. Without a port, port() is -1, and setPort(-1) leaves it out of the address.
    const QUrl setting(QStringLiteral("https://")
                       + qEnvironmentVariable(convertHostVariable, QLatin1String(defaultConvertHost)));
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(setting.host());
    url.setPort(setting.port());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("sn"), QString::number(page));
    if (link.contains(QLatin1String("https://")))
        query.addQueryItem(QStringLiteral("ssl"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("furl"), link);
    url.setQuery(query);
    return url.toString();
}

// A new name drops the pages of the old one. The kind is judged by the ending in either case, so
// "s.PPTX" is a presentation.
void HxOnlineDocsInfoPrivate::setFileName(const QString &name)
{
    Q_Q(HxOnlineDocsInfo);
    if (fileName == name)
        return;
    fileName = name;
    Q_EMIT q->fileNameChanged();
    pageInfos.clear();
    if (name.isEmpty())
        return;
    needCacheUrl = name.endsWith(QLatin1String("ppt"), Qt::CaseInsensitive)
        || name.endsWith(QLatin1String("pptx"), Qt::CaseInsensitive);
    // During construction no page is current yet, so this first address carries sn=-1 until the
    // document is activated.
    if (needCacheUrl)
        setCacheUrl(conversionAddress(currentIndex));
}

void HxOnlineDocsInfoPrivate::setCacheUrl(const QString &url)
{
    Q_Q(HxOnlineDocsInfo);
    if (cacheUrl == url)
        return;
    cacheUrl = url;
    qCInfo(lcOnlineDocsInfo).noquote() << "new url:" << url;
    Q_EMIT q->cacheUrlChanged();
}

void HxOnlineDocsInfoPrivate::setImageSource(const QString &source)
{
    Q_Q(HxOnlineDocsInfo);
    if (imageSource == source)
        return;
    imageSource = source;
    Q_EMIT q->imageSourceChanged();
}

// A row without a page leaves the previous picture in place.
void HxOnlineDocsInfoPrivate::showPage(int index)
{
    if (HxOnlinePageInfo *page = pageInfos.at(index))
        setImageSource(QString(page->name()).remove(QLatin1String(".small.png")));
}

// Until the folder is complete, pageInfos is left untouched, so a view sees either no new pages or
// the full set.
int HxOnlineDocsInfoPrivate::loadPages()
{
    Q_Q(HxOnlineDocsInfo);
    if (localPath.isEmpty())
        return 0;
    const QDir folder(localPath);
    if (!folder.exists())
        return 0;
    const QFileInfoList entries = folder.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    if (entries.isEmpty())
        return 0;
    QStringList files;
    for (const QFileInfo &entry : entries) {
        // The ending is tested without a dot, so "Bsmall.png" is left out as well as
        // "a.small.png".
        if (!entry.absoluteFilePath().endsWith(QLatin1String("small.png")))
            files << entry.absoluteFilePath();
    }
    // The match is exact: with count 3, a folder of 2 or of 4 pictures gives 0.
    if (count != 0 && files.size() != count)
        return 0;
    for (int i = 0; i < files.size(); ++i) {
        // Rows that exist are renamed instead of added, so reading the same 4 pictures twice still
        // leaves 4 rows.
        if (!pageInfos.at(i))
            pageInfos.append(new HxOnlinePageInfo(q));
        pageInfos.at(i)->setName(files.at(i));
    }
    return files.size();
}

// The timer is a child of the document, which is also the connection's context, so no tick arrives
// after the document is gone.
void HxOnlineDocsInfoPrivate::startRetry()
{
    Q_Q(HxOnlineDocsInfo);
    retryTimer = new QTimer(q);
    retryTimer->setTimerType(Qt::CoarseTimer);
    retryTimer->setInterval(HxOnlineDocsInfo::retryIntervalMs);
    QObject::connect(retryTimer, &QTimer::timeout, q, [this] { retry(); });
    retryTimer->start();
}

// Once the last picture has arrived, the current page gets its picture too:
// it had none to show while the folder was incomplete.
void HxOnlineDocsInfoPrivate::retry()
{
    Q_Q(HxOnlineDocsInfo);
    const int pages = loadPages();
    if (pages == 0)
        return;
    retryTimer->stop();
    // This runs inside the timer's own timeout signal, so the deletion has to wait for the event
    // loop.
    retryTimer->deleteLater();
    retryTimer = nullptr;
    // Count goes first because setCurrentIndex() checks against it. A document announced with 0
    // pages still has index -1 here, which qMax() turns into 0.
    q->setCount(pages);
    q->setCurrentIndex(qMax(0, currentIndex));
}

HxOnlineDocsInfo::HxOnlineDocsInfo(const QString &path, const QString &link, const QString &name, int number,
                                   QObject *parent)
    : QObject(parent)
    , d_ptr(new HxOnlineDocsInfoPrivate(this))
{
    Q_D(HxOnlineDocsInfo);
    d->link = QString(link).replace(QLatin1Char('+'), QLatin1String("%2B"));
    // Needs the link in place, since naming a presentation builds its address at once. The count
    // follows before loadPages(), which compares the folder with it.
    d->setFileName(name);
    setCount(number);
    if (!path.isEmpty()) {
        d->localPath = path;
        const int pages = d->loadPages();
        if (pages == 0)
            d->startRetry();
        setCount(pages != 0 ? pages : number);
    }
    setCurrentIndex(0);
}

HxOnlineDocsInfo::~HxOnlineDocsInfo()
{
    d_func()->pageInfos.clear();
}

int HxOnlineDocsInfo::count() const
{
    return d_func()->count;
}

void HxOnlineDocsInfo::setCount(int count)
{
    Q_D(HxOnlineDocsInfo);
    if (d->count == count)
        return;
    d->count = count;
    Q_EMIT countChanged();
}

int HxOnlineDocsInfo::currentIndex() const
{
    return d_func()->currentIndex;
}

// Asking for the current page again emits no page change but fills in a picture that was missing,
// which retry() relies on.
void HxOnlineDocsInfo::setCurrentIndex(int index)
{
    Q_D(HxOnlineDocsInfo);
    if (index < 0 || index >= d->count)
        return;
    if (index == d->currentIndex) {
        if (d->imageSource.isEmpty())
            d->showPage(index);
        return;
    }
    d->currentIndex = index;
    Q_EMIT currentIndexChanged();
    // The flag must be set before the index changes and serves for one move. Without it the
    // address stays as it is, so a page change reported by the conversion page does not reload
    // that page.
    if (d->needCacheUrl && d->fromThumbnail) {
        d->setCacheUrl(d->conversionAddress(index));
        setFromThumbnail(false);
    } else {
        d->showPage(index);
    }
}

int HxOnlineDocsInfo::animationIndex() const
{
    return d_func()->animationIndex;
}

// No range applies, so the index may go below 0. The signal carries the direction: 0 to 1 sends
// true, 1 to 0 sends false.
void HxOnlineDocsInfo::setAnimationIndex(int index)
{
    Q_D(HxOnlineDocsInfo);
    if (d->animationIndex == index)
        return;
    const bool forward = d->animationIndex < index;
    d->animationIndex = index;
    Q_EMIT animationIndexChanged(forward);
}

bool HxOnlineDocsInfo::needCacheUrl() const
{
    return d_func()->needCacheUrl;
}

bool HxOnlineDocsInfo::fromThumbnail() const
{
    return d_func()->fromThumbnail;
}

void HxOnlineDocsInfo::setFromThumbnail(bool value)
{
    Q_D(HxOnlineDocsInfo);
    if (d->fromThumbnail == value)
        return;
    d->fromThumbnail = value;
    Q_EMIT fromThumbnailChanged();
}

bool HxOnlineDocsInfo::isShowPreview() const
{
    return d_func()->isShowPreview;
}

void HxOnlineDocsInfo::setIsShowPreview(bool value)
{
    Q_D(HxOnlineDocsInfo);
    if (d->isShowPreview == value)
        return;
    d->isShowPreview = value;
    Q_EMIT isShowPreviewChanged();
}

QString HxOnlineDocsInfo::fileName() const
{
    return d_func()->fileName;
}

QString HxOnlineDocsInfo::cacheUrl() const
{
    return d_func()->cacheUrl;
}

QString HxOnlineDocsInfo::imageSource() const
{
    return d_func()->imageSource;
}

QString HxOnlineDocsInfo::localPath() const
{
    return d_func()->localPath;
}

// Only stores the path; getImageList() reads the folder.
void HxOnlineDocsInfo::setLocalPath(const QString &path)
{
    d_func()->localPath = path;
}

QString HxOnlineDocsInfo::link() const
{
    return d_func()->link;
}

QAbstractListModel *HxOnlineDocsInfo::pageInfos() const
{
    return const_cast<HxListModel<HxOnlinePageInfo> *>(&d_func()->pageInfos);
}

bool HxOnlineDocsInfo::active() const
{
    return d_func()->active;
}

void HxOnlineDocsInfo::setActive(bool active)
{
    Q_D(HxOnlineDocsInfo);
    if (d->active == active)
        return;
    d->active = active;
    // Page moves without the thumbnail flag leave the address behind: at page 1 it may still say
    // sn=0, and this brings it to sn=1. It precedes activeChanged() so that listeners find the new
    // address.
    if (active && d->needCacheUrl)
        d->setCacheUrl(d->conversionAddress(d->currentIndex));
    Q_EMIT activeChanged();
}

// Unlike retry(), leaves count, current page and imageSource alone.
int HxOnlineDocsInfo::getImageList()
{
    return d_func()->loadPages();
}

// A presentation steps its animation, not its page. For pictures, a step before the first page is
// dropped by the range check in setCurrentIndex().
void HxOnlineDocsInfo::previousPage()
{
    Q_D(HxOnlineDocsInfo);
    if (d->needCacheUrl)
        setAnimationIndex(d->animationIndex - 1);
    else
        setCurrentIndex(d->currentIndex - 1);
}

void HxOnlineDocsInfo::nextPage()
{
    Q_D(HxOnlineDocsInfo);
    if (d->needCacheUrl)
        setAnimationIndex(d->animationIndex + 1);
    else
        setCurrentIndex(d->currentIndex + 1);
}
