/*
 * Builds the list of ALSA capture devices from two text files under procRoot. cardNames() maps
 * card numbers to names, and list() puts these in front of the capture entries of the pcm file. A
 * file that cannot be opened reads as empty, so a missing pcm file gives an empty list, not an
 * error.
 */
#include "hxalsadevices.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace {

std::string trim(const std::string &text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// "/proc/asound/cards": " 0 [PCH            ]: HDA-Intel - HDA Intel PCH"
std::map<int, std::string> cardNames(const std::string &procRoot)
{
    std::map<int, std::string> names;
    std::ifstream cards(procRoot + "/asound/cards");
    std::string line;
    while (std::getline(cards, line)) {
        std::istringstream fields(line);
        int card = -1;
        // The second line of a card's entry starts with text, so no number can be read and it is
        // skipped.
        if (!(fields >> card))
            continue;
        const size_t dash = line.find(" - ");
        if (dash != std::string::npos)
            names[card] = trim(line.substr(dash + 3));
    }
    return names;
}

} // namespace

std::vector<HxAlsaDevice> HxAlsaDevices::list(const std::string &procRoot)
{
    std::vector<HxAlsaDevice> devices;
    const std::map<int, std::string> cards = cardNames(procRoot);
    // "/proc/asound/pcm": "00-00: ALC892 Analog : ALC892 Analog : playback 1 : capture 1"
    std::ifstream pcm(procRoot + "/asound/pcm");
    std::string line;
    while (std::getline(pcm, line)) {
        int card = -1;
        int device = -1;
        if (std::sscanf(line.c_str(), "%d-%d:", &card, &device) != 2)
            continue;
        if (line.find("capture ") == std::string::npos)
            continue;
        const size_t colon = line.find(':');
        const size_t next = line.find(" : ", colon + 1);
        // The text between the first colon and the next " : ". The sample line gives "ALC892
        // Analog", hence the name "HDA Intel PCH: ALC892 Analog" and the url "plughw:0,0". An
        // unknown card leaves the prefix out.
        const std::string id
            = trim(line.substr(colon + 1, next == std::string::npos ? std::string::npos : next - colon - 1));
        const auto cardName = cards.find(card);
        const std::string name = (cardName != cards.end() ? cardName->second + ": " : std::string()) + id;
        devices.push_back({name, "plughw:" + std::to_string(card) + "," + std::to_string(device)});
    }
    return devices;
}
