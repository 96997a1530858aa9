#include "hxjson.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QPair>
#include <QString>
#include <QVector>

#include <rapidjson/error/error.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using rapidjson::SizeType;

// QJsonDocument refuses deeper nesting.
constexpr int maxDepth = 1024;

// One open object or array. An object's members are gathered first and sorted
// once at its end: QJsonObject keeps its keys sorted, and inserting each key
// where it belongs would move the ones after it every time.
struct Container
{
    bool isObject = false;
    QVector<QPair<QString, QJsonValue>> members;
    QJsonArray array;
    QString key;
};

// Builds the Qt values from the parser's events. rapidjson keeps each repeated
// key as a member of its own; the object made at the end keeps the last one.
class Builder
{
public:
    QJsonDocument document;
    QJsonParseError::ParseError refusal = QJsonParseError::NoError;

    bool Null() { return add(QJsonValue(QJsonValue::Null)); }
    bool Bool(bool b) { return add(QJsonValue(b)); }
    // Numbers come as text (kParseNumbersAsStringsFlag), to be read as Qt
    // reads them.
    bool Int(int i) { return add(QJsonValue(i)); }
    bool Uint(unsigned i) { return add(QJsonValue(qint64(i))); }
    bool Int64(int64_t i) { return add(QJsonValue(qint64(i))); }
    bool Uint64(uint64_t i) { return add(QJsonValue(double(i))); }
    bool Double(double d) { return add(QJsonValue(d)); }
    bool RawNumber(const char *s, SizeType n, bool) { return number(s, n); }
    bool String(const char *s, SizeType n, bool) { return add(QJsonValue(QString::fromUtf8(s, int(n)))); }
    bool Key(const char *s, SizeType n, bool)
    {
        open.back().key = QString::fromUtf8(s, int(n));
        return true;
    }
    bool StartObject() { return start(true); }
    bool EndObject(SizeType) { return end(); }
    bool StartArray() { return start(false); }
    bool EndArray(SizeType) { return end(); }

private:
    std::vector<Container> open;

    bool start(bool isObject)
    {
        if (int(open.size()) >= maxDepth) {
            refusal = QJsonParseError::DeepNesting;
            return false;
        }
        open.emplace_back();
        open.back().isObject = isObject;
        return true;
    }

    bool end()
    {
        Container done = std::move(open.back());
        open.pop_back();
        QJsonValue value;
        if (done.isObject) {
            value = makeObject(done.members);
        } else {
            value = done.array;
        }
        if (!open.empty())
            return add(value);
        document = done.isObject ? QJsonDocument(value.toObject()) : QJsonDocument(value.toArray());
        return true;
    }

    static QJsonObject makeObject(QVector<QPair<QString, QJsonValue>> &members)
    {
        using Member = QPair<QString, QJsonValue>;
        std::stable_sort(members.begin(), members.end(),
                         [](const Member &a, const Member &b) { return a.first < b.first; });
        QJsonObject object;
        for (int i = 0; i < members.size(); ++i) {
            // Of a run of equal keys, the last one read.
            if (i + 1 < members.size() && members.at(i + 1).first == members.at(i).first)
                continue;
            object.insert(members.at(i).first, members.at(i).second);
        }
        return object;
    }

    bool add(const QJsonValue &value)
    {
        // A value outside any container is a document of a bare scalar,
        // which QJsonDocument does not hold.
        if (open.empty()) {
            refusal = QJsonParseError::IllegalValue;
            return false;
        }
        Container &into = open.back();
        if (into.isObject)
            into.members.append(qMakePair(std::move(into.key), value));
        else
            into.array.append(value);
        return true;
    }

    // Qt's reading: a text without fraction or exponent is an integer when it
    // fits 64 bits; anything else is a double that must convert (an
    // overflowing or underflowing number is refused), kept as an integer when
    // it is whole and fits.
    bool number(const char *s, SizeType n)
    {
        const QByteArray text = QByteArray::fromRawData(s, int(n));
        bool ok = false;
        if (!text.contains('.') && !text.contains('e') && !text.contains('E')) {
            const qint64 whole = text.toLongLong(&ok);
            if (ok)
                return add(QJsonValue(whole));
        }
        const double value = QByteArray(s, int(n)).toDouble(&ok);
        if (!ok) {
            refusal = QJsonParseError::IllegalNumber;
            return false;
        }
        if (value >= -9223372036854775808.0 && value < 9223372036854775808.0 && qint64(value) == value)
            return add(QJsonValue(qint64(value)));
        return add(QJsonValue(value));
    }
};

// Reads the text without building anything, to tell whether Qt's own
// parser, several times quicker than building the values here, may be given
// it: only well-formed text whose objects repeat no key (compared unescaped)
// and stay small enough to be checked key against key. Anything else, the
// faults among it, goes the long way, which says what is wrong and where.
class Checker
{
public:
    static constexpr size_t maxKeys = 64;

