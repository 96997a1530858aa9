#pragma once

#include <QObject>
#include <QSize>

// Finds a chat picture on the local disk, or names it on object storage
// ("ChatPictures/<file name>") and downloads it to its local path, so the
// next time it is found locally. No state of its own.
class HxImageHandler : public QObject
{
    Q_OBJECT

public:
    explicit HxImageHandler(QObject *parent = nullptr);

    // The file URL of an existing local file, else an empty string.
    Q_INVOKABLE QString getLocalPicture(const QString &path) const;
    // The picture's address on object storage, over plain http as the
    // storage transfers go; empty for a path without a usable file name.
    Q_INVOKABLE QString getRemotePicture(const QString &path) const;
    // Downloads the picture to `path`, which must be absolute and end in a
    // file name; pictureDownloaded() tells how it went.
    Q_INVOKABLE void downLoadPicture(const QString &path);
    // The size to decode the local picture at: its own, or scaled down to
    // 4096x4096 at most; (-1, -1) when it is no picture or declares more
    // pixels than any photograph has (hxReadPicture's bound). Anyone in the
    // room can name a picture, and its header can claim any size.
    Q_INVOKABLE QSize pictureSize(const QString &path) const;

    // "ChatPictures/<file name of path>", or empty when the path has no
    // usable file name (none, "." or "..").
    static QString objectName(const QString &path);

Q_SIGNALS:
    void pictureDownloaded(const QString &path, bool ok);
};
