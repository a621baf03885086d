/*
 * Splits a stored entry name on '/' into folder parts and a leaf, so "a/./b//c" becomes folders a
 * and b with leaf c, and "dir/" just ends in an empty part that is dropped.
 */
#include "extract_path.h"

namespace tarn {

namespace {

bool drive_letter(std::string_view name)
{
    return name.size() >= 2 && name[1] == ':' &&
           ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

std::string clean_part(std::string_view part)
{
    std::string out(part);
    for (char& c : out) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) c = '_';
    }
    return out;
}

} // namespace

std::optional<extract_path> clean_extract_path(std::string_view name, bool junk_paths,
                                               bool dos_rules)
{
    std::string slashed(name);
    if (dos_rules)
        for (char& c : slashed)
            if (c == '\\') c = '/';
    if (slashed.empty() || slashed.front() == '/' || (dos_rules && drive_letter(slashed)))
        return std::nullopt;

    std::vector<std::string> parts;
    std::size_t pos = 0;
    // Running up to and including size visits the part after the last '/', which may be empty.
    while (pos <= slashed.size()) {
        std::size_t next = slashed.find('/', pos);
        if (next == std::string::npos) next = slashed.size();
        std::string_view part = std::string_view(slashed).substr(pos, next - pos);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") parts.push_back(clean_part(part));
        pos = next + 1;
    }
    if (parts.empty()) return std::nullopt;

    extract_path out;
    out.leaf = std::move(parts.back());
    parts.pop_back();
    // Every part has already passed the ".." check, so with junk_paths "x/../b" is still refused
    // and "a/b" keeps only "b".
    if (!junk_paths) out.folders = std::move(parts);
    return out;
}

} // namespace tarn
