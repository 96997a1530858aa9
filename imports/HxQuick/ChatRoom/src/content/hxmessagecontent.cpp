/*
 * Turns a message's JSON array into one HTML body, together with the picture paths and mentioned
 * user ids gathered on the way. Elements with a string type are collected first, then handled in
 * order, each appending to the same result, so what is already in the body decides where line
 * breaks go. Text is escaped, and face and picture names are checked before they enter a tag or a
 * path. Picture tags come from the loader's own tag(), the exact form its thumbnails() searches
 * the body for.
 */
#include "hxmessagecontent.h"

#include "hxchatglobal.h"
#include "hxchatpictureloader.h"

#include <QJsonObject>
#include <QLoggingCategory>
#include <QUrl>
#include <QVector>

#include <algorithm>
#include <iterator>

Q_LOGGING_CATEGORY(lcMessageContent, "Hx.ChatRoom.Content")

namespace {

// Escaped text cannot contain this, so a body that ends with it ends in a break written here.
const QString lineBreak = QStringLiteral("<br />");

struct Element
{
    QString type;
    QString data;
};

// An entry that is no object reads as an empty one and is dropped for want of a type. Data that is
// no string becomes an empty string.
QVector<Element> elementsOf(const QJsonArray &content)
{
    QVector<Element> elements;
    elements.reserve(content.size());
    for (const QJsonValue &value : content) {
        const QJsonObject object = value.toObject();
        const QJsonValue type = object.value(QLatin1String("type"));
        if (type.isString())
            elements << Element {type.toString(), object.value(QLatin1String("data")).toString()};
    }
    return elements;
}

// "face_0.png" .. "face_47.png", without leading zeros: read by hand, as
// nearly every board message holds one.
bool isFace(const QString &name)
{
    if (!name.startsWith(QLatin1String("face_")) || !name.endsWith(QLatin1String(".png")))
        return false;
    // 5 is the length of "face_" and 9 adds ".png": "face_12.png" has 11 characters and leaves
    // "12", "face_.png" leaves nothing and is refused below.
    const QStringRef number = name.midRef(5, name.size() - 9);
    if (number.isEmpty() || number.size() > 2 || (number.size() == 2 && number.at(0) == QLatin1Char('0')))
        return false;
    int value = 0;
    for (const QChar c : number) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        value = value * 10 + (c.unicode() - '0');
    }
    return value <= 47;
}

void appendFace(QString &body, const QString &name, HxMessageContent::Kind kind)
{
    if (!isFace(name)) {
        qCDebug(lcMessageContent) << "unknown face left out:" << name;
        return;
    }
    const bool spaced = kind == HxMessageContent::Student || kind == HxMessageContent::Announcement;
    // The size attributes follow the source directly, so the loader's scan, which wants the tag
    // closed there, passes faces over.
    body += QStringLiteral(
                "<img src=\"qrc:/HxQuick/ChatRoom/1.0/icons/emoji/%1\" width=\"18\" height=\"18\"%2/>")
                .arg(name, spaced ? QStringLiteral(" ") : QString());
}

// The folder is absolute, so the tag carries the local-file URL form
// ("file:///home/..."), never "file:///" glued to the path: the form the
// loader resolves.
QString pictureTag(const QString &path)
{
    return HxChatPictureLoader::tag(path);
}

// Downloads and framed copies are later written under this name inside the
// picture folder: only a plain file name of a picture may pass (no
// separator, no control character, not hidden, no ".."), and on the boards
// only a thumbnail ("<stem>_small.<png|jpg|jpeg|bmp>"). Read by hand, as
// nearly every board message names a picture.
bool isPictureName(const QString &name, bool thumbnail)
{
    static const QLatin1String suffixes[]
        = {QLatin1String("png"), QLatin1String("jpg"), QLatin1String("jpeg"), QLatin1String("bmp")};
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QStringRef suffix = name.midRef(dot + 1);
    // Without a dot the suffix is the whole name, so a bare "png" would match; dot > 0 refuses it.
    bool plain = dot > 0 && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1String(".."))
        && std::any_of(std::begin(suffixes), std::end(suffixes), [&suffix](QLatin1String known) {
               return suffix.compare(known, Qt::CaseInsensitive) == 0;
           });
    // Only the stem is walked: the suffix already equals a known one.
    for (int i = 0; plain && i < dot; ++i) {
        const QChar c = name.at(i);
        plain = c.unicode() >= 0x20 && c != QLatin1Char('/') && c != QLatin1Char('\\');
    }
    if (plain && (!thumbnail || name.leftRef(dot).endsWith(QLatin1String("_small"))))
        return true;
    qCDebug(lcMessageContent) << "picture left out, its name is no picture file name:" << name;
    return false;
}

// What follows the last '/', the whole where there is none.
QString fileNameOf(const QString &address)
{
    return address.mid(address.lastIndexOf(QLatin1Char('/')) + 1);
}

// Index and count run over all kept elements, not just images. Text, image, text gives a break on
// both sides of the image; two images alone get one break between them, as the second finds the
// first's already there. A refused picture still leaves its breaks. Questions get no breaks.
void appendImage(HxMessageContent &result, const QString &data, int index, int count,
                 HxMessageContent::Kind kind)
{
    if (kind == HxMessageContent::Question) {
        const QString name = fileNameOf(data);
        if (isPictureName(name, false))
            result.body += pictureTag(chatPicturesPath() + QLatin1Char('/') + name);
        return;
    }
    if (index > 0 && !result.body.endsWith(lineBreak))
        result.body += lineBreak;
    QString url, width, height;
    const bool complete = splitPicture(data, &url, &width, &height);
    const QString name = fileNameOf(complete ? url : data);
    if (complete && isPictureName(name, true)) {
        // Only the last part of the address is used, so its directories have no say in where the
        // file lands.
        const QString path = chatPicturesPath() + QLatin1Char('/') + name;
        result.body += pictureTag(path);
        if (kind != HxMessageContent::Answer)
            result.pictures << QString(path).remove(QStringLiteral("_small"));
    }
    if (count > 1 && index != count - 1)
        result.body += lineBreak;
}

// Other kinds drop the mention entirely, name included. Ids are collected for Teacher only,
// repeated if the same user is mentioned twice.
void appendMention(HxMessageContent &result, const QString &data, HxMessageContent::Kind kind)
{
    if (kind != HxMessageContent::Student && kind != HxMessageContent::Teacher)
        return;
    QString name, id;
    if (!splitMention(data, &name, &id))
        return;
    result.body += QLatin1Char('@') + name.toHtmlEscaped() + QLatin1Char(' ');
    if (kind == HxMessageContent::Teacher)
        result.atUserIDs << id;
}

} // namespace

HxMessageContent HxMessageContent::fromJson(const QJsonArray &content, Kind kind)
{
    HxMessageContent result;
    // Elements of an unknown type add nothing to the body but still count in the positions
    // appendImage gets.
    const QVector<Element> elements = elementsOf(content);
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
