#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

// Every x86-64 has SSE2: rapidjson then skips spaces and scans strings 16
// bytes at a time (it may read up to 15 bytes past the text, which
// JsonDocument pads).
#if defined(__SSE2__) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/document.h>

// A fast reader for the two large inputs of the player (a chapter's lesson
// reply and an import's data.json) that answers exactly as the rest of the
// player's JSON handling does: a text is accepted when QJsonDocument would
// accept it, and the accessors below convert values the way QJsonValue's
// members do (a missing member reads as undefined, the last of duplicate
// members wins, a number that is not a whole int reads 0 as an int, and so
// on). Whatever the fast parser refuses is handed to QJsonDocument, whose
// verdict stands, so only malformed texts pay for two parses.
namespace HxPlayerReply {

using JsonValue = rapidjson::Value;

class JsonDocument
{
public:
    // False, leaving null(), when QJsonDocument would not read `text` as
    // an object or an array.
    bool parse(const QByteArray &text);
    // The same values as `value` (an object or array of QJsonDocument's).
    void assign(const QJsonValue &value);
    const JsonValue &root() const { return m_document; }

private:
    // The text the values' strings live in, padded.
    QByteArray m_buffer;
    rapidjson::Document m_document;
};

// Whether `value` holds what `expected` holds, read through the accessors
// below (the tests and fuzz targets hold the reader against QJsonDocument's
// reading of the same text with it).
bool sameAs(const JsonValue &value, const QJsonValue &expected);

// The member `key` of an object (the last one of that name); null for a
// missing member or when `object` is not an object.
const JsonValue *member(const JsonValue *object, const char *key, size_t size);
template<size_t N> const JsonValue *member(const JsonValue *object, const char (&key)[N])
{
    return member(object, key, N - 1);
}
// Many members of one object in one pass over it: found[i] becomes the last
// member named keys[i], or null.
struct Key
{
    const char *name;
    unsigned size;
};
template<size_t N> constexpr Key key(const char (&name)[N])
{
    return {name, unsigned(N - 1)};
}
void gather(const JsonValue *object, const Key *keys, int count, const JsonValue **found);
bool isString(const JsonValue *value);
bool isObject(const JsonValue *value);
bool isArray(const JsonValue *value);
// QJsonValue::toString(): a null QString for anything that is not a string.
QString toString(const JsonValue *value);
// Whether a string's bytes are the UTF-8 of the QString toString() makes
// (not so for lone surrogates from escapes).
bool isPlainUtf8(const JsonValue *value);
// QJsonValue::toInt(): 0 unless a number that is a whole int.
int toInt(const JsonValue *value);
// QJsonValue::toDouble(): 0 for anything that is not a number.
double toDouble(const JsonValue *value);
bool toBool(const JsonValue *value);
// QJsonValue::toVariant(): bool, qlonglong, double, QString, or a null
// QVariant for null, missing, arrays and objects (their contents unused).
QVariant toScalarVariant(const JsonValue *value);
// The elements of an array; none for anything else.
inline rapidjson::Value::ConstArray elements(const JsonValue *value)
{
    static const rapidjson::Value empty(rapidjson::kArrayType);
    return isArray(value) ? value->GetArray() : empty.GetArray();
}
template<size_t N> QString text(const JsonValue *object, const char (&key)[N])
{
    return toString(member(object, key));
}

// toString() of values that mostly repeat from one object of a reply to the
// next (a lesson's kind, course type, place): while the bytes are those of
// the value before, its QString is handed out again, so that the lessons
// share one copy instead of making and later freeing one each.
class RecentString
{
public:
    QString of(const JsonValue *value);
    // QString::fromUtf8() of text the caller built.
    QString fromUtf8(const char *utf8, int size);

private:
    bool same(const char *bytes, int size) const;
    void keep(const char *bytes, int size, const QString &text);

    // Longer texts are not kept.
    char m_bytes[64];
    int m_size = -1;
    QString m_text;
};

} // namespace HxPlayerReply
