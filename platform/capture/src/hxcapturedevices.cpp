/*
 * Lists capture devices by name and turns a device string into the FFmpeg input that opens it.
 * Both ways use the same sources, virtual devices when the environment variable enables them and
 * the machine's otherwise, so a listed name can be passed back with its prefix. Nothing is cached:
 * each call reads the environment and lists the devices again, and a device may be gone between
 * two calls. On failure the input functions leave the caller's input untouched and give a reason
 * through fail().
 */
#include "hxcapturedevices.h"

#include "hxalsadevices.h"
#include "hxpulsesources.h"
#include "hxv4l2devices.h"
#include "hxvirtualdevices.h"

#include <cstdlib>
#include <cstring>

namespace {

const char AudioPrefix[] = "audio=";
const char VideoPrefix[] = "video=";
const char Desktop[] = "desktop";

// Callers may pass a null pointer when they do not want the reason.
void fail(std::string *error, const std::string &reason)
{
    if (error)
        *error = reason;
}

// The name after the prefix; false when the string is not of that kind.
bool deviceName(const std::string &device, const char *prefix, std::string &name)
{
    const size_t length = std::strlen(prefix);
    // A bare prefix such as "audio=" is refused too, so the name is not empty on success. A string
    // shorter than the prefix simply compares as different.
    if (device.compare(0, length, prefix) != 0 || device.size() == length)
        return false;
    name = device.substr(length);
    return true;
}

std::vector<HxVirtualDevice> virtualDevices(bool video)
{
    std::vector<HxVirtualDevice> devices;
    for (const HxVirtualDevice &device : HxVirtualDevices::fromEnvironment()) {
        if (device.video == video)
            devices.push_back(device);
    }
    return devices;
}

// The machine's microphones: PulseAudio's sources, or ALSA's devices where
// no PulseAudio server answers.
struct Microphone
{
    std::string name;
    // Built along with the name, so that audioInput() can hand it out as soon as the name matches.
    HxCaptureInput input;
};

// Lists the microphones with inputs ready for this request. The ALSA devices are a fallback for a
// failed PulseAudio query: a server that answers with no sources gives an empty list, not ALSA's.
std::vector<Microphone> microphones(const HxAudioRequest &request)
{
    std::vector<Microphone> found;
    std::vector<HxPulseSource> sources;
    if (HxPulseSources::list(sources)) {
        // The pulse input's fragment size is in bytes of 16-bit samples.
        const int fragment = request.sampleRate * request.channels * 2 * request.bufferMs / 1000;
        // The default request gives 44100 * 2 * 2 * 30 / 1000 = 5292 bytes. A result that is not
        // positive, as with a bufferMs of 0, is replaced by 4096.
        for (const HxPulseSource &source : sources)
            found.push_back({source.description,
                             {"pulse",
                              source.name,
                              {{"sample_rate", std::to_string(request.sampleRate)},
                               {"channels", std::to_string(request.channels)},
                               {"fragment_size", std::to_string(fragment > 0 ? fragment : 4096)}}}});
        return found;
    }
    for (const HxAlsaDevice &device : HxAlsaDevices::list())
        found.push_back({device.name,
                         {"alsa",
                          device.url,
                          {{"sample_rate", std::to_string(request.sampleRate)},
                           {"channels", std::to_string(request.channels)}}}});
    return found;
}

bool desktopInput(const HxVideoRequest &request, HxCaptureInput &input, std::string *error)
{
    const char *display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as not set.
    if (!display || !*display) {
        fail(error, "no X display to grab (DISPLAY is not set)");
        return false;
    }
    input = HxCaptureInput {
        "x11grab",
        display,
        {{"grab_x", std::to_string(request.x)},
         {"grab_y", std::to_string(request.y)},
         {"framerate", std::to_string(request.frameRate)},
         {"video_size", std::to_string(request.width) + "x" + std::to_string(request.height)},
         {"draw_mouse", "1"}}};
    return true;
}

} // namespace

