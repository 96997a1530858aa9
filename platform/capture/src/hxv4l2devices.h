#pragma once

#include <string>
#include <vector>

// The video4linux capture nodes and the names the kernel gives them.
struct HxV4l2Device
{
    std::string name;
    std::string path; // "/dev/videoN"
};

class HxV4l2Devices
{
public:
    // In the order of their node numbers; nodes that cannot capture video
    // (metadata nodes of the same camera, output devices) are left out.
    static std::vector<HxV4l2Device> list();
};
