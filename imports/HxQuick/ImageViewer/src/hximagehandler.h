#pragma once

#include <QObject>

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
    // file name; a failure is only logged.
    Q_INVOKABLE void downLoadPicture(const QString &path);

    // "ChatPictures/<file name of path>", or empty when the path has no
    // usable file name (none, "." or "..").
    static QString objectName(const QString &path);
};
