#include "hxplayerreplyjson_p.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QVariant>

#include <rapidjson/reader.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using rapidjson::SizeType;

// QJsonDocument refuses deeper nesting.
constexpr int MaxDepth = 1024;

// Builds the document from the parser's events with the numbers read as Qt's
// reader reads them: a text without fraction or exponent is an integer when
// it fits 64 bits, anything else a double that must convert (Qt refuses a
// document with an overflowing or underflowing number) and is an integer
// again when it is whole and fits.
struct Builder
{
    rapidjson::Document &document;
    int depth = 0;

    bool Null() { return document.Null(); }
    bool Bool(bool b) { return document.Bool(b); }
    bool Int(int i) { return document.Int(i); }
    bool Uint(unsigned i) { return document.Uint(i); }
    bool Int64(int64_t i) { return document.Int64(i); }
    bool Uint64(uint64_t i) { return document.Uint64(i); }
    bool Double(double d) { return document.Double(d); }
    bool String(const char *s, SizeType n, bool copy) { return document.String(s, n, copy); }
    bool Key(const char *s, SizeType n, bool copy) { return document.Key(s, n, copy); }
    bool StartObject() { return ++depth <= MaxDepth && document.StartObject(); }
    bool EndObject(SizeType n)
    {
        --depth;
        return document.EndObject(n);
    }
    bool StartArray() { return ++depth <= MaxDepth && document.StartArray(); }
    bool EndArray(SizeType n)
    {
        --depth;
        return document.EndArray(n);
    }
    bool RawNumber(const char *s, SizeType n, bool)
    {
        bool whole = true;
        for (SizeType i = 0; i < n; ++i)
            whole = whole && s[i] != '.' && s[i] != 'e' && s[i] != 'E';
        if (whole) {
            qint64 value = 0;
            if (shortInteger(s, n, &value))
                return document.Int64(value);
            bool ok = false;
            value = QByteArray::fromRawData(s, int(n)).toLongLong(&ok);
            if (ok)
                return document.Int64(value);
        }
        bool ok = false;
        const double value = QByteArray(s, int(n)).toDouble(&ok);
        if (!ok)
            return false;
        // Qt keeps a whole double that fits 64 bits as an integer ("1e2" and
        // "3.0" read back as 100 and 3, not as doubles).
        if (value >= -9223372036854775808.0 && value < 9223372036854775808.0 && qint64(value) == value)
            return document.Int64(qint64(value));
        return document.Double(value);
    }

    // Up to 18 digits always fit: the common case without Qt's conversion.
    static bool shortInteger(const char *s, SizeType n, qint64 *value)
    {
        const bool negative = n > 0 && s[0] == '-';
        const SizeType first = negative ? 1 : 0;
        if (n - first == 0 || n - first > 18)
            return false;
        qint64 v = 0;
        for (SizeType i = first; i < n; ++i)
            v = v * 10 + (s[i] - '0');
        *value = negative ? -v : v;
        return true;
    }
};

bool onlySpaceFrom(const QByteArray &text, size_t at)
{
    for (size_t i = at; i < size_t(text.size()); ++i) {
        const char c = text.at(int(i));
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    return true;
}

// Read in place from a copy of the text (no string is copied again), with
// the numbers handed over as text.
constexpr unsigned Flags
    = rapidjson::kParseInsituFlag | rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseNumbersAsStringsFlag;

// Plain ASCII needs no check of its UTF-8, which the parser would otherwise
// do byte by byte: nearly every reply and export is ASCII.
bool isAscii(const char *s, size_t size)
{
    size_t i = 0;
    quint64 high = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, s + i, 8);
        high |= word;
    }
    for (; i < size; ++i)
        high |= uchar(s[i]);
    return (high & 0x8080808080808080ull) == 0;
}

