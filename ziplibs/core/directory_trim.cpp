#include "directory_trim.h"

#include "byte_reader.h"
#include "cdscan.h"
#include "end_records.h"
#include "file_io.h"

#include <optional>
#include <vector>

namespace tarn {

std::optional<std::uint64_t> drop_directory_records(archive_output& out,
                                                    const std::set<std::string>& dropped)
{
    if (!out.settle()) return std::nullopt;
    cd_archive archive;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> kept; // where each kept record stands
    scan_status status = scan_directory(out.fd(), archive, [&](const cd_entry& e) {
        if (!dropped.count(e.raw_name)) kept.emplace_back(e.central_offset, e.central_size);
        return true;
    });
    if (status != scan_status::ok) return std::nullopt;

    // The whole directory is read before any of it is written over.
    std::vector<std::uint8_t> directory(static_cast<std::size_t>(archive.cd_size));
    if (!pread_all(out.fd(), directory.data(), directory.size(), archive.cd_offset))
        return std::nullopt;
    const std::uint64_t start = archive.cd_offset - archive.prefix;
    out.truncate(start);
    out.seek(start);
    for (const auto& [at, size] : kept)
        if (!out.write(directory.data() + (at - archive.cd_offset), size)) return std::nullopt;
    std::string end = end_records(kept.size(), start, out.tell() - start, archive.raw_comment);
    if (!out.write(end.data(), end.size())) return std::nullopt;
    return kept.size();
}

} // namespace tarn
