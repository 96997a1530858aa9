#include "hximagehandler.h"

#include <hxpicturereader.h>

#include "hxossreply.h"
#include "hxossservice.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcImageHandler, "Hx.ImageViewer.Handler")

namespace {

const QString kChatPicturesFolder = QStringLiteral("ChatPictures");

QString fileNameOf(const QString &path)
{
    // Both separators: the names come from peers on any system.
    const int slash = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = path.mid(slash + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}

} // namespace

HxImageHandler::HxImageHandler(QObject *parent)
    : QObject(parent)
{
}

QString HxImageHandler::objectName(const QString &path)
{
    const QString name = fileNameOf(path);
    return name.isEmpty() ? QString() : kChatPicturesFolder + QLatin1Char('/') + name;
}

QString HxImageHandler::getLocalPicture(const QString &path) const
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return QString();
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString();
}

QString HxImageHandler::getRemotePicture(const QString &path) const
{
    const QString name = fileNameOf(path);
    if (name.isEmpty())
        return QString();
    QUrl url(HxOssService::instance()->objectUrl(kChatPicturesFolder));
    // The file name is data, not address syntax: "#", "?" and "%" in it
    // are percent-encoded rather than read as parts of the URL.
    url.setPath(url.path() + QLatin1Char('/') + name, QUrl::DecodedMode);
    // The storage's transfers run over plain http here, and so does the
    // picture's address; only the scheme changes, never a name.
    if (url.scheme() == QLatin1String("https"))
        url.setScheme(QStringLiteral("http"));
    return url.toString(QUrl::FullyEncoded);
}

void HxImageHandler::downLoadPicture(const QString &path)
{
    const QString object = objectName(path);
    if (object.isEmpty() || !QFileInfo(path).isAbsolute()) {
        qCDebug(lcImageHandler) << Q_FUNC_INFO << "no absolute picture path:" << path;
        return;
    }
    HxOssReply *reply = HxOssService::instance()->downloadFile(object, path);
    if (!reply)
        return;
    const char *routine = Q_FUNC_INFO;
    connect(reply, &HxOssReply::downloadFinished, this, [this, routine, path](int statusCode) {
        if (statusCode != 200)
            qCDebug(lcImageHandler) << routine << "downLoad big image failed" << statusCode;
        Q_EMIT pictureDownloaded(path, statusCode == 200);
    });
}

QSize HxImageHandler::pictureSize(const QString &path) const
{
    const QSize declared = hxPictureFileSize(path);
    const QSize size = hxBoundedPictureSize(declared, QSize(4096, 4096));
    if (!size.isValid())
        qCDebug(lcImageHandler) << "picture not shown:" << path << "declares" << declared;
    return size.isValid() ? size : QSize(-1, -1);
}
