#pragma once

#include "hxtextdocument.h"

#include <QImage>
#include <QPointer>
#include <QQuickTextDocument>

class HxHtmlParser;
class HxXmlParser;
class QMimeData;
class QTextDocument;
class QTextCursor;

class HxTextDocumentPrivate
{
    Q_DECLARE_PUBLIC(HxTextDocument)

public:
    explicit HxTextDocumentPrivate(HxTextDocument *q);
    virtual ~HxTextDocumentPrivate() = default;

    QTextDocument *textDocument() const;
    QTextCursor insertCursor() const;
    void insertHtml(const QString &html);

    void deleteSelection();
    void pasteRichEdit(const QMimeData *mime);
    void pasteUrls(const QMimeData *mime);
    void pasteHtml(const QMimeData *mime);
    void pasteImage(const QImage &image);

    // The thumbnail of a picture: at most 230 x 125 from its top left.
    static QImage thumbnailOf(const QImage &image);
    // The thumbnail on a white ground in a light grey rounded frame.
    static QImage framedThumbnailOf(const QImage &thumbnail);
    static QImage mentionPicture(const QString &userName);

    HxTextDocument *const q_ptr;
    QPointer<QQuickTextDocument> document;
    int cursorPosition = -1;
    int selectionStart = 0;
    int selectionEnd = 0;
    bool hasFocus = false;
    HxHtmlParser *html();
    HxXmlParser *xml();

    HxHtmlParser *htmlParser = nullptr;
    HxXmlParser *xmlParser = nullptr;
};
