#pragma once

#include <QObject>
#include <QScopedPointer>
#include <QStringList>

class HxHtmlParserPrivate;

// Reads HTML two ways: clipboard HTML into an ordered list of "text" and
// "image" elements for pasting (parse), and the editor's own document HTML
// into the JSON message body the chat room sends (htmlToJson), remembering
// the local pictures that body refers to. Each call clears what it fills.
class HxHtmlParser : public QObject
{
    Q_OBJECT

public:
    explicit HxHtmlParser(QObject *parent = nullptr);
    ~HxHtmlParser() override;

    void parse(const QString &html);
    QString htmlToJson(const QString &html);

    QStringList types() const;
    QStringList values() const;
    QStringList imageList() const;

protected:
    HxHtmlParser(HxHtmlParserPrivate &dd, QObject *parent);
    QScopedPointer<HxHtmlParserPrivate> d_ptr;

private:
    Q_DECLARE_PRIVATE(HxHtmlParser)
};
