// Rich-edit clipboard bytes into the EditElement reader: any bytes, the two
// lists of one length, "text" and "image" only.
#include "hxxmlparser.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    HxXmlParser parser;
    parser.parse(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    if (parser.types().size() != parser.values().size())
        std::abort();
    for (const QString &type : parser.types()) {
        if (type != QLatin1String("text") && type != QLatin1String("image"))
            std::abort();
    }
    return 0;
}
