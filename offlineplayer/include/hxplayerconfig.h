#pragma once

#include <QString>
#include <QUrl>

// The player's deployment settings, read from the environment once per
// process:
//   HX_PLAYER_WEB_BASE_URL     web API base (sign-in, catalogue, home page)
//   HX_PLAYER_RECORD_BASE_URL  learning-record service base
//   HX_PLAYER_DEVICE_ID        32 lower-case hex digits sent with the sign-in
//   HX_PLAYER_ACCOUNT_SITE_URL account site ("Register", "Forget?")
//   HX_PLAYER_WEB_SITE_URL     the player's web site (About, sign-up return)
//   HX_PLAYER_CA_FILE          PEM file of extra certificate authorities that
//                              https peers may be signed by
// A base URL must be http or https; anything else leaves it unset, and every
// address built on it is invalid, so nothing is sent.
namespace HxPlayerConfig {

QUrl webApiBase();
QUrl learnRecordBase();
QUrl accountSiteBase();
QUrl webSiteUrl();
// "<base>/<path>"; invalid while the base is unset.
QUrl webApiUrl(const QString &path);
QUrl learnRecordUrl(const QString &path);
QString deviceId();
// Adds the CA file's certificates to Qt's default TLS configuration (once).
void installCaCertificates();

} // namespace HxPlayerConfig
