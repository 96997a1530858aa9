// Device names, as a driver or a user's renamed device reports them, into the
// capture-device list XML. Whatever the names hold, the document is
// well-formed XML (the SDK's own parser says so) and lists every device, and
// copying it out never writes past the caller's buffer.
//
// Input: the first byte picks the element and the buffer size; the rest is
// the names, separated by zero bytes.

#include "cdevicelist.h"
#include "cxmldocument.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> namesOf(const uint8_t *data, size_t size)
{
    std::vector<std::string> names;
    std::string name;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            names.push_back(name);
            name.clear();
        } else {
            name += char(data[i]);
        }
    }
    names.push_back(name);
    return names;
}

size_t countOf(const std::string &text, const std::string &what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const char *element = (data[0] & 1) ? "VideoCaptureSource" : "AudioCaptureSource";
    const std::vector<std::string> names = namesOf(data + 1, size - 1);
    const std::string document = CDeviceList::Document(element, names);

    CXmlDocument parsed;
    parsed.SetText(document);
    if (!parsed.IsWellFormed())
        std::abort();
    if (countOf(document, std::string("<") + element + " ") != names.size())
        std::abort();

    // Exactly the buffer the caller said it has: a byte past it is caught.
    const int bufferSize = int(data[0] >> 1) * 8;
    std::unique_ptr<char[]> buffer(new char[size_t(bufferSize) + (bufferSize == 0)]);
    const bool fits = CDeviceList::Write(document, buffer.get(), bufferSize);
    if (fits != (document.size() < size_t(bufferSize)))
        std::abort();
    return 0;
}