    bool Null() { return true; }
    bool Bool(bool) { return true; }
    bool Int(int) { return true; }
    bool Uint(unsigned) { return true; }
    bool Int64(int64_t) { return true; }
    bool Uint64(uint64_t) { return true; }
    bool Double(double) { return true; }
    bool RawNumber(const char *, SizeType, bool) { return true; }
    bool String(const char *, SizeType, bool) { return true; }
    bool Key(const char *s, SizeType n, bool)
    {
        const size_t first = starts.back();
        if (keys.size() - first >= maxKeys)
            return false;
        for (size_t i = first; i < keys.size(); ++i) {
            if (keys[i].size() == n && std::memcmp(keys[i].data(), s, n) == 0)
                return false;
        }
        keys.emplace_back(s, n);
        return true;
    }
    bool StartObject()
    {
        if (++depth > maxDepth)
            return false;
        starts.push_back(keys.size());
        return true;
    }
    bool EndObject(SizeType)
    {
        --depth;
        keys.resize(starts.back());
        starts.pop_back();
        return true;
    }
    bool StartArray() { return ++depth <= maxDepth; }
    bool EndArray(SizeType)
    {
        --depth;
        return true;
    }

private:
    int depth = 0;
    // The keys of all open objects, each object's from its start on.
    std::vector<std::string> keys;
    std::vector<size_t> starts;
};

QJsonParseError::ParseError qtError(rapidjson::ParseErrorCode code)
{
    switch (code) {
    case rapidjson::kParseErrorDocumentRootNotSingular:
        return QJsonParseError::GarbageAtEnd;
    case rapidjson::kParseErrorObjectMissName:
        return QJsonParseError::MissingObject;
    case rapidjson::kParseErrorObjectMissColon:
        return QJsonParseError::MissingNameSeparator;
    case rapidjson::kParseErrorObjectMissCommaOrCurlyBracket:
        return QJsonParseError::UnterminatedObject;
    case rapidjson::kParseErrorArrayMissCommaOrSquareBracket:
        return QJsonParseError::UnterminatedArray;
    case rapidjson::kParseErrorStringUnicodeEscapeInvalidHex:
    case rapidjson::kParseErrorStringUnicodeSurrogateInvalid:
    case rapidjson::kParseErrorStringEscapeInvalid:
        return QJsonParseError::IllegalEscapeSequence;
    case rapidjson::kParseErrorStringMissQuotationMark:
        return QJsonParseError::UnterminatedString;
    case rapidjson::kParseErrorStringInvalidEncoding:
        return QJsonParseError::IllegalUTF8String;
    case rapidjson::kParseErrorNumberTooBig:
    case rapidjson::kParseErrorNumberMissFraction:
    case rapidjson::kParseErrorNumberMissExponent:
        return QJsonParseError::IllegalNumber;
    default:
        return QJsonParseError::IllegalValue;
    }
}

} // namespace

QJsonDocument hxParseJson(const QByteArray &json, QJsonParseError *error)
{
    const auto fail = [error](QJsonParseError::ParseError code, int offset) {
        if (error) {
            error->error = code;
            error->offset = offset;
        }
        return QJsonDocument();
    };
    // rapidjson reads a NUL byte as the end of its input; in JSON text it can
    // only be a fault.
    const char *nul = static_cast<const char *>(std::memchr(json.constData(), 0, size_t(json.size())));
    if (nul)
        return fail(QJsonParseError::IllegalValue, int(nul - json.constData()));

    constexpr unsigned flags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag
                               | rapidjson::kParseNumbersAsStringsFlag;
    rapidjson::Reader reader;
    {
        rapidjson::MemoryStream stream(json.constData(), size_t(json.size()));
        Checker checker;
        if (!reader.Parse<flags>(stream, checker).IsError()) {
            QJsonParseError qtResult;
            const QJsonDocument document = QJsonDocument::fromJson(json, &qtResult);
            if (qtResult.error == QJsonParseError::NoError && !document.isNull()) {
                if (error) {
                    error->error = QJsonParseError::NoError;
                    error->offset = 0;
                }
                return document;
            }
        }
    }
    rapidjson::MemoryStream stream(json.constData(), size_t(json.size()));
    Builder builder;
    const rapidjson::ParseResult result = reader.Parse<flags>(stream, builder);
    if (result.IsError()) {
        const QJsonParseError::ParseError code = builder.refusal != QJsonParseError::NoError
                                                     ? builder.refusal
                                                     : qtError(result.Code());
        return fail(code, int(result.Offset()));
    }
    if (error) {
        error->error = QJsonParseError::NoError;
        error->offset = 0;
    }
    return builder.document;
}