template<unsigned ParseFlags>
bool parseInPlace(rapidjson::Document &document, QByteArray &buffer, const QByteArray &text)
{
    rapidjson::InsituStringStream stream(buffer.data());
    bool done = false;
    auto generator = [&](rapidjson::Document &target) {
        Builder builder {target};
        rapidjson::Reader reader;
        done = !reader.Parse<ParseFlags>(stream, builder).IsError() && onlySpaceFrom(text, stream.Tell());
        return done;
    };
    document.Populate(generator);
    return done;
}

// Text with lone UTF-16 surrogates (which QString keeps from "\uD800"-style
// escapes) is carried as their three-byte forms, which strict UTF-8 never
// holds, so that a value reads back as the QString Qt's reader makes.
QByteArray toLooseUtf8(const QString &string)
{
    const ushort *u = string.utf16();
    const int size = string.size();
    bool lone = false;
    for (int i = 0; i < size && !lone; ++i) {
        if (QChar::isHighSurrogate(u[i]) && i + 1 < size && QChar::isLowSurrogate(u[i + 1]))
            ++i;
        else
            lone = QChar::isSurrogate(u[i]);
    }
    if (!lone)
        return string.toUtf8();
    QByteArray out;
    out.reserve(size * 3);
    for (int i = 0; i < size; ++i) {
        uint c = u[i];
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(u[i + 1]))
            c = QChar::surrogateToUcs4(ushort(c), u[++i]);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool holdsSurrogate(const char *s, size_t n)
{
    const void *at = std::memchr(s, 0xED, n);
    while (at) {
        const size_t i = size_t(static_cast<const char *>(at) - s);
        if (i + 1 < n && uchar(s[i + 1]) >= 0xA0)
            return true;
        at = std::memchr(s + i + 1, 0xED, n - i - 1);
    }
    return false;
}

// The reverse of toLooseUtf8(); the bytes are well formed (the parser
// checked them, or toLooseUtf8() made them).
QString fromLooseUtf8(const char *s, size_t n)
{
    // Most member texts are ASCII, which Latin-1's widening reads faster.
    if (isAscii(s, n))
        return QString::fromLatin1(s, int(n));
    if (!holdsSurrogate(s, n))
        return QString::fromUtf8(s, int(n));
    QString out;
    out.reserve(int(n));
    for (size_t i = 0; i < n;) {
        const uchar b = uchar(s[i]);
        const int tail = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        uint c = tail == 0 ? b : tail == 1 ? (b & 0x1F) : tail == 2 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k <= tail && i + k < n; ++k)
            c = (c << 6) | (uchar(s[i + k]) & 0x3F);
        i += size_t(tail) + 1;
        if (c >= 0x10000) {
            out += QChar(QChar::highSurrogate(c));
            out += QChar(QChar::lowSurrogate(c));
        } else {
            out += QChar(ushort(c));
        }
    }
    return out;
}

void build(rapidjson::Value &out, const QJsonValue &in, rapidjson::Document::AllocatorType &allocator)
{
    switch (in.type()) {
    case QJsonValue::Bool:
        out.SetBool(in.toBool());
        return;
    case QJsonValue::Double: {
        const QVariant number = in.toVariant();
        if (number.userType() == QMetaType::LongLong)
            out.SetInt64(number.toLongLong());
        else
            out.SetDouble(in.toDouble());
        return;
    }
    case QJsonValue::String: {
        const QByteArray bytes = toLooseUtf8(in.toString());
        out.SetString(bytes.constData(), SizeType(bytes.size()), allocator);
        return;
    }
    case QJsonValue::Array: {
        const QJsonArray array = in.toArray();
        out.SetArray();
        out.Reserve(SizeType(array.size()), allocator);
        for (const QJsonValue &element : array) {
            rapidjson::Value value;
            build(value, element, allocator);
            out.PushBack(value, allocator);
        }
        return;
    }
    case QJsonValue::Object: {
        const QJsonObject object = in.toObject();
        out.SetObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QByteArray key = toLooseUtf8(it.key());
            rapidjson::Value name(key.constData(), SizeType(key.size()), allocator);
            rapidjson::Value value;
            build(value, it.value(), allocator);
            out.AddMember(name, value, allocator);
        }
        return;
    }
    default:
        out.SetNull();
    }
}

