/*
 * Turns the rich-edit clipboard XML into two parallel lists, where entry i of types() tells what
 * entry i of values() holds: a text, or a picture's file path. parse() refills both on every call,
 * so the getters reflect the latest data only. Entries keep the order of the elements in the XML.
 */
#include "hxxmlparser.h"
#include "hxxmlparser_p.h"

#include <QLoggingCategory>
#include <QXmlStreamReader>

Q_LOGGING_CATEGORY(lcXmlParser, "Hx.TextEditor.XmlParser")

HxXmlParser::HxXmlParser(QObject *parent)
    : HxXmlParser(*new HxXmlParserPrivate(this), parent)
{
}

HxXmlParser::HxXmlParser(HxXmlParserPrivate &dd, QObject *parent)
    : QObject(parent)
    , d_ptr(&dd)
{
}

HxXmlParser::~HxXmlParser() = default;

void HxXmlParser::parse(const QByteArray &data)
{
    Q_D(HxXmlParser);
    d->types.clear();
    d->values.clear();
    // The clipboard hands the data over with its terminating zero.
    QXmlStreamReader reader(data.left(data.size() - 1));
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement
            || reader.name() != QLatin1String("EditElement"))
            continue;
        // Kept as a local because type refers into it and is used while the reader moves on.
        const QXmlStreamAttributes attributes = reader.attributes();
        if (!attributes.hasAttribute(QLatin1String("type")))
            continue;
        const QStringRef type = attributes.value(QLatin1String("type"));
        if (type == QLatin1String("0")) {
            // Reads on to the end tag. A child element counts as an error, which drops this text
            // and stops the loop, while entries already read stay.
            const QString text = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            if (reader.hasError())
                break;
            // Both lists grow together, only after the text was read whole, so their indexes keep
            // matching.
            d->types << QStringLiteral("text");
            d->values << text;
        } else if (type == QLatin1String("1")) {
            d->types << QStringLiteral("image");
            d->values << attributes.value(QLatin1String("filepath")).toString();
        }
    }
    if (reader.hasError())
        qCDebug(lcXmlParser) << "rich-edit data read up to an error:" << reader.errorString();
}

QStringList HxXmlParser::types() const
{
    return d_func()->types;
}

QStringList HxXmlParser::values() const
{
    return d_func()->values;
}
