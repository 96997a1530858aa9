/*
 * Supplies the pictures folder and its public address, the shared markup strings, and a two-way
 * mapping between a mention's name and id and a single file name. mentionFileName() escapes both
 * halves before joining them with "_"; mentionData() splits at that "_" and unescapes them. The
 * two directions depend on the same escape rule, so a change to one needs the matching change in
 * the other.
 */
#include "hxtexteditorglobal.h"

#include "hxossservice.h"
#include "mvstandardpaths.h"

#include <QDir>
#include <QUrl>

const QString kPicturesFolder = QStringLiteral("pictures");

const QString kRichTextHead = QStringLiteral(
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
    "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">\n"
    "p, li { white-space: pre-wrap; }\n"
    "</style></head><body style=\" font-family:'Microsoft YaHei'; font-size:9pt; font-weight:400; "
    "font-style:normal;\">\n"
    "<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
    "-qt-block-indent:0; text-indent:0px;\">");

const QString kRichTextTail = QStringLiteral("</p></body></html>");

const QString kRichEditFormat
    = QStringLiteral("application/x-qt-windows-mime;value=\"WeChat_RichEdit_Format\"");

QString picturesPath()
{
    const QString path = MvStandardPaths::dataPath(QStringLiteral("mivon"), kPicturesFolder);
    QDir().mkpath(path);
    return path;
}

QString chatPicturesBaseUrl()
{
    return HxOssService::instance()->objectUrl(QStringLiteral("ChatPictures"));
}

namespace {

// Works on UTF-16 units; those it escapes are all below 0x80, so two hex digits are enough and
// other letters pass unchanged. "%" is escaped as well, which keeps a typed "%5F" apart from an
// escaped "_": "a_b" becomes "a%5Fb".
QString encodedPart(const QString &part)
{
    QString out;
    out.reserve(part.size());
    for (const QChar c : part) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7f || c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('.')
            || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            out += QLatin1Char('%') + QString::number(u, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString decodedPart(const QString &part)
{
    if (!part.contains(QLatin1Char('%')))
        return part;
    // fromPercentEncoding() works on bytes, so letters left unescaped make the round trip as
    // UTF-8.
    return QString::fromUtf8(QByteArray::fromPercentEncoding(part.toUtf8()));
}

} // namespace

QString mentionFileName(const QString &userName, const QString &userID)
{
    return encodedPart(userName) + QLatin1Char('_') + encodedPart(userID) + QStringLiteral(".png");
}

QString mentionData(const QString &baseName)
{
    // The split has to come before decoding, because a decoded name may hold "_" again: "a%5Fb_7"
    // gives "a_b,7".
    const QString name = baseName.section(QLatin1Char('_'), 0, 0);
    const QString id = baseName.section(QLatin1Char('_'), -1);
    return decodedPart(name) + QLatin1Char(',') + decodedPart(id);
}

QString localPathOfSource(const QString &source)
{
    // A drive path such as "C:/a.png" would parse as a URL with the scheme "c", so only "file:"
    // sources go through QUrl.
    if (source.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(source).toLocalFile();
    return source;
}
