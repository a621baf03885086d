/*
 * Replaces the last volume's extension with z plus the disk number counted from 1 and padded to
 * two digits, so disk 0 of name.ZIP gives name.Z01 and disk 4 of name.zip gives name.z05.
 */
#include "volume_names.h"

namespace tarn {

std::string volume_name(const std::string& last, std::uint32_t disk)
{
    std::size_t dot = last.rfind('.');
    std::size_t slash = last.rfind('/');
    bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    std::string base = has_extension ? last.substr(0, dot) : last;
    bool upper = has_extension && dot + 1 < last.size() && last[dot + 1] == 'Z';
    std::string number = std::to_string(disk + 1);
    if (number.size() < 2) number = "0" + number;
    return base + (upper ? ".Z" : ".z") + number;
}

} // namespace tarn
