/*
 * Edits and reads the text of a QML text area through its QTextDocument. Pictures, faces, mentions
 * and pasted content become small pieces of HTML that insertHtml puts at the cursor. Pasting picks
 * one clipboard format, splits it with a parser where needed and hands the pieces to the same
 * insert slots. Pictures are first stored in the pictures folder, where the endings of their file
 * names tell the original, thumbnail and framed copy apart. Cursor and selection are only what the
 * text area last reported through the setters, so it has to keep them up to date.
 */
#include "hxtextdocument.h"
#include "hxtextdocument_p.h"

#include "hxhtmlparser.h"
#include "hxtexteditorglobal.h"
#include "hxxmlparser.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>

Q_LOGGING_CATEGORY(lcTextDocument, "Hx.TextEditor.Document")

namespace {

const int thumbnailWidth = 230;
const int thumbnailHeight = 125;

// Compiled once and shared. The extension must end the name: "A.PNG" matches, "a.gif" and
// "a.png.txt" do not.
const QRegularExpression &picturePattern()
{
    static const QRegularExpression pattern(QStringLiteral(".*\\.(png|jpg|jpeg|bmp)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// The img source of a local file. The text area loads its pictures by URL,
// so "%", "#" and "?" of a file name must reach it encoded.
QString fileUrl(const QString &path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString().toHtmlEscaped();
}

bool sameContent(const QString &a, const QString &b)
{
    QFile fa(a);
    QFile fb(b);
    // Different sizes settle it without reading. A file that cannot be opened counts as different.
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    return fa.readAll() == fb.readAll();
}

// Where a picture's copy lies in the folder: under its own file name, unless
// another picture already holds that name; that one keeps it (texts not yet
// sent may show it) and this one takes the first free "<name>-<n>".
QString copyPathOf(const QString &source, const QString &folder)
{
    const QFileInfo info(source);
    QString copy = folder + QLatin1Char('/') + info.fileName();
    // A source that is missing or already lies in the folder needs no search for a free name.
    if (!info.exists() || info.absoluteFilePath() == QFileInfo(copy).absoluteFilePath())
        return copy;
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // If "a.png" holds another picture, "a-2.png" is tried next. The search also stops at a file
    // with the same content, so inserting one picture twice makes no second copy.
    for (int n = 2; QFileInfo::exists(copy) && !sameContent(source, copy); ++n)
        copy = folder + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('-') + QString::number(n)
            + suffix;
    return copy;
}

// Unlike copyPathOf, this compares no content: every name in use is skipped, and numbering starts
// at "-2".
QString freePath(const QString &folder, const QString &baseName, const QString &suffix)
{
    QString path = folder + QLatin1Char('/') + baseName + suffix;
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder + QLatin1Char('/') + baseName + QLatin1Char('-') + QString::number(n) + suffix;
    return path;
}

QString withFileName(const QString &path, const QString &fileName)
{
    return QFileInfo(path).path() + QLatin1Char('/') + fileName;
}

// "cat.png" gives "cat_small.png". A path that is already a thumbnail comes back unchanged, which
// slotInsertImage uses to avoid writing over it.
QString thumbnailPathOf(const QString &copy)
{
    const QFileInfo info(copy);
    if (info.fileName().contains(QLatin1String("_small.")))
        return copy;
    return withFileName(copy, info.completeBaseName() + QStringLiteral("_small.") + info.suffix());
}

// "cat_small.png" gives "cat_bak.png" in the same folder.
QString framedPathOf(const QString &thumbnail)
{
    return withFileName(
        thumbnail, QFileInfo(thumbnail).fileName().replace(QStringLiteral("_small"), QStringLiteral("_bak")));
}

} // namespace

HxTextDocumentPrivate::HxTextDocumentPrivate(HxTextDocument *q)
    : q_ptr(q)
{
}

// Null until a document is set; callers have to check.
QTextDocument *HxTextDocumentPrivate::textDocument() const
{
    return document ? document->textDocument() : nullptr;
}

QTextCursor HxTextDocumentPrivate::insertCursor() const
{
    QTextDocument *doc = textDocument();
    if (!doc)
        return QTextCursor();
    QTextCursor cursor(doc);
    // The count includes the closing paragraph mark, so an empty document has one character and
    // its last position is 0.
    const int last = doc->characterCount() - 1;
    // Before the text area reports its cursor, insertions go to the end.
    cursor.setPosition(cursorPosition < 0 ? last : qMin(cursorPosition, last));
    return cursor;
}

// Does not move cursorPosition: when several pieces are inserted in a row, the next one goes where
// the text area has reported its cursor by then.
void HxTextDocumentPrivate::insertHtml(const QString &html)
{
    QTextCursor cursor = insertCursor();
    if (cursor.isNull())
        return;
    cursor.insertFragment(QTextDocumentFragment::fromHtml(html));
}

void HxTextDocumentPrivate::deleteSelection()
{
    QTextDocument *doc = textDocument();
    if (!doc || selectionStart == selectionEnd)
        return;
    const int last = doc->characterCount() - 1;
    QTextCursor cursor(doc);
    // The reported ends may lie beyond the present text, and are held within it. The second call
    // keeps the anchor, which makes the selection, in whichever order the ends are.
    cursor.setPosition(qBound(0, selectionStart, last));
    cursor.setPosition(qBound(0, selectionEnd, last), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // The text area moves its cursor there too, but it tells us later.
    cursorPosition = cursor.position();
}

// Gives at most 230 x 125 pixels. Pictures larger both ways are scaled and then cropped, those
// larger one way only cropped, and smaller ones stay as they are.
QImage HxTextDocumentPrivate::thumbnailOf(const QImage &image)
{
    const int w = image.width();
    const int h = image.height();
    if (w > thumbnailWidth && h > thumbnailHeight) {
        // 230 / 125 is 1.84. A wider picture is fitted by height, any other by width, so the
        // scaled one always covers the whole thumbnail: 800 x 400 becomes 250 x 125 and loses 20
        // columns on the right, 400 x 400 becomes 230 x 230 and keeps its top 125 rows.
        const QImage scaled = double(w) / double(h) > 1.84
            ? image.scaledToHeight(thumbnailHeight, Qt::SmoothTransformation)
            : image.scaledToWidth(thumbnailWidth, Qt::SmoothTransformation);
        return scaled.copy(0, 0, thumbnailWidth, thumbnailHeight);
    }
    // Here only one side is too long, so 500 x 100 keeps its left 230 columns unscaled.
    if (w > thumbnailWidth)
        return image.copy(0, 0, thumbnailWidth, h);
    if (h > thumbnailHeight)
        return image.copy(0, 0, w, thumbnailHeight);
    return image;
}

QImage HxTextDocumentPrivate::framedThumbnailOf(const QImage &thumbnail)
{
    // Adds 5 pixels on each side: 230 x 125 becomes 240 x 135. The grey plate starts at 1 and is 8
    // larger than the thumbnail, which leaves a white rim of one pixel around it.
    QImage framed(thumbnail.size() + QSize(10, 10), QImage::Format_ARGB32);
    framed.fill(Qt::white);
    QPainter painter(&framed);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QColor grey(QStringLiteral("#e6e6e6"));
    painter.setPen(grey);
    painter.setBrush(grey);
    painter.drawRoundedRect(QRectF(QPointF(1, 1), QSizeF(thumbnail.size() + QSize(8, 8))), 4, 4);
    painter.drawImage(QPoint(5, 5), thumbnail);
    return framed;
}

QImage HxTextDocumentPrivate::mentionPicture(const QString &userName)
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(12);
    const QString text = QLatin1Char('@') + userName;
    const QRect bounds = QFontMetrics(font).boundingRect(text);
    // A picture without area could not be painted on, so a null image is returned, and saving that
    // fails.
    if (bounds.width() + 4 <= 0 || bounds.height() - 4 <= 0)
        return QImage();
    QImage picture(bounds.width() + 4, bounds.height() - 4, QImage::Format_ARGB32);
    // The pixels of a new image are undefined, and the text is to stand on a clear background.
    picture.fill(Qt::transparent);
    static const QRegularExpression descender(QStringLiteral("[pgqjy]"));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    painter.setPen(QColor(QStringLiteral("#0d152d")));
    // The second number is the baseline. Names with letters that reach below it are drawn 2 pixels
    // higher, to make room for the tails.
    painter.drawText(QPoint(0, userName.contains(descender) ? 10 : 12), text);
    return picture;
}

HxTextDocument::HxTextDocument(QObject *parent)
    : HxTextDocument(*new HxTextDocumentPrivate(this), parent)
{
}

// Takes ownership of dd; the public constructor passes a new private object through here.
HxTextDocument::HxTextDocument(HxTextDocumentPrivate &dd, QObject *parent)
    : QObject(parent)
    , d_ptr(&dd)
{
}

// Defined here, where the private class is complete and the scoped pointer can delete it.
HxTextDocument::~HxTextDocument() = default;

QQuickTextDocument *HxTextDocument::document() const
{
    return d_func()->document;
}

void HxTextDocument::setDocument(QQuickTextDocument *document)
{
    Q_D(HxTextDocument);
    // Setting the same document again sends no signal, so bindings are not run for nothing.
    if (d->document == document)
        return;
    d->document = document;
    Q_EMIT documentChanged();
}

// Writes a getter and a setter for one field. The signal name is built from the getter, so each
// getter needs a matching signal with "Changed" at its end. The signal is sent only on a real
// change.
#define HX_DOCUMENT_SETTING(type, getter, setter, member)                                                    \
    type HxTextDocument::getter() const                                                                      \
    {                                                                                                        \
        return d_func()->member;                                                                             \
    }                                                                                                        \
    void HxTextDocument::setter(type value)                                                                  \
    {                                                                                                        \
        Q_D(HxTextDocument);                                                                                 \
        if (d->member == value)                                                                              \
            return;                                                                                          \
        d->member = value;                                                                                   \
        Q_EMIT getter##Changed();                                                                            \
    }

HX_DOCUMENT_SETTING(int, cursorPosition, setCursorPosition, cursorPosition)
HX_DOCUMENT_SETTING(int, selectionStart, setSelectionStart, selectionStart)
HX_DOCUMENT_SETTING(int, selectionEnd, setSelectionEnd, selectionEnd)
HX_DOCUMENT_SETTING(bool, hasFocus, setHasFocus, hasFocus)

#undef HX_DOCUMENT_SETTING

QString HxTextDocument::htmlText() const
{
    QTextDocument *doc = d_func()->textDocument();
    if (!doc)
        return QString();
    // Reading also clears the modified flag, although the method is const: the document counts as
    // changed again only after the next edit. plainText does the same.
    doc->setModified(false);
    return doc->toHtml();
}

QString HxTextDocument::plainText() const
{
    QTextDocument *doc = d_func()->textDocument();
    if (!doc)
        return QString();
    doc->setModified(false);
    return doc->toPlainText();
}

void HxTextDocument::slotInsertImage(const QString &path)
{
    Q_D(HxTextDocument);
    const QString source = localPathOfSource(path);
    const QString copy = copyPathOf(source, picturesPath());
    // Copies only when the source exists outside the folder and copyPathOf found a free name. An
    // existing file at that path has the same content and is used as it is. A failed copy is only
    // logged here; the load below then finds no picture and ends the call.
    if (QFileInfo(source).absoluteFilePath() != QFileInfo(copy).absoluteFilePath()
        && QFileInfo::exists(source) && !QFileInfo::exists(copy) && !QFile::copy(source, copy))
        qCWarning(lcTextDocument) << "picture not copied:" << source << "to" << copy;
    QImage image(copy);
    // A second try that names the JPEG format outright.
    if (image.width() == 0 || image.height() == 0)
        image.load(copy, "jpg");
    if (image.isNull()) {
        qCWarning(lcTextDocument) << "no picture to insert:" << path;
        return;
    }
    const QImage thumbnail = HxTextDocumentPrivate::thumbnailOf(image);
    const QString thumbnailPath = thumbnailPathOf(copy);
    // Skipped when the inserted file is a thumbnail itself.
    if (thumbnailPath != copy && !thumbnail.save(thumbnailPath))
        qCWarning(lcTextDocument) << "thumbnail not saved:" << thumbnailPath;
    // The document shows the thumbnail. HxHtmlParser::htmlToJson later tells it by "_small" in its
    // name and reads the width and height from this tag.
    d->insertHtml(QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\" />")
                      .arg(fileUrl(thumbnailPath))
                      .arg(thumbnail.width())
                      .arg(thumbnail.height()));
    // The framed copy is only saved beside the thumbnail and not inserted, so a failure here
    // leaves the text as it is.
    const QString framedPath = framedPathOf(thumbnailPath);
    if (!HxTextDocumentPrivate::framedThumbnailOf(thumbnail).save(framedPath))
        qCWarning(lcTextDocument) << "framed thumbnail not saved:" << framedPath;
}

void HxTextDocument::slotInsertFace(const QString &path)
{
    // The path is used as the picture source just as given, only escaped, with no copy or
    // thumbnail. Its "face_" mark is what later makes it a face in the message.
    d_func()->insertHtml(
        QStringLiteral("<img src=\"%1\" width=\"18\" height=\"18\" />").arg(path.toHtmlEscaped()));
}

void HxTextDocument::slotInsertEnter()
{
    d_func()->insertHtml(QStringLiteral("<br />"));
}

void HxTextDocument::slotInsertAt(const QVariantMap &varMap)
{
    Q_D(HxTextDocument);
    const QString userName = varMap.value(QStringLiteral("userName")).toString();
    const QString userID = varMap.value(QStringLiteral("userID")).toString();
    const QString path = picturesPath() + QLatin1Char('/') + mentionFileName(userName, userID);
    // The picture is drawn once and found again by its file name on later mentions of the same
    // user.
    if (!QFileInfo::exists(path) && !HxTextDocumentPrivate::mentionPicture(userName).save(path, "PNG"))
        qCWarning(lcTextDocument) << "mention picture not saved:" << path;
    d->insertHtml(QStringLiteral("<img src=\"%1\" />").arg(fileUrl(path)));
}

bool HxTextDocument::slotIsImageInFirstLine()
{
    QTextDocument *doc = d_func()->textDocument();
    if (!doc)
        return false;
    // A new cursor stands at position 0, so the line selected is the first one of the document.
    QTextCursor cursor(doc);
    cursor.select(QTextCursor::LineUnderCursor);
    return cursor.selection().toHtml().contains(QLatin1String("<img"));
}

// Made when first needed: a board shows every message in an editor of its
// own, and a message that is only read never parses anything.
HxHtmlParser *HxTextDocumentPrivate::html()
{
    if (!htmlParser)
        htmlParser = new HxHtmlParser(q_ptr);
    return htmlParser;
}

HxXmlParser *HxTextDocumentPrivate::xml()
{
    if (!xmlParser)
        xmlParser = new HxXmlParser(q_ptr);
    return xmlParser;
}

void HxTextDocumentPrivate::pasteRichEdit(const QMimeData *mime)
{
    Q_Q(HxTextDocument);
    HxXmlParser *parser = xml();
    parser->parse(mime->data(kRichEditFormat));
    const QStringList types = parser->types();
    const QStringList values = parser->values();
    // Types and values have one length and are read by the same index, in the order of the
    // clipboard content.
    for (int i = 0; i < types.size(); ++i) {
        if (types.at(i) == QLatin1String("image"))
            q->slotInsertImage(values.at(i));
        else
            insertHtml(values.at(i));
    }
}

void HxTextDocumentPrivate::pasteUrls(const QMimeData *mime)
{
    Q_Q(HxTextDocument);
    for (const QUrl &url : mime->urls()) {
        if (!url.isLocalFile())
            insertHtml(mime->text());
        else if (picturePattern().match(url.toLocalFile()).hasMatch())
            q->slotInsertImage(url.toLocalFile());
    }
}

void HxTextDocumentPrivate::pasteHtml(const QMimeData *mime)
{
    Q_Q(HxTextDocument);
    HxHtmlParser *parser = html();
    parser->parse(mime->html());
    const QStringList types = parser->types();
    const QStringList values = parser->values();
    for (int i = 0; i < types.size(); ++i) {
        const QString &value = values.at(i);
        if (types.at(i) == QLatin1String("text"))
            insertHtml(value);
        else if (value.contains(QLatin1String("face_")))
            q->slotInsertFace(value);
        else if (picturePattern().match(value).hasMatch())
            q->slotInsertImage(value);
    }
}

void HxTextDocumentPrivate::pasteImage(const QImage &image)
{
    Q_Q(HxTextDocument);
    // Two pastes within one second keep both pictures.
    const QString path = freePath(
        picturesPath(),
        QStringLiteral("brisek") + QDateTime::currentDateTime().toString(QStringLiteral("_yyyyMMddHHmmss")),
        QStringLiteral(".png"));
    // slotInsertImage works on files, so the picture is saved first. It already lies in the
    // pictures folder then, and no second copy is made.
    if (!image.save(path, "PNG")) {
        qCWarning(lcTextDocument) << "pasted picture not saved:" << path;
        return;
    }
    q->slotInsertImage(path);
}

void HxTextDocument::slotPaste()
{
    Q_D(HxTextDocument);
    // As with typing, the paste replaces the selection. This happens before the clipboard is
    // looked at, so the selection goes even if nothing can be inserted.
    d->deleteSelection();
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    if (!mime)
        return;
    qCDebug(lcTextDocument) << "clipboard formats:" << mime->formats();
    // Programs often offer the same content in several formats, and only the first match is used.
    // Plain text comes last because it has lost the pictures.
    if (mime->hasFormat(kRichEditFormat))
        d->pasteRichEdit(mime);
    else if (mime->hasUrls())
        d->pasteUrls(mime);
    else if (mime->hasHtml())
        d->pasteHtml(mime);
    else if (mime->hasImage())
        d->pasteImage(qvariant_cast<QImage>(mime->imageData()));
    else if (mime->hasText())
        d->insertHtml(mime->text());
}

bool HxTextDocument::slotCanPaste()
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    // Only asks which formats are there; nothing is read or inserted.
    return mime && (mime->hasUrls() || mime->hasImage() || mime->hasText());
}

QString HxTextDocument::slotImageClicked(int x, int y)
{
    QTextDocument *doc = d_func()->textDocument();
    if (!doc)
        return QString();
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    const QPointF point(x, y);
    // The exact hit test gives -1 beside the content, so a click on empty space is not taken for
    // the nearest picture.
    if (layout->hitTest(point, Qt::ExactHit) < 0)
        return QString();
    const QString name = layout->imageAt(point);
    const QTextFormat format = layout->formatAt(point);
    if (name.isEmpty() || !format.isCharFormat() || format.objectType() != QTextFormat::ImageObject)
        return QString();
    const QString path = localPathOfSource(name);
    QString fileName = QFileInfo(path).fileName();
    // Faces have no larger picture to open.
    if (fileName.contains(QLatin1String("face_")))
        return QString();
    // Leads from the shown thumbnail back to the stored original: "cat_small.png" gives "cat.png"
    // in the same folder.
    for (const char *mark : {"_failed", "_bak", "_small"})
        fileName.remove(QLatin1String(mark));
    return withFileName(path, fileName);
}

QStringList HxTextDocument::slotGetImageList()
{
    // The list is the one filled by the last slotHtmlToJson, so call that first; before it the
    // list is empty.
    return d_func()->html()->imageList();
}

QString HxTextDocument::slotHtmlToJson(const QString &html)
{
    return d_func()->html()->htmlToJson(html);
}

void HxTextDocument::slotLeftToRight()
{
    QTextDocument *doc = d_func()->textDocument();
    if (!doc)
        return;
    const QTextBlock last = doc->lastBlock();
    // The last block alone decides whether the whole document is looked at.
    if (!last.isValid() || last.textDirection() != Qt::RightToLeft)
        return;
    QString html = doc->toHtml();
    // Without marks there is nothing to drop, and a reset would move the
    // text area's cursor to the start.
    if (!html.contains(QLatin1String(" dir='rtl'")))
        return;
    // This must match the way toHtml writes the mark, with the leading space and single quotes.
    html.remove(QStringLiteral(" dir='rtl'"));
    // Replaces the whole content, which also empties the undo history.
    doc->setHtml(html);
}
