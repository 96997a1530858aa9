// Bytes of a cache file from the disk, read the way the cache reads one: the
// first 40 as the header, the rest as the body. Nothing may be read or
// written outside the picture; a well-formed result must survive encoding.
#include "rkiccodec.h"

#include <QCoreApplication>

#include <cstdint>

namespace {

void discard(QtMsgType, const QMessageLogContext &, const QString &) { }

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(discard);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool initialised = (LLVMFuzzerInitialize(nullptr, nullptr), true);
    Q_UNUSED(initialised)
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const QImage image = rkicDataToImage(bytes.left(40), bytes.mid(40));
    if (image.isNull())
        return 0;
    const QPair<QByteArray, QByteArray> again = imageToRkicData(image);
    if (rkicDataToImage(again.first, again.second) != image)
        __builtin_trap();
    return 0;
}