std::string HxCaptureInput::option(const std::string &key) const
{
    // The first entry with the key wins. An option set to an empty value looks the same as a
    // missing one.
    for (const auto &entry : options) {
        if (entry.first == key)
            return entry.second;
    }
    return std::string();
}

const char *HxCaptureDevices::virtualDevicesVariable()
{
    return "HX_CAPTURE_VIRTUAL";
}

bool HxCaptureDevices::virtualDevicesEnabled()
{
    const char *value = std::getenv(virtualDevicesVariable());
    // Unset, empty and "0" mean off; other values mean on, even if they describe no device. The
    // machine's devices are then not used as a fallback.
    return value && *value && std::strcmp(value, "0") != 0;
}

std::vector<std::string> HxCaptureDevices::audioDeviceNames()
{
    std::vector<std::string> names;
    if (virtualDevicesEnabled()) {
        for (const HxVirtualDevice &device : virtualDevices(false))
            names.push_back(device.name);
        return names;
    }
    // The default request will do here, since the names do not depend on it.
    for (const Microphone &microphone : microphones(HxAudioRequest()))
        names.push_back(microphone.name);
    return names;
}

std::vector<std::string> HxCaptureDevices::videoDeviceNames()
{
    std::vector<std::string> names;
    if (virtualDevicesEnabled()) {
        for (const HxVirtualDevice &device : virtualDevices(true))
            names.push_back(device.name);
        return names;
    }
    for (const HxV4l2Device &camera : HxV4l2Devices::list())
        names.push_back(camera.name);
    return names;
}

bool HxCaptureDevices::audioInput(const std::string &device, const HxAudioRequest &request,
                                  HxCaptureInput &input, std::string *error)
{
    std::string name;
    if (!deviceName(device, AudioPrefix, name)) {
        fail(error, "not an audio device string: \"" + device + "\"");
        return false;
    }
    if (virtualDevicesEnabled()) {
        for (const HxVirtualDevice &candidate : virtualDevices(false)) {
            // The first match wins, so of two devices with the same name the later one cannot be
            // reached by name.
            if (candidate.name == name) {
                input = HxVirtualDevices::audioInput(candidate, request);
                return true;
            }
        }
    } else {
        // The caller's request is passed on because the sample rate, channels and fragment size
        // become options of the input.
        for (const Microphone &microphone : microphones(request)) {
            if (microphone.name == name) {
                input = microphone.input;
                return true;
            }
        }
    }
    fail(error, "no microphone named \"" + name + "\"");
    return false;
}

bool HxCaptureDevices::videoInput(const std::string &device, const HxVideoRequest &request,
                                  HxCaptureInput &input, std::string *error)
{
    std::string name;
    if (!deviceName(device, VideoPrefix, name)) {
        fail(error, "not a video device string: \"" + device + "\"");
        return false;
    }
    // Checked before the virtual devices, so the desktop stays the real X display when they are
    // enabled, and a camera called "desktop" cannot be selected.
    if (name == Desktop)
        return desktopInput(request, input, error);
    if (virtualDevicesEnabled()) {
        for (const HxVirtualDevice &candidate : virtualDevices(true)) {
            if (candidate.name == name) {
                input = HxVirtualDevices::videoInput(candidate, request);
                return true;
            }
        }
    } else {
        for (const HxV4l2Device &camera : HxV4l2Devices::list()) {
            if (camera.name == name) {
                // Size and rate are passed on as requested, without a check here against what the
                // camera can do.
                input = HxCaptureInput {
                    "v4l2",
                    camera.path,
                    {{"framerate", std::to_string(request.frameRate)},
                     {"video_size", std::to_string(request.width) + "x" + std::to_string(request.height)}}};
                return true;
            }
        }
    }
    fail(error, "no camera named \"" + name + "\"");
    return false;
}
