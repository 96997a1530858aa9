/*
 * Reads a QTextDocument block by block and fragment by fragment to build the JSON parts of a
 * message or the list of its pictures, and finds the picture next to a text position. These
 * readers need setDocument() first and give an empty result without it. A separate step, which
 * needs no document, writes the PNG copies of a picture. Throughout, an image whose path contains
 * "/emoji/" counts as a face and not as a picture.
 */
#include "hxtexteditorhelper.h"

#include "hxossservice.h"
#include "mvstandardpaths.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

Q_LOGGING_CATEGORY(lcTextEditor, "Hx.TextEditor")

namespace {

constexpr int thumbnailSide = 120;
// Marks a link as a mention; what follows the prefix in the href goes into the message after the
// name.
const QString atScheme = QStringLiteral("hxat:");

QString localPath(const QString &name)
{
    const QUrl url(name);
    return url.isLocalFile() ? url.toLocalFile() : name;
}

// Text that follows text is joined to the previous part, so a run split by formatting or line
// breaks stays one part. Other types always start a new one.
void appendPart(QJsonArray &parts, const QString &type, const QString &data)
{
    if (type == QLatin1String("text") && !parts.isEmpty()) {
        QJsonObject last = parts.last().toObject();
        if (last.value("type").toString() == type) {
            last["data"] = last.value("data").toString() + data;
            // last is a copy of the array's element, so the joined text must be stored back.
            parts[parts.size() - 1] = last;
            return;
        }
    }
    parts.append(QJsonObject {{"type", type}, {"data", data}});
}

// The image check comes first, then the mention check; whatever is neither goes out as text.
void appendFragment(QJsonArray &parts, const QTextFragment &fragment)
{
    const QTextCharFormat format = fragment.charFormat();
    if (format.isImageFormat()) {
        const QTextImageFormat image = format.toImageFormat();
        const QString path = localPath(image.name());
        const QString file = QFileInfo(path).fileName();
        if (path.contains(QLatin1String("/emoji/"))) {
            appendPart(parts, QStringLiteral("face"), file);
            return;
        }
        // Loaded only for its size. The name and size sent are those of the file the document
        // refers to, and a file that cannot be read gives 0,0.
        const QImage picture(path);
        const QString url = HxOssService::instance()->objectUrl(QStringLiteral("ChatPictures"), file);
        // Neighbouring characters with the same format share one fragment, so the same picture
        // three times in a row is one fragment of length 3 and must give three parts.
        for (int i = 0; i < fragment.length(); ++i)
            appendPart(parts, QStringLiteral("image"),
                       QStringLiteral("%1,%2,%3").arg(url).arg(picture.width()).arg(picture.height()));
        return;
    }
    if (format.anchorHref().startsWith(atScheme)) {
        // Drops the leading mark and outer spaces: "@Ann " linked to "hxat:7" becomes "Ann,7".
        const QString name = fragment.text().trimmed().mid(1);
        appendPart(parts, QStringLiteral("@"),
                   name + QLatin1Char(',') + format.anchorHref().mid(atScheme.size()));
        return;
    }
    appendPart(parts, QStringLiteral("text"), fragment.text());
}

} // namespace

HxTextEditorHelper::HxTextEditorHelper(QObject *parent)
    : QObject(parent)
{
}

void HxTextEditorHelper::setDocument(QQuickTextDocument *document)
{
    if (m_document == document)
        return;
    m_document = document;
    Q_EMIT documentChanged();
}

QTextDocument *HxTextEditorHelper::textDocument() const
{
    return m_document ? m_document->textDocument() : nullptr;
}

QString HxTextEditorHelper::htmlToJson() const
{
    QJsonArray parts;
    QTextDocument *doc = textDocument();
    if (!doc)
        return QStringLiteral("[]");
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        // Fragments carry no paragraph break, so one is added before each block but the first:
        // blocks "a" and "b" give the single text "a\nb". An empty document gives "[]".
        if (block != doc->begin())
            appendPart(parts, QStringLiteral("text"), QStringLiteral("\n"));
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().isValid())
                appendFragment(parts, it.fragment());
        }
    }
    return QString::fromUtf8(QJsonDocument(parts).toJson(QJsonDocument::Compact));
}

QStringList HxTextEditorHelper::getImageList() const
{
    QStringList images;
    QTextDocument *doc = textDocument();
    if (!doc)
        return images;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QString path = localPath(format.toImageFormat().name());
            if (!path.contains(QLatin1String("/emoji/")))
                images.append(path);
        }
    }
    return images;
}

QString HxTextEditorHelper::imageAt(int position) const
{
    QTextDocument *doc = textDocument();
    if (!doc)
        return QString();
    // A position lies between two characters, and a point on the right half of a picture may map
    // to the position after it. With a picture at 4, position 5 finds it on the second try.
    for (int at : {position, position - 1}) {
        if (at < 0)
            continue;
        QTextCursor cursor(doc);
        cursor.setPosition(at);
        // charFormat() reports the character before the cursor, so the cursor steps over the one
        // being tested.
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        const QTextCharFormat format = cursor.charFormat();
        if (format.isImageFormat())
            return localPath(format.toImageFormat().name());
    }
    return QString();
}

QString HxTextEditorHelper::prepareImage(const QString &path) const
{
    const QString source = localPath(path);
    const QImage picture(source);
    if (picture.isNull()) {
        qCDebug(lcTextEditor) << "not a picture:" << source;
        return QString();
    }
    const QString folder = MvStandardPaths::dataPath(QStringLiteral("mivon"), QStringLiteral("pictures"));
    QDir().mkpath(folder);
    // The millisecond time keeps copies of equally named pictures from different moments apart;
    // the base name is cut to 32 characters to bound the file name's length.
    const QString stem = folder + QLatin1Char('/') + QString::number(QDateTime::currentMSecsSinceEpoch())
        + QLatin1Char('_') + QFileInfo(source).completeBaseName().left(32);
    const QString suffix = QStringLiteral(".png");
    // Only shrinks, keeping the proportions: 1200 x 600 becomes 120 x 60, while 100 x 80 stays as
    // it is.
    const QImage small = picture.width() > thumbnailSide || picture.height() > thumbnailSide
        ? picture.scaled(thumbnailSide, thumbnailSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        : picture;
    // save() picks the PNG format from the suffix, whatever the source format was. The first
    // failed save ends the chain and yields an empty path.
    if (!picture.save(stem + suffix) || !small.save(stem + QStringLiteral("_small") + suffix)
        || !small.save(stem + QStringLiteral("_bak") + suffix)) {
        qCDebug(lcTextEditor) << "picture copies not saved:" << stem;
        return QString();
    }
    return stem + QStringLiteral("_small") + suffix;
}
