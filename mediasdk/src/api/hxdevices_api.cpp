// The capture-device lists as XML documents, from the capture stand-in.
#include "mediasdk.h"

#include "cdevicelist.h"
#include "hxcapturedevices.h"
#include "sdklog.h"

// 0 when at least one microphone was found; the document is written in every
// case that its buffer can hold.
int HX_GetAudioDev(char *buffer, int size)
{
    const std::vector<std::string> names = HxCaptureDevices::audioDeviceNames();
    if (!CDeviceList::Write(CDeviceList::Document("AudioCaptureSource", names), buffer, size)) {
        WriteLog(LOGLEVEL_ERRORR, "HX_GetAudioDev the document does not fit in %d bytes", size);
        return -1;
    }
    return names.empty() ? -1 : 0;
}

// The desktop comes first, then the cameras: 0 also without cameras.
int HX_GetVideoDev(char *buffer, int size)
{
    std::vector<std::string> names {"desktop"};
    for (const std::string &name : HxCaptureDevices::videoDeviceNames())
        names.push_back(name);
    if (!CDeviceList::Write(CDeviceList::Document("VideoCaptureSource", names), buffer, size)) {
        WriteLog(LOGLEVEL_ERRORR, "HX_GetVideoDev the document does not fit in %d bytes", size);
        return -1;
    }
    return 0;
}
