#pragma once

// What the player's tests share: a web API on loopback named by the
// player's settings, a machine id of the test's own, and the store moved to
// the user under test.
#include "hxtesthttpserver.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace playertest {

inline QJsonObject bodyOf(const HxTestHttpRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

inline HxTestHttpResponse reply(const QJsonValue &data, int code = 0, const QString &msg = QString())
{
    QJsonObject object {{"code", code}, {"data", data}};
    if (!msg.isNull())
        object.insert("msg", msg);
    return HxTestHttpResponse::json(object);
}

// Points the player at `server` under "/api" and its records under "/rec";
// to be called before anything of the player runs (the settings are read
// once per process).
inline void configure(const HxTestHttpServer &server, const QString &machineIdFile)
{
    qputenv("HX_PLAYER_WEB_BASE_URL", server.url("/api").toString().toLatin1());
    qputenv("HX_PLAYER_RECORD_BASE_URL", server.url("/rec").toString().toLatin1());
    QFile file(machineIdFile);
    if (file.open(QIODevice::WriteOnly))
        file.write("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0\n");
    qputenv("HX_MACHINE_ID_FILE", QFile::encodeName(machineIdFile));
}

inline QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DataLocation);
}

inline QString accountIni()
{
    return dataFolder() + "/account.ini";
}

} // namespace playertest
