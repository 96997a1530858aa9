/*
 * Turns a text setting into a list of pretend devices, and each device into an FFmpeg "lavfi"
 * filter graph that generates its sound or picture. Parsing fixes the kind, name, running time and
 * index; the input builders combine these with the caller's request. Both graphs end in a
 * real-time filter, as without it FFmpeg would deliver the data as fast as it is read.
 */
#include "hxvirtualdevices.h"

#include <cstdlib>
#include <sstream>

namespace {

std::string number(double value)
{
    // A locale with a decimal comma would write 0.5 as "0,5", and a comma separates filters in a
    // graph.
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

} // namespace

std::vector<HxVirtualDevice> HxVirtualDevices::parse(const std::string &value)
{
    std::vector<HxVirtualDevice> devices;
    if (value.empty() || value == "0")
        return devices;
    const std::string list = value == "1" ? "video=Virtual Camera;audio=Virtual Microphone" : value;
    int audioCount = 0;
    int videoCount = 0;
    size_t start = 0;
    // With <= an empty list or a trailing ';' gives one more empty entry, which is skipped below;
    // after the last entry start is size + 1 and the loop ends.
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos)
            end = list.size();
        std::string entry = list.substr(start, end - start);
        start = end + 1;

        HxVirtualDevice device;
        // Only the last bar splits off the time, so a name may contain bars itself if a time
        // follows. Text that is no number gives 0, which means no limit.
        const size_t bar = entry.rfind('|');
        if (bar != std::string::npos) {
            device.seconds = std::strtod(entry.c_str() + bar + 1, nullptr);
            entry.erase(bar);
        }
        if (entry.rfind("video=", 0) == 0) {
            device.video = true;
            device.name = entry.substr(6);
        } else if (entry.rfind("audio=", 0) == 0) {
            device.name = entry.substr(6);
        } else {
            continue;
        }
        // The desktop is never virtual.
        if (device.name.empty() || (device.video && device.name == "desktop"))
            continue;
        // Counted only after the checks above, so skipped entries leave no gaps, and each kind
        // counts from 0.
        device.index = device.video ? videoCount++ : audioCount++;
        devices.push_back(device);
    }
    return devices;
}

std::vector<HxVirtualDevice> HxVirtualDevices::fromEnvironment()
{
    const char *value = std::getenv(HxCaptureDevices::virtualDevicesVariable());
    return parse(value ? value : "");
}

HxCaptureInput HxVirtualDevices::audioInput(const HxVirtualDevice &device, const HxAudioRequest &request)
{
    // Blocks of the device's buffer length, in real time, as a microphone
    // would hand them over.
    const int samples = request.sampleRate * request.bufferMs / 1000;
    // At 44100 Hz, 30 ms make 1323 samples per block. A product below 1000 divides to 0, and 1024
    // is used instead. Index 0 sounds at 1000 Hz, index 1 at 1100 Hz.
    std::string graph = "sine=frequency=" + std::to_string(1000 + 100 * device.index)
        + ":sample_rate=" + std::to_string(request.sampleRate)
        + ":samples_per_frame=" + std::to_string(samples > 0 ? samples : 1024);
    if (device.seconds > 0)
        graph += ":duration=" + number(device.seconds);
    graph += ",aformat=sample_fmts=s16:channel_layouts="
        + std::string(request.channels == 1 ? "mono" : "stereo");
    graph += ",arealtime";
    return HxCaptureInput {"lavfi", graph, {}};
}

HxCaptureInput HxVirtualDevices::videoInput(const HxVirtualDevice &device, const HxVideoRequest &request)
{
    // A camera has modes of its own: the picture size is the camera's, not
    // the one asked for, and the caller scales.
    std::string graph = "testsrc2=size=" + std::to_string(HxVirtualDevices::CameraWidth) + "x"
        + std::to_string(HxVirtualDevices::CameraHeight) + ":rate=" + std::to_string(request.frameRate);
    if (device.seconds > 0)
        graph += ":duration=" + number(device.seconds);
    graph += ",realtime";
    return HxCaptureInput {"lavfi", graph, {}};
}
