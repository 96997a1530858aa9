#pragma once

#include <QByteArray>
#include <QObject>
#include <QScopedPointer>
#include <QStringList>

class HxXmlParserPrivate;

// Reads the rich-edit clipboard data of another desktop chat program: a list
// of "EditElement" elements, type "0" a text and type "1" a picture file,
// into "text" and "image" elements. Broken XML ends the list where it breaks.
class HxXmlParser : public QObject
{
    Q_OBJECT

public:
    explicit HxXmlParser(QObject *parent = nullptr);
    ~HxXmlParser() override;

    void parse(const QByteArray &data);

    QStringList types() const;
    QStringList values() const;

protected:
    HxXmlParser(HxXmlParserPrivate &dd, QObject *parent);
    QScopedPointer<HxXmlParserPrivate> d_ptr;

private:
    Q_DECLARE_PRIVATE(HxXmlParser)
};
