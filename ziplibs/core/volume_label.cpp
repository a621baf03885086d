/*
 * Finds the label of the file system holding a device in two passes: the mount table gives the
 * mount source for the device's major:minor pair, then the label folder is scanned for a link that
 * resolves to that same path. Both sides go through realpath, so two routes to one device still
 * match. Any failure along the way yields an empty string.
 */
#include "volume_label.h"

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/sysmacros.h>

namespace tarn {

namespace {

// The mount source of the file system with this device number, from the mount table.
std::string mount_source(dev_t device, const std::string& mountinfo)
{
    std::ifstream in(mountinfo);
    std::string line;
    // The mount table gives the device as major:minor in its third field, e.g. 8:1 for major 8,
    // minor 1.
    std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, numbers;
        fields >> id >> parent >> numbers;
        if (numbers != wanted) continue;
        // Optional fields of varying count come before the " - " separator; after it come the file
        // system type and then the mount source.
        std::size_t dash = line.find(" - ");
        if (dash == std::string::npos) return {};
        std::istringstream rest(line.substr(dash + 3));
        std::string type, source;
        rest >> type >> source;
        return source;
    }
    return {};
}

// Names under /dev/disk/by-label escape some bytes as \xHH.
std::string unescape(const std::string& name)
{
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // For example \x20 becomes one space byte, and i then moves past all four escape
        // characters.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
            out += static_cast<char>(std::strtol(name.substr(i + 2, 2).c_str(), nullptr, 16));
            i += 3;
        } else {
            out += name[i];
        }
    }
    return out;
}

std::string resolved(const std::string& path)
{
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

} // namespace

std::string volume_label_of(dev_t device, const std::string& mountinfo, const std::string& labels)
{
    std::string source = mount_source(device, mountinfo);
    // A source that is not a path, as for tmpfs or a network share, cannot match any link in the
    // label folder.
    if (source.empty() || source[0] != '/') return {};
    std::string device_path = resolved(source);
    DIR* dir = ::opendir(labels.c_str());
    if (!dir) return {};
    std::string label;
    while (dirent* d = ::readdir(dir)) {
        std::string name = d->d_name;
        if (name == "." || name == "..") continue;
        if (!device_path.empty() && resolved(labels + "/" + name) == device_path) {
            label = unescape(name);
            break;
        }
    }
    ::closedir(dir);
    return label;
}

} // namespace tarn
