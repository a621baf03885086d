#include "directory_trim.h"

#include "byte_reader.h"
#include "cdscan.h"
#include "end_records.h"
#include "file_io.h"

#include <array>
#include <vector>

namespace tarn {

namespace {

constexpr std::uint32_t marker = 0xFFFFFFFFu;
constexpr std::uint16_t zip64_id = 0x0001;

// The uncompressed size, compressed size and local-header offset of one central record, in the
// order their ZIP64 values are kept.
using record_values = std::array<std::uint64_t, 3>;
constexpr std::array<std::size_t, 3> value_fields = {24, 20, 42};

struct extra_span
{
    std::size_t start = 0; // within the record; 0: none
    std::size_t length = 0;
};

extra_span find_zip64(const std::uint8_t* record, std::size_t record_size)
{
    std::size_t name = le16(record + 28), extra = le16(record + 30);
    std::size_t pos = 46 + name, end = std::min(record_size, 46 + name + extra);
    while (pos + 4 <= end) {
        std::size_t len = le16(record + pos + 2);
        if (pos + 4 + len > end) break;
        if (le16(record + pos) == zip64_id) return {pos, 4 + len};
        pos += 4 + len;
    }
    return {};
}

// Whether the local header at `offset` (relative to the archive) is this record's: its name, and
// its sizes where it states them.
bool local_header_agrees(int fd, std::uint64_t prefix, const std::uint8_t* record,
                         const record_values& v)
{
    std::size_t name = le16(record + 28);
    std::vector<std::uint8_t> local(30 + name);
    if (!pread_all(fd, local.data(), local.size(), prefix + v[2])) return false;
    if (le32(local.data()) != 0x04034b50 || le16(local.data() + 26) != name ||
        !std::equal(local.begin() + 30, local.end(), record + 46))
        return false;
    std::uint32_t cs = le32(local.data() + 18), us = le32(local.data() + 22);
    bool sizes_in_zip64 = cs == marker && us == marker;
    return (le16(local.data() + 6) & 8) || sizes_in_zip64 || (us == v[0] && cs == v[1]);
}

// The record's true values. libzip puts a value in the ZIP64 field only when it exceeds 32 bits,
// so a field holding 0xFFFFFFFF is either such a value (in the ZIP64 field, in order) or exactly
// 0xFFFFFFFF; where the count leaves a choice, the local header decides.
std::optional<record_values> true_values(int fd, std::uint64_t prefix, const std::uint8_t* record,
                                         std::size_t record_size, bool& mended)
{
    record_values v{};
    std::vector<std::size_t> marked;
    for (std::size_t i = 0; i < 3; ++i) {
        v[i] = le32(record + value_fields[i]);
        if (v[i] == marker) marked.push_back(i);
    }
    extra_span z = find_zip64(record, record_size);
    std::size_t present = z.start ? (z.length - 4) / 8 : 0;
    mended = present < marked.size();
    if (!mended) {
        for (std::size_t k = 0; k < marked.size(); ++k)
            v[marked[k]] = le64(record + z.start + 4 + 8 * k);
        return v;
    }
    // Try each way of giving the present values to the marked fields, in order.
    std::optional<record_values> found;
    for (unsigned mask = 0; mask < (1u << marked.size()); ++mask) {
        if (static_cast<std::size_t>(__builtin_popcount(mask)) != present) continue;
        record_values c = v;
        std::size_t k = 0;
        for (std::size_t m = 0; m < marked.size(); ++m)
            if (mask & (1u << m)) c[marked[m]] = le64(record + z.start + 4 + 8 * k++);
        if (!local_header_agrees(fd, prefix, record, c)) continue;
        if (found) return std::nullopt; // no telling which
        found = c;
    }
    return found;
}

// The record again with the values in the fields that can hold them and the others in a ZIP64
// field of its own.
std::string mended_record(const std::uint8_t* record, std::size_t record_size,
                          const record_values& v)
{
    std::size_t name = le16(record + 28), extra = le16(record + 30);
    std::string zip64;
    std::uint8_t header[46];
    std::copy(record, record + 46, header);
    for (std::size_t i = 0; i < 3; ++i) {
        bool big = v[i] >= marker;
        store_le32(header + value_fields[i], big ? marker : static_cast<std::uint32_t>(v[i]));
        if (!big) continue;
        std::uint8_t value[8];
        store_le64(value, v[i]);
        zip64.append(reinterpret_cast<const char*>(value), 8);
    }
    std::string extras;
    if (!zip64.empty()) {
        std::uint8_t head[4];
        store_le16(head, zip64_id);
        store_le16(head + 2, static_cast<std::uint16_t>(zip64.size()));
        extras.append(reinterpret_cast<const char*>(head), 4).append(zip64);
    }
    extra_span z = find_zip64(record, record_size);
    const std::uint8_t* e = record + 46 + name;
    for (std::size_t pos = 0; pos < extra;) {
        std::size_t at = 46 + name + pos;
        std::size_t len = pos + 4 <= extra ? 4 + le16(e + pos + 2) : extra - pos;
        if (at != z.start) extras.append(reinterpret_cast<const char*>(e + pos), len);
        pos += len;
    }
    store_le16(header + 30, static_cast<std::uint16_t>(extras.size()));
    std::string out(reinterpret_cast<const char*>(header), 46);
    out.append(reinterpret_cast<const char*>(record + 46), name);
    out += extras;
    out.append(reinterpret_cast<const char*>(record + 46 + name + extra),
               record_size - 46 - name - extra);
    return out;
}

} // namespace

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
    for (const auto& [at, size] : kept) {
        const std::uint8_t* record = directory.data() + (at - archive.cd_offset);
        bool mended = false;
        std::optional<record_values> v =
            true_values(out.fd(), archive.prefix, record, size, mended);
        if (!v) return std::nullopt;
        if (!mended) {
            if (!out.write(record, size)) return std::nullopt;
            continue;
        }
        std::string again = mended_record(record, size, *v);
        if (!out.write(again.data(), again.size())) return std::nullopt;
    }
    std::string end = end_records(kept.size(), start, out.tell() - start, archive.raw_comment);
    if (!out.write(end.data(), end.size())) return std::nullopt;
    return kept.size();
}

} // namespace tarn
