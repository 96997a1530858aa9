#include "hxcontrols.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcControls, "Hx.Controls")

HxControls::HxControls(QObject *parent)
    : QObject(parent)
{
}

bool HxControls::openUrl(const QUrl &url)
{
    if (!url.isValid() || url.isRelative()) {
        qCWarning(lcControls) << "openUrl refuses" << url.toString();
        return false;
    }
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        qCWarning(lcControls) << "openUrl: no xdg-open on PATH";
        return false;
    }
    // An absolute URL starts with its scheme, never with "-", so the opener
    // cannot take it for an option.
    const bool started = QProcess::startDetached(opener, {url.toString(QUrl::FullyEncoded)});
    if (!started)
        qCWarning(lcControls) << "openUrl: cannot start" << opener;
    return started;
}
