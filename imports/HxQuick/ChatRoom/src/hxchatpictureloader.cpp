/*
 * Swaps the thumbnail tags in a message body for tags that show a sized, framed or failure
 * picture. resolve() finds the thumbnails and sends each to loadPicture(), which uses the local
 * file or starts a download; onDownloaded() then shows the result, asks again after a pause, or
 * gives up through showFailed(). Results reach the body through m_replace as a pair of old tag and
 * new tag, and m_downloadRetries counts the failed tries per path.
 */
#include "hxchatpictureloader.h"

#include "hxchatglobal.h"
#include "hxchatkernel.h"
#include "hxossreply.h"
#include "hxossservice.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcChatPictures, "Hx.ChatRoom.Pictures")

namespace {

const int kMaxDownloads = 10;
const int kRetryPauseMs = 1000;

// Undoes toHtmlEscaped(). The ampersand goes last: "&amp;lt;" must become "&lt;", and replacing it
// first would turn that into "<".
QString unescaped(QString text)
{
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

// Accepts a path only if its cleaned folder is the pictures folder itself and the name ends in
// _small with a known extension. A body comes from other members, so this limits which files are
// read, written or downloaded.
bool isThumbnailInFolder(const QString &path)
{
    static const QRegularExpression name(QStringLiteral("^[^/\\\\\\x00-\\x1f]+_small\\.(png|jpg|jpeg)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QFileInfo info(path);
    return QDir::cleanPath(info.path()) == QDir::cleanPath(chatPicturesPath())
        && name.match(info.fileName()).hasMatch() && !info.fileName().startsWith(QLatin1Char('.'))
        && !info.fileName().contains(QLatin1String(".."));
}

// "<stem>_small.<ext>" with its last "_small" replaced.
QString withStem(const QString &thumbnail, const QString &ending)
{
    const QFileInfo info(thumbnail);
    QString base = info.completeBaseName();
    // Cuts by length without checking, so the name must already end in _small. With "_bak",
    // "a.b_small.png" becomes "a.b_bak.png".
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

QStringList HxChatPictureLoader::thumbnails(const QString &body)
{
    // Matches bare tags only. A tag with width and height, as sizedTag() writes or a face has, is
    // not found, so a picture already sized is not processed again.
    static const QRegularExpression tagPattern(QStringLiteral("<img src=\"([^\"]+)\" />"));
    QStringList paths;
    for (auto it = tagPattern.globalMatch(body); it.hasNext();) {
        const QUrl url(unescaped(it.next().captured(1)));
        const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
        // A picture used twice in the body is listed once, so it is loaded once.
        if (!path.isEmpty() && isThumbnailInFolder(path) && !paths.contains(path))
            paths << path;
    }
    return paths;
}

QString HxChatPictureLoader::tag(const QString &path)
{
    return QStringLiteral("<img src=\"%1\" />").arg(QUrl::fromLocalFile(path).toString().toHtmlEscaped());
}

QString HxChatPictureLoader::sizedTag(const QString &path, const QSize &size)
{
    return QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\" />")
        .arg(QUrl::fromLocalFile(path).toString().toHtmlEscaped())
        .arg(size.width())
        .arg(size.height());
}

QString HxChatPictureLoader::bakOf(const QString &thumbnail)
{
    return withStem(thumbnail, QStringLiteral("_bak"));
}

QString HxChatPictureLoader::failedOf(const QString &thumbnail)
{
    return withStem(thumbnail, QStringLiteral("_bak_failed"));
}

// Draws the thumbnail on a rounded grey card and saves it as the _bak file. Returns the framed
// size, or an invalid size when the file is no readable picture; callers rely on that to detect a
// bad file.
QSize HxChatPictureLoader::frame(const QString &thumbnail)
{
    const QImage picture(thumbnail);
    if (picture.isNull())
        return QSize();
    // Five pixels on each side: a 100x80 picture gives a 110x90 frame, and is drawn at (5, 5).
    QImage framed(picture.width() + 10, picture.height() + 10, QImage::Format_ARGB32);
    framed.fill(Qt::white);
    QPainter painter(&framed);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(QColor(QStringLiteral("#e6e6e6")));
    painter.setBrush(QColor(QStringLiteral("#e6e6e6")));
    painter.drawRoundedRect(QRectF(1, 1, picture.width() + 8, picture.height() + 8), 4, 4);
    painter.drawImage(5, 5, picture);
    // The painter has to let go of the image before it is saved.
    painter.end();
    if (!framed.save(bakOf(thumbnail)))
        qCDebug(lcChatPictures) << "framed copy not saved:" << bakOf(thumbnail);
    return framed.size();
}

void HxChatPictureLoader::resolve(const QString &body, const QString &authorID)
{
    m_downloadRetries.clear();
    HxChatKernel *kernel = HxChatKernel::instance();
    const bool own = kernel && !authorID.isEmpty() && authorID == kernel->userID();
    for (const QString &path : thumbnails(body)) {
        // In Plain mode one's own pictures keep the tag they have.
        if (own && m_mode == Plain)
            continue;
        // Own pictures were framed when sent, on this machine at least.
        if (own && isFile(bakOf(path))) {
            m_replace(tag(path), tag(bakOf(path)));
            continue;
        }
        m_downloadRetries.insert(path, 0);
        loadPicture(path);
    }
}

// Runs for the first try and for each retry, so a file that has appeared in the meantime is used
// without another download.
void HxChatPictureLoader::loadPicture(const QString &path)
{
    if (isFile(path)) {
        if (m_mode == Plain) {
            // An unreadable file gives the size (-1, -1), which expandedTo() raises to 0x0 so the
            // tag has no negative numbers.
            m_replace(tag(path), sizedTag(path, QImageReader(path).size().expandedTo(QSize(0, 0))));
            return;
        }
        // An existing framed copy is reused; the frame is drawn only when that copy is missing or
        // unreadable.
        QSize size = QImageReader(bakOf(path)).size();
        if (!size.isValid())
            size = frame(path);
        m_replace(tag(path), sizedTag(bakOf(path), size.isValid() ? size : QSize(0, 0)));
        return;
    }
    const QString objectName = kChatPicturesObjectFolder + QLatin1Char('/') + QFileInfo(path).fileName();
    HxOssReply *reply = HxOssService::instance()->downloadFile(objectName, path);
    // Without a reply there is no retry, and the tag stays as it was.
    if (!reply)
        return;
    connect(reply, &HxOssReply::downloadFinished, this,
            [this, path](int statusCode) { onDownloaded(path, statusCode); });
}

void HxChatPictureLoader::onDownloaded(const QString &path, int statusCode)
{
    if (statusCode == 200) {
        m_downloadRetries.remove(path);
        // A 200 does not prove that the file is a picture, so its size is read, or its frame
        // drawn, before it is shown.
        const QSize size = m_mode == Plain ? QImageReader(path).size() : frame(path);
        if (!size.isValid()) {
            qCDebug(lcChatPictures) << path << ": the download is no picture";
            showFailed(path);
            return;
        }
        m_replace(tag(path), sizedTag(m_mode == Plain ? path : bakOf(path), size));
        return;
    }
    // Only a 404 is tried again; any other status leaves the tag unchanged.
    if (statusCode != 404)
        return;
    const int count = m_downloadRetries.value(path) + 1;
    m_downloadRetries.insert(path, count);
    qCDebug(lcChatPictures).noquote() << path + QStringLiteral(":download failed") << statusCode << count;
    // The tenth 404 ends the attempts: the first request plus nine retries, a second apart.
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
    // The failure picture is copied from the resources once per thumbnail and reused later.
    if (!isFile(failed)
        && !QImage(QStringLiteral(":/HxQuick/ChatRoom/1.0/icons/chat/failed.png")).save(failed))
        qCDebug(lcChatPictures) << "failure picture not saved:" << failed;
    m_replace(tag(path), tag(failed));
}
