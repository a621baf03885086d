/*
 * Derives an entry's time, attributes, type, permissions and disk name from its central record. A
 * Unix mode is used only when the host byte says Unix or macOS and a mode is stored; otherwise the
 * DOS attribute bits apply. A trailing slash always marks a directory.
 */
#include "entry_info.h"

#include "dostime.h"
#include "stored_name.h"

#include <algorithm>
#include <sys/stat.h>
#include <tarn.h>

namespace tarn {

namespace {

constexpr std::uint8_t host_unix = 3;
constexpr std::uint8_t host_macos = 19;

std::optional<std::uint32_t> unix_mode(const cd_entry& e)
{
    // The host is the upper byte of version made by, and the Unix mode is the upper 16 bits of the
    // external attributes. A mode of zero counts as none stored.
    std::uint8_t host = e.version_made_by >> 8;
    std::uint32_t mode = e.external_attributes >> 16;
    if ((host == host_unix || host == host_macos) && mode != 0) return mode;
    return std::nullopt;
}

bool last_part_hidden(const std::string& name)
{
    std::size_t end = name.size();
    while (end > 0 && name[end - 1] == '/')
        --end;
    // For "a/.b/", end becomes 4 and the last slash before it is at 1. The part then starts at 2
    // with '.', so it is hidden.
    std::size_t start = name.rfind('/', end == 0 ? 0 : end - 1);
    start = (start == std::string::npos) ? 0 : start + 1;
    return start < end && name[start] == '.';
}

} // namespace

std::int64_t entry_mtime(const cd_entry& e)
{
    // Extra-field times take precedence, first the timestamp field, then NTFS. The local-time DOS
    // stamp comes last.
    if (e.timestamp_mtime) return *e.timestamp_mtime;
    if (e.ntfs_mtime) return *e.ntfs_mtime;
    return dos_to_unix(e.dos_date, e.dos_time);
}

std::uint32_t entry_attributes(const cd_entry& e)
{
    std::uint32_t attrs;
    if (auto mode = unix_mode(e)) {
        attrs = 0;
        if (S_ISDIR(*mode)) attrs |= TARN_ATTR_DIRECTORY;
        if (!(*mode & S_IWUSR)) attrs |= TARN_ATTR_READONLY;
        if (last_part_hidden(e.name)) attrs |= TARN_ATTR_HIDDEN;
    } else {
        // The low six bits are the DOS attribute byte.
        attrs = e.external_attributes & 0x3F;
    }
    if (!e.name.empty() && e.name.back() == '/') attrs |= TARN_ATTR_DIRECTORY;
    return attrs;
}

bool entry_is_directory(const cd_entry& e)
{
    return (entry_attributes(e) & TARN_ATTR_DIRECTORY) != 0;
}

bool entry_is_symlink(const cd_entry& e)
{
    auto mode = unix_mode(e);
    return mode && S_ISLNK(*mode);
}

std::optional<std::uint32_t> entry_unix_permissions(const cd_entry& e)
{
    auto mode = unix_mode(e);
    // Types other than regular file or directory, such as links, give no permissions; a mode with
    // no type bits is accepted.
    if (!mode || ((*mode & S_IFMT) != 0 && !S_ISREG(*mode) && !S_ISDIR(*mode))) return std::nullopt;
    return *mode & 0777;
}

std::string entry_disk_name(const cd_entry& e)
{
    if (!e.name_escaped) return e.name;
    std::string name = e.raw_name;
    // NUL bytes in the raw name become '_', so the name can be used as a path.
    std::replace(name.begin(), name.end(), '\0', '_');
    return name;
}

bool entry_uses_dos_names(const cd_entry& e)
{
    return made_on_dos_host(e.version_made_by);
}

std::uint8_t compression_ratio(std::uint64_t size, std::uint64_t compressed_size)
{
    // Entries that did not shrink count as 0. For example, 1000 bytes stored in 250 gives 75.
    if (size == 0 || compressed_size >= size) return 0;
    long double saved = static_cast<long double>(size - compressed_size) * 100.0L / size;
    // Adding 0.5 before truncating rounds to the nearest percent.
    return static_cast<std::uint8_t>(saved + 0.5L);
}

} // namespace tarn
