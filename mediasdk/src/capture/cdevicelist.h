#ifndef CDEVICELIST_H
#define CDEVICELIST_H

#include <string>
#include <vector>

// The capture-device list document:
//     <?xml version="1.0" encoding="utf-8"?>\n
//     <CaptureDevices>\r\n
//     <AudioCaptureSource name="..."/>\r\n      (one line per device)
//     </CaptureDevices>\r\n
// or "<CaptureDevices/>\r\n" after the declaration when there is none.
class CDeviceList
{
public:
    // element: "AudioCaptureSource" or "VideoCaptureSource". Names are kept as
    // given, except bytes that cannot stand in an XML document (invalid UTF-8,
    // control characters), which become U+FFFD.
    static std::string Document(const char *element, const std::vector<std::string> &names);

    // Copies the document with its terminating zero when it fits in size
    // bytes; otherwise writes an empty string (when size allows) and returns
    // false. Never writes past size bytes.
    static bool Write(const std::string &document, char *buffer, int size);

    static std::string XmlSafe(const std::string &name);
};

#endif // CDEVICELIST_H
