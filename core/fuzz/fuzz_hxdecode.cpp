// Stored ciphertext, as a file or setting another program or a damaged disk
// may have left it, through every form of hxDecode; and the promise the stored
// format rests on: whatever hxEncode writes, hxDecode gives back.

#include <hxencoder.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    hxDecode(bytes);
    hxDecode(QString::fromLatin1(bytes)); // the Base64 text form
    if (bytes.size() >= 32)
        hxDecode(bytes.mid(32), bytes.left(16), bytes.mid(16, 16));

    if (hxDecode(hxEncode(bytes)) != bytes)
        std::abort();
    const QString text = QString::fromUtf8(bytes);
    if (hxDecode(hxEncode(text)) != text)
        std::abort();
    return 0;
}
