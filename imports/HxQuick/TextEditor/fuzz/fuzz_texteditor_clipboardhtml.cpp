// Clipboard HTML from any program into the paste parser: the two lists stay
// of one length and only "text" and "image" elements come out.
#include "hxhtmlparser.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    HxHtmlParser parser;
    parser.parse(QString::fromUtf8(reinterpret_cast<const char *>(data), int(size)));
    if (parser.types().size() != parser.values().size())
        std::abort();
    for (const QString &type : parser.types()) {
        if (type != QLatin1String("text") && type != QLatin1String("image"))
            std::abort();
    }
    return 0;
}
