#pragma once

#include <QObject>
#include <QScopedPointer>
#include <QStringList>
#include <QVariantMap>

class QQuickTextDocument;
class HxTextDocumentPrivate;

// Works on the QTextDocument of the chat input's text area: inserts faces,
// pictures, line breaks and "@" mentions at the area's cursor, pastes the
// clipboard by the formats it offers, answers which picture lies at a point
// and turns the text into the JSON message body.
//
// Pictures are copied into the pictures folder, each beside its thumbnail
// (<name>_small.<suffix>, at most 230 x 125) and the framed thumbnail
// (<name>_bak.<suffix>); the text shows the thumbnail.
class HxTextDocument : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(int cursorPosition READ cursorPosition WRITE setCursorPosition NOTIFY cursorPositionChanged)
    Q_PROPERTY(int selectionStart READ selectionStart WRITE setSelectionStart NOTIFY selectionStartChanged)
    Q_PROPERTY(int selectionEnd READ selectionEnd WRITE setSelectionEnd NOTIFY selectionEndChanged)
    Q_PROPERTY(bool hasFocus READ hasFocus WRITE setHasFocus NOTIFY hasFocusChanged)
    Q_PROPERTY(QString htmlText READ htmlText)
    Q_PROPERTY(QString plainText READ plainText)

public:
    explicit HxTextDocument(QObject *parent = nullptr);
    ~HxTextDocument() override;

    QQuickTextDocument *document() const;
    void setDocument(QQuickTextDocument *document);
    int cursorPosition() const;
    void setCursorPosition(int position);
    int selectionStart() const;
    void setSelectionStart(int position);
    int selectionEnd() const;
    void setSelectionEnd(int position);
    bool hasFocus() const;
    void setHasFocus(bool hasFocus);
    // Both clear the document's modified flag first.
    QString htmlText() const;
    QString plainText() const;

public Q_SLOTS:
    void slotInsertImage(const QString &path);
    void slotInsertFace(const QString &path);
    void slotInsertEnter();
    void slotInsertAt(const QVariantMap &varMap);
    bool slotIsImageInFirstLine();
    void slotPaste();
    bool slotCanPaste();
    QString slotImageClicked(int x, int y);
    QStringList slotGetImageList();
    QString slotHtmlToJson(const QString &html);
    void slotLeftToRight();

Q_SIGNALS:
    void documentChanged();
    void cursorPositionChanged();
    void selectionStartChanged();
    void selectionEndChanged();
    void hasFocusChanged();

protected:
    HxTextDocument(HxTextDocumentPrivate &dd, QObject *parent);
    QScopedPointer<HxTextDocumentPrivate> d_ptr;

private:
    Q_DECLARE_PRIVATE(HxTextDocument)
};
