// Any HTML into the message body writer: the result is always a JSON array of
// {"data", "type"} string pairs of the four kinds, and every listed picture
// lies in the pictures folder.
#include "hxhtmlparser.h"
#include "hxtexteditorglobal.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The storage address comes from the application's storage service.
    static QCoreApplication app(*argc, *argv);
    qputenv("HX_DATA_PATH", QDir::tempPath().toUtf8() + "/hxfuzz-texteditor");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QStringList kinds
        = {QStringLiteral("text"), QStringLiteral("image"), QStringLiteral("face"), QStringLiteral("@")};
    static const QString folder = picturesPath() + QLatin1Char('/');
    HxHtmlParser parser;
    const QString json
        = parser.htmlToJson(QString::fromUtf8(reinterpret_cast<const char *>(data), int(size)));
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        std::abort();
    for (const QJsonValue &value : document.array()) {
        const QJsonObject object = value.toObject();
        if (object.size() != 2 || !object.value(QLatin1String("data")).isString()
            || !kinds.contains(object.value(QLatin1String("type")).toString()))
            std::abort();
    }
    for (const QString &path : parser.imageList()) {
        if (!path.startsWith(folder) || path.mid(folder.size()).contains(QLatin1Char('/')))
            std::abort();
    }
    return 0;
}
