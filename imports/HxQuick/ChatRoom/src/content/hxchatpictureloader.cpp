#include "hxchatpictureloader.h"

#include "hxchatglobal.h"
#include "hxchatkernel.h"
#include "hxossreply.h"
#include "hxossservice.h"

#include <hxpicturereader.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImage>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcChatPictures, "Hx.ChatRoom.Pictures")

namespace {

const int kMaxDownloads = 10;
const int kRetryPauseMs = 1000;
// Pictures are shown in a list row: anything larger is scaled down to this
// while it is decoded (the editor's own thumbnails are 230x125), and one
// that declares more pixels than this is no thumbnail and is refused.
const QSize kShownBound(1024, 1024);
constexpr qint64 kMaxShownPixels = 2048 * 2048;

// The sizes of copies already looked at, with the file's time and length: a
// board names the same picture in message after message, and a copy changes
// only when it is made again. The time is the file system's own: a QDateTime
// of it would convert to local time, which reads the zone file, for every
// message. The loaders' thread only.
struct KnownCopy
{
    qint64 modifiedNs = 0;
    qint64 bytes = 0;
    QSize size;
};

QSize copySize(const QString &path)
{
    static QHash<QString, KnownCopy> known;
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return QSize();
    const qint64 modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    const auto it = known.constFind(path);
    if (it != known.constEnd() && it->modifiedNs == modified && it->bytes == qint64(info.st_size))
        return it->size;
    const QSize size = hxPictureFileSize(path);
    known.insert(path, KnownCopy {modified, qint64(info.st_size), size});
    return size;
}

// Written whole or not at all: two rows framing one picture at the same
// time, or a reader of the file, never see half of it.
bool saveWhole(const QImage &image, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, QFileInfo(path).suffix().toLatin1());
    return writer.write(image) && file.commit();
}

