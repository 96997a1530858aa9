#pragma once

#include "mivonlivecore_export.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>

// The reader of JSON that comes from outside: broker messages anyone in a room
// can publish, web API and resolver answers. It gives what
// QJsonDocument::fromJson gives for the same text (an object or an array,
// integers kept as integers, at most 1024 levels of nesting, strict UTF-8),
// but Qt 5.15's own parser leaks the data of every repeated key of an
// object, so a room could grow the process without bound with messages well
// inside any size limit. Text without a repeated key (and without objects of
// more than 64 keys) is checked first and then read by Qt's parser; the rest
// is read here, where a repeated key is read like any other and its last
// value is the one kept, as Qt keeps it (only an integer beyond 2^53, which
// QJsonValue holds as a double, reads as that double on this way).
//
// On failure the document is null and `error` (when given) holds the offset
// of the fault and the nearest QJsonParseError code.
MIVONLIVECORE_EXPORT QJsonDocument hxParseJson(const QByteArray &json, QJsonParseError *error = nullptr);
