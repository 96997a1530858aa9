/*
 * Turns a JSON content array into HTML in two passes: elementsOf() first reduces it to typed
 * elements, then fromJson() appends each one to the body in order through the helper for its type.
 * The kind of message decides the details, such as line breaks around pictures and whether
 * mentions are shown. Unknown types add nothing.
 */
#include "hxmessagecontent.h"

#include "hxchatglobal.h"

#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcMessageContent, "Hx.ChatRoom.Content")

namespace {

const QString lineBreak = QStringLiteral("<br />");

struct Element
{
    QString type;
    QString data;
};

// A value that is no object reads as an empty one and so drops out for lack of a type; data that
// is no string becomes empty.
QList<Element> elementsOf(const QJsonArray &content)
{
    QList<Element> elements;
    for (const QJsonValue &value : content) {
        const QJsonObject object = value.toObject();
        const QJsonValue type = object.value(QLatin1String("type"));
        if (type.isString())
            elements << Element {type.toString(), object.value(QLatin1String("data")).toString()};
    }
    return elements;
}

bool isFace(const QString &name)
{
    // Takes 0 to 47 without leading zeros, so face_48.png and face_07.png are both refused.
    static const QRegularExpression face(QStringLiteral("^face_(\\d|[1-3]\\d|4[0-7])\\.png$"));
    return face.match(name).hasMatch();
}

void appendFace(QString &body, const QString &name, HxMessageContent::Kind kind)
{
    if (!isFace(name)) {
        qCDebug(lcMessageContent) << "unknown face left out:" << name;
        return;
    }
    const bool spaced = kind == HxMessageContent::Student || kind == HxMessageContent::Announcement;
    body += QStringLiteral(
                "<img src=\"qrc:/HxQuick/ChatRoom/1.0/icons/emoji/%1\" width=\"18\" height=\"18\"%2/>")
                .arg(name, spaced ? QStringLiteral(" ") : QString());
}

QString pictureTag(const QString &path)
{
    return QStringLiteral("<img src=\"file:///%1\" />").arg(path.toHtmlEscaped());
}

void appendImage(HxMessageContent &result, const QString &data, int index, int count,
                 HxMessageContent::Kind kind)
{
    if (kind == HxMessageContent::Question) {
        // Only the part after the last slash is kept, so the sender's folder is dropped and the
        // path points into the local pictures folder.
        result.body += pictureTag(chatPicturesPath() + QLatin1Char('/') + data.section(QLatin1Char('/'), -1));
        return;
    }
    // Avoids a double break between two pictures in a row, as the first has already added one
    // after itself.
    if (index > 0 && !result.body.endsWith(lineBreak))
        result.body += lineBreak;
    const QStringList parts = data.split(QLatin1Char(','));
    // Expects three comma-separated parts and uses the first; otherwise no picture is added,
    // though the breaks still are.
    if (parts.size() == 3) {
        const QString path
            = chatPicturesPath() + QLatin1Char('/') + parts.first().section(QLatin1Char('/'), -1);
        result.body += pictureTag(path);
        if (kind != HxMessageContent::Answer)
            result.pictures << QString(path).remove(QStringLiteral("_small"));
    }
    // Index and count cover all elements, not just pictures: text, image, text puts a break on
    // both sides of the image, while a last image gets none after it.
    if (count > 1 && index != count - 1)
        result.body += lineBreak;
}

void appendMention(HxMessageContent &result, const QString &data, HxMessageContent::Kind kind)
{
    if (kind != HxMessageContent::Student && kind != HxMessageContent::Teacher)
        return;
    // "Ann,42" shows "@Ann " and, from a teacher, adds "42" to atUserIDs. A name containing a
    // comma gives three parts and is left out.
    const QStringList parts = data.split(QLatin1Char(','));
    if (parts.size() != 2)
        return;
    result.body += QLatin1Char('@') + parts.first().toHtmlEscaped() + QLatin1Char(' ');
    if (kind == HxMessageContent::Teacher)
        result.atUserIDs << parts.last();
}

} // namespace

HxMessageContent HxMessageContent::fromJson(const QJsonArray &content, Kind kind)
{
    HxMessageContent result;
    const QList<Element> elements = elementsOf(content);
    for (int i = 0; i < elements.size(); ++i) {
        const Element &element = elements.at(i);
        if (element.type == QLatin1String("text"))
            result.body += element.data.toHtmlEscaped();
        else if (element.type == QLatin1String("face"))
            appendFace(result.body, element.data, kind);
        else if (element.type == QLatin1String("image"))
            appendImage(result, element.data, i, elements.size(), kind);
        else if (element.type == QLatin1String("@"))
            appendMention(result, element.data, kind);
    }
    return result;
}