QString unescaped(QString text)
{
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

bool isThumbnailInFolder(const QString &path, const QString &folder)
{
    static const QRegularExpression name(QStringLiteral("^[^/\\\\\\x00-\\x1f]+_small\\.(png|jpg|jpeg|bmp)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QFileInfo info(path);
    return QDir::cleanPath(info.path()) == QDir::cleanPath(folder)
        && name.match(info.fileName()).hasMatch() && !info.fileName().startsWith(QLatin1Char('.'))
        && !info.fileName().contains(QLatin1String(".."));
}

// A board names the same few pictures in message after message: what each
// tag source names (the thumbnail's path, or nothing where it is none of
// the picture folder's thumbnails) and each path's tags are worked out
// once. Per thread, as the pool frames pictures too; dropped whole when the
// folder changes or they grow past any board's pictures.
struct PathTags
{
    QString url; // escaped for the body
    QString tag;
    QSize size; // of the last sized tag
    QString sizedTag;
};

struct TagCache
{
    static constexpr int Bound = 4096;
    QString folder;
    QHash<QString, QString> thumbnailOfSource;
    QHash<QString, PathTags> tagsOfPath;
    QHash<QString, QString> bakOfThumbnail;
};

TagCache &tagCache()
{
    thread_local TagCache cache;
    return cache;
}

PathTags &tagsOf(const QString &path)
{
    QHash<QString, PathTags> &tags = tagCache().tagsOfPath;
    auto it = tags.find(path);
    if (it != tags.end())
        return *it;
    if (tags.size() >= TagCache::Bound)
        tags.clear();
    const QString url = QUrl::fromLocalFile(path).toString().toHtmlEscaped();
    return *tags.insert(path, PathTags {url, QLatin1String("<img src=\"") + url + QLatin1String("\" />"), {}, {}});
}

QString thumbnailOfSource(const QString &source, const QString &folder)
{
    TagCache &cache = tagCache();
    if (cache.folder != folder || cache.thumbnailOfSource.size() >= TagCache::Bound) {
        cache.thumbnailOfSource.clear();
        cache.folder = folder;
    }
    const auto it = cache.thumbnailOfSource.constFind(source);
    if (it != cache.thumbnailOfSource.constEnd())
        return *it;
    const QUrl url(unescaped(source));
    const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    return *cache.thumbnailOfSource.insert(
        source, !path.isEmpty() && isThumbnailInFolder(path, folder) ? path : QString());
}

// "<stem>_small.<ext>" with its last "_small" replaced.
QString withStem(const QString &thumbnail, const QString &ending)
{
    const QFileInfo info(thumbnail);
    QString base = info.completeBaseName();
    base.chop(int(qstrlen("_small")));
    return info.path() + QLatin1Char('/') + base + ending + QLatin1Char('.') + info.suffix();
}

} // namespace

HxChatPictureLoader::HxChatPictureLoader(QObject *item, Mode mode, BodyReplacer replace)
    : QObject(item)
    , m_mode(mode)
    , m_replace(std::move(replace))
{
}

// The tags as tag() writes them, found by hand: the scan runs over every
// board message's body, most of which hold faces and text only, and the
// picture folder is asked for only where a tag is there.
QStringList HxChatPictureLoader::thumbnails(const QString &body)
{
    const QLatin1String open("<img src=\""), close("\" />");
    QStringList paths;
    QString folder;
    for (int at = body.indexOf(open); at >= 0; at = body.indexOf(open, at + 1)) {
        const int from = at + open.size();
        const int quote = body.indexOf(QLatin1Char('"'), from);
        if (quote < 0)
            break;
        if (quote == from || !body.midRef(quote, close.size()).startsWith(close))
            continue;
        if (folder.isNull())
            folder = chatPicturesPath();
        const QString path = thumbnailOfSource(body.mid(from, quote - from), folder);
        if (!path.isEmpty() && !paths.contains(path))
            paths << path;
        at = quote + close.size() - 1;
    }
    return paths;
}

QString HxChatPictureLoader::tag(const QString &path)
{
    return tagsOf(path).tag;
}

QString HxChatPictureLoader::sizedTag(const QString &path, const QSize &size)
{
    PathTags &tags = tagsOf(path);
    if (tags.sizedTag.isNull() || tags.size != size) {
        tags.size = size;
        tags.sizedTag = QLatin1String("<img src=\"") + tags.url + QLatin1String("\" width=\"")
            + QString::number(size.width()) + QLatin1String("\" height=\"") + QString::number(size.height())
            + QLatin1String("\" />");
    }
    return tags.sizedTag;
}

QString HxChatPictureLoader::bakOf(const QString &thumbnail)
{
    QHash<QString, QString> &baks = tagCache().bakOfThumbnail;
    const auto it = baks.constFind(thumbnail);
    if (it != baks.constEnd())
        return *it;
    if (baks.size() >= TagCache::Bound)
        baks.clear();
    return *baks.insert(thumbnail, withStem(thumbnail, QStringLiteral("_bak")));
}

QString HxChatPictureLoader::failedOf(const QString &thumbnail)
{
    return withStem(thumbnail, QStringLiteral("_bak_failed"));
}

QSize HxChatPictureLoader::frame(const QString &thumbnail)
{
    QString why;
    const QImage picture = hxReadPicture(thumbnail, kShownBound, kMaxShownPixels, &why);
    if (picture.isNull()) {
        qCDebug(lcChatPictures).noquote() << thumbnail << ":" << why;
        return QSize();
    }
    QImage framed(picture.width() + 10, picture.height() + 10, QImage::Format_ARGB32);
    framed.fill(Qt::white);
    QPainter painter(&framed);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(QColor(QStringLiteral("#e6e6e6")));
    painter.setBrush(QColor(QStringLiteral("#e6e6e6")));
    painter.drawRoundedRect(QRectF(1, 1, picture.width() + 8, picture.height() + 8), 4, 4);
    painter.drawImage(5, 5, picture);
    painter.end();
    if (!saveWhole(framed, bakOf(thumbnail)))
        qCDebug(lcChatPictures) << "framed copy not saved:" << bakOf(thumbnail);
    return framed.size();
}

QSize HxChatPictureLoader::scaledCopy(const QString &picture)
{
    QString why;
    const QImage scaled = hxReadPicture(picture, kShownBound, kMaxShownPixels, &why);
    if (scaled.isNull()) {
        qCDebug(lcChatPictures).noquote() << picture << ":" << why;
        return QSize();
    }
    if (!saveWhole(scaled, bakOf(picture))) {
        qCDebug(lcChatPictures) << "scaled copy not saved:" << bakOf(picture);
        return QSize();
    }
    return scaled.size();
}

// The decode, the frame and the write take their time on the pool; the
// body changes on the loader's thread, and not at all once its item is gone.
void HxChatPictureLoader::show(const QString &path)
{
    if (m_mode == Plain) {
        // Shown as downloaded while it is small enough to show; the text
        // view decodes what its tag names.
        const QSize declared = hxPictureFileSize(path);
        const QSize shown = hxBoundedPictureSize(declared, kShownBound, kMaxShownPixels);
        if (!shown.isValid()) {
            qCDebug(lcChatPictures) << path << ": no picture to show, declared" << declared;
            showFailed(path);
            return;
        }
        if (shown == declared) {
            m_replace(tag(path), sizedTag(path, shown));
            return;
        }
    }
    auto *watcher = new QFutureWatcher<QSize>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, path] {
        const QSize size = watcher->result();
        watcher->deleteLater();
        if (!size.isValid()) {
            showFailed(path);
            return;
        }
        m_replace(tag(path), sizedTag(bakOf(path), size));
    });
    const Mode mode = m_mode;
    watcher->setFuture(QtConcurrent::run([path, mode] { return mode == Plain ? scaledCopy(path) : frame(path); }));
}

