/*
 * Builds the XML list of capture devices and copies it into a caller's buffer of fixed size.
 * Document lets CXmlDocument do the formatting and attribute escaping, after XmlSafe has replaced
 * the bytes that escaping cannot make valid. Write either copies the whole document or leaves an
 * empty string, so a cut document is not handed out.
 */
#include "cdevicelist.h"

#include "cxmldocument.h"

#include <cstring>

namespace {

const char Replacement[] = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence at i, 0 when there is none.
size_t sequenceLength(const std::string &text, size_t i)
{
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    unsigned int code = 0;
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0) {
        length = 2;
        code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3;
        code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4;
        code = c & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // The smallest code for each length rejects overlong forms: C0 AF gives 0x2F, below the 0x80 a
    // two-byte sequence needs. Surrogates and the noncharacters FFFE and FFFF are not allowed in
    // XML.
    static const unsigned int smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE
        || code == 0xFFFF)
        return 0;
    return length;
}

} // namespace

std::string CDeviceList::XmlSafe(const std::string &name)
{
    std::string safe;
    safe.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const size_t length = sequenceLength(name, i);
        if (length == 0 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r')) {
            safe += Replacement;
            // An invalid byte is replaced alone and the scan resumes at the next one, so a valid
            // character behind it survives.
            i += length ? length : 1;
            continue;
        }
        safe.append(name, i, length);
        i += length;
    }
    return safe;
}

std::string CDeviceList::Document(const char *element, const std::vector<std::string> &names)
{
    CXmlDocument document;
    document.SetText("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    document.AddElement("CaptureDevices");
    // From here the first AddElement creates a child of the root; later ones follow it as
    // siblings.
    document.IntoElement();
    for (const std::string &name : names) {
        document.AddElement(element);
        document.SetAttribute("name", XmlSafe(name));
    }
    return document.GetText();
}

bool CDeviceList::Write(const std::string &document, char *buffer, int size)
{
    if (!buffer || size <= 0)
        return false;
    if (document.size() + 1 > size_t(size)) {
        buffer[0] = '\0';
        return false;
    }
    std::memcpy(buffer, document.c_str(), document.size() + 1);
    return true;
}
