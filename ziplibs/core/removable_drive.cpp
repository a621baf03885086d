/*
 * Decides removability in four steps. It resolves the folder's real path, finds the mount holding
 * it in a mountinfo table, and turns that mount's device numbers into a sysfs block-device
 * directory. It then reads that directory's removable flag. Any step that fails, from an
 * unresolvable path to a missing table line, gives false rather than an error.
 */
#include "removable_drive.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace tarn {

namespace {

std::string table(const char* variable, const char* fallback)
{
    const char* set = std::getenv(variable);
    // An empty variable counts as unset.
    return set && *set ? set : fallback;
}

// Mount points escape blanks and a few other bytes as \ooo.
std::string unescape(const std::string& field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A backslash takes itself and the three octal digits after it, so "\040" becomes a space.
        if (field[i] == '\\' && i + 3 < field.size()) {
            out += static_cast<char>(std::strtol(field.substr(i + 1, 3).c_str(), nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::string resolved(const std::string& path)
{
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

bool holds(const std::string& mount_point, const std::string& path)
{
    // The boundary check keeps "/mnt/usb" from holding "/mnt/usb2"; the root holds every path.
    return mount_point == "/" || path == mount_point ||
           (path.size() > mount_point.size() &&
            path.compare(0, mount_point.size(), mount_point) == 0 &&
            path[mount_point.size()] == '/');
}

// The device numbers ("major:minor") of the mount holding path, as the table gives them.
std::string device_of(const std::string& path, const std::string& mountinfo)
{
    std::ifstream in(mountinfo);
    std::string line, best_point, best_numbers;
    bool found = false;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, numbers, root, point;
        // Only the first five fields are read; a line with fewer fields is ignored.
        if (!(fields >> id >> parent >> numbers >> root >> point)) continue;
        point = unescape(point);
        if (!holds(point, path)) continue;
        // Using >= lets a later line for the same mount point replace an earlier one, so the last
        // mount stacked over a directory wins.
        if (!found || point.size() >= best_point.size()) {
            best_point = point;
            best_numbers = numbers;
            found = true;
        }
    }
    return best_numbers;
}

std::string first_line(const std::string& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

bool exists(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

bool on_removable_drive(const std::string& folder)
{
    std::string path = resolved(folder);
    if (path.empty()) return false;
    std::string numbers = device_of(path, table("WINTARN_MOUNTINFO", "/proc/self/mountinfo"));
    if (numbers.empty()) return false;
    // In sysfs, /dev/block/major:minor is a link; resolving it gives the device's own directory,
    // whose parent is the disk when it is a partition.
    std::string device = resolved(table("WINTARN_SYSFS", "/sys") + "/dev/block/" + numbers);
    if (device.empty()) return false;
    // A partition's disk is the folder above it.
    if (exists(device + "/partition")) device = device.substr(0, device.rfind('/'));
    // Only a first line of exactly "1" means removable; other content or an unreadable file gives
    // false.
    return first_line(device + "/removable") == "1";
}

} // namespace tarn