void HxChatPictureLoader::resolve(const QString &body, const QString &authorID)
{
    m_downloadRetries.clear();
    HxChatKernel *kernel = HxChatKernel::instance();
    const bool own = kernel && !authorID.isEmpty() && authorID == kernel->userID();
    for (const QString &path : thumbnails(body)) {
        if (own && m_mode == Plain)
            continue;
        // Own pictures were framed when sent, on this machine at least.
        if (own && isFile(bakOf(path))) {
            m_replace(tag(path), tag(bakOf(path)));
            continue;
        }
        loadPicture(path);
    }
}

void HxChatPictureLoader::loadPicture(const QString &path)
{
    // A copy made before (framed, or scaled down) is only looked at, and
    // the thumbnail it was made from is not asked for again: a board names
    // the same pictures in message after message.
    const QSize made = copySize(bakOf(path));
    if (made.isValid() && hxBoundedPictureSize(made, kShownBound + QSize(10, 10), kMaxShownPixels) == made) {
        m_replace(tag(path), sizedTag(bakOf(path), made));
        return;
    }
    if (isFile(path)) {
        show(path);
        return;
    }
    const QString objectName = kChatPicturesObjectFolder + QLatin1Char('/') + QFileInfo(path).fileName();
    HxOssReply *reply = HxOssService::instance()->downloadFile(objectName, path);
    if (!reply)
        return;
    connect(reply, &HxOssReply::downloadFinished, this,
            [this, path](int statusCode) { onDownloaded(path, statusCode); });
}

void HxChatPictureLoader::onDownloaded(const QString &path, int statusCode)
{
    if (statusCode == 200) {
        m_downloadRetries.remove(path);
        show(path);
        return;
    }
    if (statusCode != 404)
        return;
    const int count = m_downloadRetries.value(path) + 1;
    m_downloadRetries.insert(path, count);
    qCDebug(lcChatPictures).noquote() << path + QStringLiteral(":download failed") << statusCode << count;
    if (count >= kMaxDownloads) {
        m_downloadRetries.remove(path);
        showFailed(path);
        return;
    }
    // The loader is the timer's context: a removed item asks nothing more.
    QTimer::singleShot(kRetryPauseMs, this, [this, path] { loadPicture(path); });
}

void HxChatPictureLoader::showFailed(const QString &path)
{
    const QString failed = failedOf(path);
    if (!isFile(failed)
        && !QImage(QStringLiteral(":/HxQuick/ChatRoom/1.0/icons/chat/failed.png")).save(failed))
        qCDebug(lcChatPictures) << "failure picture not saved:" << failed;
    m_replace(tag(path), tag(failed));
}
