#include "repair_scan.h"

#include "byte_buffer.h"
#include "byte_reader.h"
#include "crc.h"
#include "extra_fields.h"
#include "stored_name.h"
#include "stream_decoder.h"

#include <cstring>
#include <map>
#include <sys/mman.h>
#include <sys/stat.h>
#include <tuple>

namespace tarn {

namespace {

constexpr std::size_t local_size = 30;
constexpr std::size_t central_size = 46;
constexpr char local_sig[4] = {'P', 'K', 3, 4};
constexpr char central_sig[4] = {'P', 'K', 1, 2};
constexpr std::uint32_t descriptor_sig = 0x08074b50;

class mapped_file
{
public:
    explicit mapped_file(int fd)
    {
        struct stat st
        {
        };
        if (::fstat(fd, &st) != 0 || st.st_size <= 0) return;
        void* p =
            ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED) return;
        m_data = static_cast<const std::uint8_t*>(p);
        m_size = static_cast<std::size_t>(st.st_size);
    }
    ~mapped_file()
    {
        if (m_data) ::munmap(const_cast<std::uint8_t*>(m_data), m_size);
    }
    mapped_file(const mapped_file&) = delete;
    mapped_file& operator=(const mapped_file&) = delete;

    const std::uint8_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
};

struct decoded
{
    std::uint64_t consumed = 0;
    std::uint64_t produced = 0;
    std::uint32_t crc = 0;
};

// Decodes from `in` until the stream ends (or, for stored data, `in` ends). False when the data
// are not a valid stream or stop short.
bool decode_all(std::uint16_t method, std::span<const std::uint8_t> in, decoded& out)
{
    auto decoder = make_stream_decoder(method);
    if (!decoder) return false;
    static thread_local byte_buffer scratch(1u << 20);
    std::size_t pos = 0;
    for (;;) {
        decode_step s = decoder->run(in.subspan(pos), scratch.span());
        if (s.error) return false;
        out.crc = crc32_update(out.crc, {scratch.data(), s.produced});
        out.produced += s.produced;
        pos += s.consumed;
        if (s.finished) break;
        if (method == method_stored && pos == in.size()) break;
        if (s.consumed == 0 && s.produced == 0) return false; // input ran out mid-stream
    }
    out.consumed = pos;
    return true;
}

// The record's end after a data descriptor that matches what was decoded, or 0.
std::uint64_t match_descriptor(const mapped_file& f, std::uint64_t at, const decoded& d)
{
    const std::uint8_t* base = f.data();
    if (at + 4 <= f.size() && le32(base + at) == descriptor_sig) {
        if (std::uint64_t end = match_descriptor(f, at + 4, d)) return end;
    }
    if (at + 12 <= f.size() && le32(base + at) == d.crc && le32(base + at + 4) == d.consumed &&
        le32(base + at + 8) == d.produced)
        return at + 12;
    if (at + 20 <= f.size() && le32(base + at) == d.crc && le64(base + at + 4) == d.consumed &&
        le64(base + at + 12) == d.produced)
        return at + 20;
    return 0;
}

// Stored data with sizes left to a descriptor: the end is the first descriptor that matches.
bool find_stored_end(const mapped_file& f, std::uint64_t data, decoded& d, std::uint64_t& end)
{
    const std::uint8_t* base = f.data();
    std::uint32_t crc = 0;
    std::uint64_t checked = data;
    for (std::uint64_t p = data; p + 16 <= f.size(); ++p) {
        if (le32(base + p) != descriptor_sig) continue;
        crc = crc32_update(crc, {base + checked, static_cast<std::size_t>(p - checked)});
        checked = p;
        decoded here{p - data, p - data, crc};
        if (std::uint64_t e = match_descriptor(f, p, here)) {
            d = here;
            end = e;
            return true;
        }
    }
    return false;
}

// Checks the record at `at`; on success fills e and the offset just past the record.
bool try_entry(const mapped_file& f, std::uint64_t at, salvaged_entry& e, std::uint64_t& end)
{
    const std::uint8_t* base = f.data();
    if (at + local_size > f.size()) return false;
    const std::uint8_t* h = base + at;
    e = salvaged_entry{};
    e.flags = le16(h + 6);
    e.method = le16(h + 8);
    e.dos_time = le16(h + 10);
    e.dos_date = le16(h + 12);
    e.crc = le32(h + 14);
    std::uint32_t csize = le32(h + 18);
    std::uint32_t usize = le32(h + 22);
    std::size_t name_len = le16(h + 26);
    std::size_t extra_len = le16(h + 28);
    std::uint64_t data = at + local_size + name_len + extra_len;
    if ((e.flags & 1) || !method_supported(e.method) || data > f.size()) return false;

    std::span<const std::uint8_t> raw_name{h + local_size, name_len};
    std::span<const std::uint8_t> extra{h + local_size + name_len, extra_len};
    e.raw_name.assign(reinterpret_cast<const char*>(raw_name.data()), name_len);
    extra_values x =
        parse_extra_fields(extra, {usize == 0xFFFFFFFF, csize == 0xFFFFFFFF}, raw_name);
    e.name = decode_stored_name(e.raw_name, e.flags, x.unicode_path);
    e.timestamp_mtime = x.timestamp_mtime;
    e.data_offset = data;
    if (e.name.empty()) return false;

    bool descriptor = e.flags & 8;
    decoded d;
    std::span<const std::uint8_t> rest{base + data, f.size() - data};
    if (descriptor && e.method == method_stored) {
        if (!find_stored_end(f, data, d, end)) return false;
    } else {
        std::uint64_t declared = x.compressed_size.value_or(csize);
        if (!descriptor && declared > rest.size()) return false;
        if (!decode_all(e.method,
                        descriptor ? rest : rest.first(static_cast<std::size_t>(declared)), d))
            return false;
        end = data + d.consumed;
        if (descriptor) {
            end = match_descriptor(f, end, d);
            if (end == 0) return false;
        } else if (d.consumed != declared || d.produced != x.size.value_or(usize) ||
                   d.crc != e.crc) {
            return false;
        }
    }
    e.crc = d.crc;
    e.compressed_size = d.consumed;
    e.size = d.produced;
    return true;
}

using central_key = std::tuple<std::string, std::uint32_t, std::uint64_t>;

struct central_info
{
    std::uint16_t made_by = 0;
    std::uint32_t external = 0;
    std::string comment;
};

std::map<central_key, central_info> surviving_central_records(const mapped_file& f)
{
    std::map<central_key, central_info> found;
    const std::uint8_t* base = f.data();
    for (std::size_t p = 0; p + central_size <= f.size();) {
        auto* hit = static_cast<const std::uint8_t*>(
            ::memmem(base + p, f.size() - p, central_sig, sizeof central_sig));
        if (!hit) break;
        std::size_t q = static_cast<std::size_t>(hit - base);
        p = q + 1;
        if (q + central_size > f.size()) break;
        std::size_t name_len = le16(hit + 28), extra_len = le16(hit + 30),
                    comment_len = le16(hit + 32);
        if (q + central_size + name_len + extra_len + comment_len > f.size()) continue;
        std::string name(reinterpret_cast<const char*>(hit + central_size), name_len);
        central_info info{
            le16(hit + 4), le32(hit + 38),
            std::string(reinterpret_cast<const char*>(hit + central_size + name_len + extra_len),
                        comment_len)};
        found.emplace(central_key{name, le32(hit + 16), le32(hit + 20)}, std::move(info));
    }
    return found;
}

} // namespace

