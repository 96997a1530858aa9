/*
 * Keeps the parser's two result lists out of its public header, behind a back pointer.
 */
#pragma once

#include "hxxmlparser.h"

class HxXmlParserPrivate
{
    Q_DECLARE_PUBLIC(HxXmlParser)

public:
    explicit HxXmlParserPrivate(HxXmlParser *q)
        : q_ptr(q)
    {
    }
    virtual ~HxXmlParserPrivate() = default;

    HxXmlParser *const q_ptr;
    QStringList types;
    QStringList values;
};