bool isInteger(const HxPlayerReply::JsonValue *value)
{
    return value && value->IsNumber() && !value->IsDouble();
}

} // namespace

namespace HxPlayerReply {

bool JsonDocument::parse(const QByteArray &text)
{
    m_document.SetNull();
    m_buffer = QByteArray(text.size() + 16, Qt::Uninitialized);
    std::memcpy(m_buffer.data(), text.constData(), size_t(text.size()));
    std::memset(m_buffer.data() + text.size(), 0, 16);
    const bool fast = isAscii(text.constData(), size_t(text.size()))
        ? parseInPlace<Flags>(m_document, m_buffer, text)
        : parseInPlace<Flags | rapidjson::kParseValidateEncodingFlag>(m_document, m_buffer, text);
    if (fast)
        return m_document.IsObject() || m_document.IsArray();
    // Anything the fast parser refused (control characters or NUL in
    // strings, lone surrogate escapes, "1.", a byte order mark, ...) is
    // Qt's to judge.
    m_document.SetNull();
    m_buffer.clear();
    const QJsonDocument document = QJsonDocument::fromJson(text);
    if (document.isNull())
        return false;
    assign(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
    return true;
}

void JsonDocument::assign(const QJsonValue &value)
{
    build(m_document, value, m_document.GetAllocator());
}

const JsonValue *member(const JsonValue *object, const char *key, size_t size)
{
    if (!object || !object->IsObject())
        return nullptr;
    // From the end, for the last of duplicate names; the length and the last
    // letter part most names without a call to memcmp.
    const char last = size ? key[size - 1] : 0;
    for (auto it = object->MemberEnd(); it != object->MemberBegin();) {
        --it;
        const SizeType length = it->name.GetStringLength();
        if (length != size)
            continue;
        const char *name = it->name.GetString();
        if (size == 0 || (name[size - 1] == last && std::memcmp(name, key, size - 1) == 0))
            return &it->value;
    }
    return nullptr;
}

bool sameAs(const JsonValue &value, const QJsonValue &expected)
{
    if (expected.isArray()) {
        const QJsonArray array = expected.toArray();
        if (!value.IsArray() || value.Size() != SizeType(array.size()))
            return false;
        for (int i = 0; i < array.size(); ++i) {
            if (!sameAs(value[SizeType(i)], array.at(i)))
                return false;
        }
        return true;
    }
    if (expected.isObject()) {
        const QJsonObject object = expected.toObject();
        if (!value.IsObject())
            return false;
        QSet<QString> names;
        for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it)
            names.insert(toString(&it->name));
        if (names.size() != object.size())
            return false;
        for (auto it = value.MemberEnd(); it != value.MemberBegin();) {
            --it;
            const QString name = toString(&it->name);
            if (!names.remove(name))
                continue; // an earlier duplicate: the last one counts
            if (!object.contains(name) || !sameAs(it->value, object.value(name)))
                return false;
        }
        return true;
    }
    if (expected.isNull())
        return value.IsNull();
    const QVariant ours = toScalarVariant(&value);
    return ours.userType() == expected.toVariant().userType() && ours == expected.toVariant()
        && (!expected.isString() || toString(&value) == expected.toString());
}

namespace {
// Member names are short: a loop beats a call to memcmp, and two words
// (overlapping) hold most names whole; names of one length often share a
// prefix ("lesson_name", "lesson_type").
inline bool sameText(const char *a, const char *b, unsigned size)
{
    if (size >= 8 && size <= 16) {
        quint64 x, y, u, v;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        std::memcpy(&u, a + size - 8, 8);
        std::memcpy(&v, b + size - 8, 8);
        return x == y && u == v;
    }
    for (unsigned i = 0; i < size; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}
} // namespace

void gather(const JsonValue *object, const Key *keys, int count, const JsonValue **found)
{
    std::fill(found, found + count, nullptr);
    if (!object || !object->IsObject())
        return;
    // Which keys have each length of name (the last slot: that length or
    // more), so that a member is held against those few only.
    constexpr unsigned Lengths = 32;
    quint64 byLength[Lengths] = {};
    const int masked = std::min(count, 64);
    for (int i = 0; i < masked; ++i)
        byLength[std::min(keys[i].size, Lengths - 1)] |= quint64(1) << i;
    // In document order, so that a later duplicate overwrites an earlier one.
    for (auto it = object->MemberBegin(); it != object->MemberEnd(); ++it) {
        const SizeType length = it->name.GetStringLength();
        const char *name = it->name.GetString();
        bool matched = false;
        for (quint64 mask = byLength[std::min(unsigned(length), Lengths - 1)]; mask && !matched;
             mask &= mask - 1) {
            const int i = __builtin_ctzll(mask);
            matched = keys[i].size == length && sameText(name, keys[i].name, length);
            if (matched)
                found[i] = &it->value;
        }
        for (int i = masked; i < count && !matched; ++i) {
            matched = keys[i].size == length && sameText(name, keys[i].name, length);
            if (matched)
                found[i] = &it->value;
        }
    }
}

bool isString(const JsonValue *value)
{
    return value && value->IsString();
}

bool isObject(const JsonValue *value)
{
    return value && value->IsObject();
}

bool isArray(const JsonValue *value)
{
    return value && value->IsArray();
}

QString toString(const JsonValue *value)
{
    if (!isString(value))
        return QString();
    return fromLooseUtf8(value->GetString(), value->GetStringLength());
}

bool RecentString::same(const char *bytes, int size) const
{
    return size == m_size && std::memcmp(bytes, m_bytes, size_t(size)) == 0;
}

void RecentString::keep(const char *bytes, int size, const QString &text)
{
    if (size > int(sizeof(m_bytes))) {
        m_size = -1;
        m_text = QString();
        return;
    }
    std::memcpy(m_bytes, bytes, size_t(size));
    m_size = size;
    m_text = text;
}

QString RecentString::of(const JsonValue *value)
{
    if (!isString(value))
        return QString();
    const char *bytes = value->GetString();
    const int size = int(value->GetStringLength());
    if (same(bytes, size))
        return m_text;
    const QString text = fromLooseUtf8(bytes, size_t(size));
    keep(bytes, size, text);
    return text;
}

QString RecentString::fromUtf8(const char *utf8, int size)
{
    if (same(utf8, size))
        return m_text;
    const QString text = QString::fromUtf8(utf8, size);
    keep(utf8, size, text);
    return text;
}

bool isPlainUtf8(const JsonValue *value)
{
    return isString(value) && !holdsSurrogate(value->GetString(), value->GetStringLength());
}

int toInt(const JsonValue *value)
{
    if (isInteger(value)) {
        const int64_t n = value->GetInt64();
        return n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max() ? int(n) : 0;
    }
    if (!value || !value->IsDouble())
        return 0;
    const double d = value->GetDouble();
    if (!(d >= double(std::numeric_limits<int>::min()) && d <= double(std::numeric_limits<int>::max())))
        return 0;
    return d == std::trunc(d) ? int(d) : 0;
}

double toDouble(const JsonValue *value)
{
    if (isInteger(value))
        return double(value->GetInt64());
    return value && value->IsDouble() ? value->GetDouble() : 0.0;
}

bool toBool(const JsonValue *value)
{
    return value && value->IsBool() && value->GetBool();
}

QVariant toScalarVariant(const JsonValue *value)
{
    if (!value)
        return QVariant();
    if (value->IsBool())
        return value->GetBool();
    if (isInteger(value))
        return qlonglong(value->GetInt64());
    if (value->IsDouble())
        return value->GetDouble();
    if (value->IsString())
        return toString(value);
    return QVariant();
}

} // namespace HxPlayerReply