std::vector<salvaged_entry> find_entries(int fd, repair_mode mode)
{
    mapped_file f(fd);
    std::vector<salvaged_entry> out;
    if (!f.data()) return out;
    const std::uint8_t* base = f.data();
    std::uint64_t p = 0;
    while (p < f.size()) {
        auto* hit = static_cast<const std::uint8_t*>(
            ::memmem(base + p, f.size() - p, local_sig, sizeof local_sig));
        if (!hit) break;
        std::uint64_t q = static_cast<std::uint64_t>(hit - base);
        if (mode == repair_mode::chain && !out.empty() && q != p) break;
        salvaged_entry e;
        std::uint64_t end = 0;
        if (try_entry(f, q, e, end)) {
            out.push_back(std::move(e));
            p = end;
        } else if (mode == repair_mode::chain && !out.empty()) {
            break;
        } else {
            p = q + 1;
        }
    }
    auto central = surviving_central_records(f);
    for (salvaged_entry& e : out) {
        // Sizes of 0xFFFFFFFF in a central record mean ZIP64; such records are not matched.
        auto it = central.find(central_key{e.raw_name, e.crc, e.compressed_size});
        if (it == central.end()) continue;
        e.has_central = true;
        e.version_made_by = it->second.made_by;
        e.external_attributes = it->second.external;
        e.raw_comment = it->second.comment;
    }
    return out;
}

} // namespace tarn
