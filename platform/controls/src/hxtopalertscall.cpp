/*
 * Turns each call into one alertRequested signal carrying the severity, so a receiver needs a
 * single connection for all three kinds. Nothing is stored here, so an alert emitted with no
 * receiver connected is lost. The log omits the text.
 */
#include "hxtopalertscall.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTopAlerts, "Hx.TopAlertsCall")

HxTopAlertsCall::HxTopAlertsCall(QObject *parent)
    : QObject(parent)
{
}

void HxTopAlertsCall::success(const QString &categoryId, const QString &text, const QString &key)
{
    qCDebug(lcTopAlerts) << "success" << categoryId << key;
    emit alertRequested(categoryId, Success, text, key);
}

void HxTopAlertsCall::warning(const QString &categoryId, const QString &text, const QString &key)
{
    qCDebug(lcTopAlerts) << "warning" << categoryId << key;
    emit alertRequested(categoryId, Warning, text, key);
}

void HxTopAlertsCall::danger(const QString &categoryId, const QString &text, const QString &key)
{
    qCDebug(lcTopAlerts) << "danger" << categoryId << key;
    emit alertRequested(categoryId, Danger, text, key);
}
