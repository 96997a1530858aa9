#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QQuickTextDocument;
class QTextDocument;

// The document work behind the editor: what a message sends (its content as
// JSON), and the chat picture files an inserted picture needs.
class HxTextEditorHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)

public:
    explicit HxTextEditorHelper(QObject *parent = nullptr);

    QQuickTextDocument *document() const { return m_document; }
    void setDocument(QQuickTextDocument *document);

    Q_INVOKABLE QString htmlToJson() const;
    Q_INVOKABLE QStringList getImageList() const;
    // The local path of the picture at a text position, or "".
    Q_INVOKABLE QString imageAt(int position) const;
    // Copies the picture into the chat picture folder as its full-size
    // file, its "_small" thumbnail and its "_bak" display copy; returns the
    // thumbnail's local path, or "" when the file is no picture.
    Q_INVOKABLE QString prepareImage(const QString &path) const;

Q_SIGNALS:
    void documentChanged();

private:
    QTextDocument *textDocument() const;
    QQuickTextDocument *m_document = nullptr;
};
