#pragma once

#include "hxcapturedevices.h"

#include <string>
#include <vector>

// The devices that HX_CAPTURE_VIRTUAL describes.
struct HxVirtualDevice
{
    bool video = false;
    std::string name;
    // <= 0: delivers for ever.
    double seconds = 0;
    // Position among the devices of its kind, so each tone sounds different.
    int index = 0;
};

class HxVirtualDevices
{
public:
    // The one mode of a virtual camera.
    static constexpr int CameraWidth = 640;
    static constexpr int CameraHeight = 480;

    // Parses a value of HX_CAPTURE_VIRTUAL; entries that are not device
    // strings are ignored.
    static std::vector<HxVirtualDevice> parse(const std::string &value);
    static std::vector<HxVirtualDevice> fromEnvironment();

    static HxCaptureInput audioInput(const HxVirtualDevice &device, const HxAudioRequest &request);
    static HxCaptureInput videoInput(const HxVirtualDevice &device, const HxVideoRequest &request);
};
