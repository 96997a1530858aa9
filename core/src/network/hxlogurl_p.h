#pragma once

#include <QString>
#include <QUrl>

// What a log may show of a request's address. Room passwords and tokens
// travel in queries, and a URL may carry user and password before its host,
// so both are cut; the log keeps scheme, host, port and path.
inline QString hxLogUrl(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

inline QString hxLogUrl(const QString &url)
{
    return hxLogUrl(QUrl(url, QUrl::TolerantMode));
}

// Qt's error texts quote the whole address of the request ("Error
// transferring http://...?password=... - server replied: ..."): the address
// is replaced by its log form.
inline QString hxLogError(const QString &errorText, const QUrl &url)
{
    QString text = errorText;
    for (const QUrl::ComponentFormattingOptions form : {QUrl::PrettyDecoded, QUrl::FullyEncoded}) {
        const QString full = url.toString(form);
        if (!full.isEmpty())
            text.replace(full, hxLogUrl(url));
    }
    return text;
}
