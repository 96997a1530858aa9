/*
 * Finds camera nodes by walking the kernel's video4linux class folder and asking each matching
 * node under /dev what it can do. Nodes that cannot be opened or queried drop out silently. The
 * node number travels beside each device until the list is sorted, then is discarded.
 */
#include "hxv4l2devices.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

bool canCapture(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    v4l2_capability caps {};
    const bool queried = ::ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0;
    ::close(fd);
    if (!queried)
        return false;
    // For a driver that fills device_caps, capabilities covers the whole physical device, so only
    // device_caps tells a camera's picture node from its metadata node.
    const unsigned int own
        = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    return (own & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE)) != 0;
}

} // namespace

std::vector<HxV4l2Device> HxV4l2Devices::list()
{
    std::vector<std::pair<int, HxV4l2Device>> found;
    const std::string folder = "/sys/class/video4linux";
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return {};
    while (dirent *entry = ::readdir(dir)) {
        const std::string node = entry->d_name;
        // Requires at least one digit and nothing else after "video", which std::stoi below relies
        // on.
        if (node.rfind("video", 0) != 0 || node.size() == 5
            || node.find_first_not_of("0123456789", 5) != std::string::npos)
            continue;
        const std::string path = "/dev/" + node;
        if (!canCapture(path))
            continue;
        std::ifstream nameFile(folder + "/" + node + "/name");
        std::string name;
        std::getline(nameFile, name);
        if (name.empty())
            name = node;
        found.push_back({std::stoi(node.substr(5)), {name, path}});
    }
    ::closedir(dir);
    // Compares numbers, not text, so video2 comes before video10.
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<HxV4l2Device> devices;
    for (auto &item : found)
        devices.push_back(item.second);
    return devices;
}
