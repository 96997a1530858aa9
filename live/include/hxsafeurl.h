#pragma once

#include <QString>
#include <QUrl>

// A stream URL as it may appear in a log (any process of the client): without the user info and the
// query, where servers carry the stream's key and credentials.
inline QString hxSafeUrl(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

inline QString hxSafeUrl(const QString &url)
{
    return hxSafeUrl(QUrl(url));
}
