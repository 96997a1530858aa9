#pragma once

#include "hxplayerreplyjson_p.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

// The player's own JSON reader must accept exactly what QJsonDocument
// accepts, and read the same values from it.
inline void checkReadsAsQt(const QByteArray &text)
{
    const QJsonDocument qt = QJsonDocument::fromJson(text);
    HxPlayerReply::JsonDocument ours;
    if (ours.parse(text) != !qt.isNull())
        std::abort();
    if (qt.isNull())
        return;
    if (!HxPlayerReply::sameAs(ours.root(), qt.isObject() ? QJsonValue(qt.object()) : QJsonValue(qt.array())))
        std::abort();
}
