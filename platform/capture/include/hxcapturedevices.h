#pragma once

#include <string>
#include <utility>
#include <vector>

// What the media SDK needs of the capture devices of this machine: the names
// of the microphones and cameras, and for a device string the FFmpeg input
// that opens the device.
//
// Device strings take the form the SDK's callers use: "audio=<name>" for a
// microphone, "video=<name>" for a camera and "video=desktop" for the screen.
// The names are what the system calls the devices:
//   microphones  the descriptions of the PulseAudio sources (monitors of
//                outputs left out), opened with the input "pulse"; without a
//                PulseAudio server the ALSA capture devices ("<card>: <pcm>"
//                from /proc/asound), opened with "alsa";
//   cameras      the names the kernel gives the video4linux capture nodes
//                (/sys/class/video4linux/videoN/name), opened with "v4l2";
//   desktop      the X display of $DISPLAY, grabbed with "x11grab".
//
// Virtual devices, for tests and for machines without devices: when the
// environment variable HX_CAPTURE_VIRTUAL is set (and is not "0"), the lists
// hold its devices instead of the machine's, each backed by an FFmpeg "lavfi"
// source paced at real time: a test picture of 640x480 for a camera (whatever
// size was asked for, as a camera with a mode of its own), a sine tone for a
// microphone. Its value is "1" for one camera "Virtual Camera" and one
// microphone "Virtual Microphone", or a list separated by ";" of device
// strings, each optionally followed by "|<seconds>", after which that device
// stops delivering as an unplugged one would:
//   HX_CAPTURE_VIRTUAL="video=Virtual Camera;audio=Mic & Co;audio=Short|0.5"
// "video=desktop" always means the X display, also with virtual devices.

// One FFmpeg input: av_find_input_format(format), avformat_open_input(url)
// with the options in this order.
struct HxCaptureInput
{
    std::string format;
    std::string url;
    std::vector<std::pair<std::string, std::string>> options;

    // The value of an option, empty when it is not set.
    std::string option(const std::string &key) const;
};

struct HxAudioRequest
{
    int sampleRate = 44100;
    int channels = 2;
    // How much the device gathers before it hands a block over.
    int bufferMs = 30;
};

struct HxVideoRequest
{
    // Top-left corner of the grabbed area (desktop only).
    int x = 0;
    int y = 0;
    int width = 1280;
    int height = 720;
    int frameRate = 15;
};

class HxCaptureDevices
{
public:
    // The environment variable that switches to virtual devices.
    static const char *virtualDevicesVariable();
    static bool virtualDevicesEnabled();

    // Names in the order the system lists them; a name may repeat when two
    // devices share it (the first one is opened).
    static std::vector<std::string> audioDeviceNames();
    // Cameras only: the SDK adds the desktop itself.
    static std::vector<std::string> videoDeviceNames();

    // false, with the reason in *error, when the string names no device of
    // this machine or is not a device string of that kind.
    static bool audioInput(const std::string &device, const HxAudioRequest &request, HxCaptureInput &input,
                           std::string *error = nullptr);
    static bool videoInput(const std::string &device, const HxVideoRequest &request, HxCaptureInput &input,
                           std::string *error = nullptr);
};
