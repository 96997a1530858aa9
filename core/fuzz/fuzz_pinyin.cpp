// A name as a user types it or a peer sends it, as UTF-8 and as raw UTF-16
// (lone surrogates included), through the pinyin conversion; the number of
// forms stays within the bound whatever the name holds.

#include <hxhanzi2pinyin.h>

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void convert(HxHanzi2Pinyin &converter, const QString &name)
{
    const QString result = converter.convertHanzi2Pinyin(name);
    // The forms are joined by "/", and each holds the name's own "/" as well.
    const int forms = (result.count(QLatin1Char('/')) + 1) / (name.count(QLatin1Char('/')) + 1);
    if (forms > HxHanzi2Pinyin::MaxCombinations)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static HxHanzi2Pinyin converter;
    const char *bytes = reinterpret_cast<const char *>(data);
    convert(converter, QString::fromUtf8(bytes, int(size)));
    QString utf16(int(size / 2), Qt::Uninitialized);
    std::memcpy(utf16.data(), bytes, size_t(utf16.size()) * sizeof(QChar));
    convert(converter, utf16);
    return 0;
}
