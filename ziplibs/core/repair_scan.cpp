/*
 * Salvages entries from a damaged zip file mapped into memory. Each local header is proven by
 * decoding its data, and proven entries are matched to whatever central records and end record
 * survive. salvage first gathers the central records and the end record. It then either follows
 * the chain of local headers or scans every local signature, and afterwards visits headers that
 * only the central directory still points at. Finally it sorts the entries, drops overlaps and
 * lists the names that were lost; try_entry checks a single header.
 */
#include "repair_scan.h"

#include "byte_buffer.h"
#include "byte_reader.h"
#include "crc.h"
#include "extra_fields.h"
#include "stored_name.h"
#include "stream_decoder.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <sys/mman.h>
#include <sys/stat.h>

namespace tarn {

namespace {

constexpr std::size_t local_size = 30;
constexpr std::size_t central_size = 46;
constexpr char local_sig[4] = {'P', 'K', 3, 4};
constexpr char central_sig[4] = {'P', 'K', 1, 2};
constexpr std::uint32_t descriptor_sig = 0x08074b50;
constexpr std::uint32_t end_sig = 0x06054b50;
constexpr std::size_t end_size = 22;

// Read-only private mapping of the whole file; a failing fstat or mmap, or an empty file, leaves
// data() null, which find_entries turns into empty findings.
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
    // One scratch buffer per thread, reused across calls: output is only checksummed and counted,
    // never kept, so 1 MiB bounds memory whatever the entry's size.
    static thread_local byte_buffer scratch(1u << 20);
    std::size_t pos = 0;
    for (;;) {
        decode_step s = decoder->run(in.subspan(pos), scratch.span());
        if (s.error) return false;
        out.crc = crc32_update(out.crc, {scratch.data(), s.produced});
        out.produced += s.produced;
        pos += s.consumed;
        if (s.finished) break;
        // Stored data have no end marker, so using up the span counts as the end; every stored
        // call here passes a span cut to a declared size.
        if (method == method_stored && pos == in.size()) break;
        if (s.consumed == 0 && s.produced == 0) return false; // input ran out mid-stream
    }
    // consumed marks where the stream ended inside `in`; try_entry looks for a descriptor right
    // there.
    out.consumed = pos;
    return true;
}

// The record's end after a data descriptor that matches what was decoded, or 0.
std::uint64_t match_descriptor(const mapped_file& f, std::uint64_t at, const decoded& d)
{
    const std::uint8_t* base = f.data();
    // The recursive call skips an optional leading signature; if that fails, the bytes at `at` are
    // tried as a descriptor without one.
    if (at + 4 <= f.size() && le32(base + at) == descriptor_sig) {
        if (std::uint64_t end = match_descriptor(f, at + 4, d)) return end;
    }
    // 12-byte form: CRC, then 32-bit compressed and produced sizes; data of 100 bytes decoding to
    // 250 need crc, 100, 250 in that order.
    if (at + 12 <= f.size() && le32(base + at) == d.crc && le32(base + at + 4) == d.consumed &&
        le32(base + at + 8) == d.produced)
        return at + 12;
    // 20-byte form with 64-bit sizes, tried when the 32-bit form does not match.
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
    // Every descriptor signature after the data start is a candidate end, and the first whose CRC
    // and sizes describe the bytes before it wins; p + 16 leaves room for a signature and a
    // 12-byte descriptor.
    for (std::uint64_t p = data; p + 16 <= f.size(); ++p) {
        if (le32(base + p) != descriptor_sig) continue;
        // The CRC is extended only over bytes since the previous candidate, so each data byte is
        // checksummed once rather than again at every candidate.
        crc = crc32_update(crc, {base + checked, static_cast<std::size_t>(p - checked)});
        checked = p;
        // Stored data decode to themselves, so consumed and produced are both the distance from
        // the data start to the signature.
        decoded here{p - data, p - data, crc};
        if (std::uint64_t e = match_descriptor(f, p, here)) {
            d = here;
            end = e;
            return true;
        }
    }
    return false;
}

// A name goes to libzip as a C string: a damaged name with a zero byte in it is kept up to there,
// so the name announced is the name stored.
std::string stored_name_bytes(std::span<const std::uint8_t> raw)
{
    std::string name(reinterpret_cast<const char*>(raw.data()), raw.size());
    return name.substr(0, name.find('\0'));
}

struct central_record
{
    std::uint16_t made_by = 0;
    std::uint16_t flags = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressed_size = 0;
    std::uint64_t size = 0;
    std::uint64_t offset = 0; // as stored
    std::uint32_t external = 0;
    std::string raw_name;
    std::string name;
    bool name_from_unicode_path = false;
    std::string extra;
    std::string comment;
    bool accounted = false; // its entry was taken or reported
};

std::vector<central_record> surviving_central_records(const mapped_file& f)
{
    std::vector<central_record> found;
    const std::uint8_t* base = f.data();
    // Central signatures are searched anywhere in the file, so records are found even when the end
    // record or the directory's start is lost.
    for (std::size_t p = 0; p + central_size <= f.size();) {
        auto* hit = static_cast<const std::uint8_t*>(
            ::memmem(base + p, f.size() - p, central_sig, sizeof central_sig));
        if (!hit) break;
        std::size_t q = static_cast<std::size_t>(hit - base);
        // The default step is one byte, so a false hit does not end the search; a plausible record
        // moves p past its whole length below.
        p = q + 1;
        if (q + central_size > f.size()) break;
        std::size_t name_len = le16(hit + 28), extra_len = le16(hit + 30),
                    comment_len = le16(hit + 32);
        // A record without a name, or whose name, extra field and comment run past the end of the
        // file, is skipped as a false hit.
        if (name_len == 0 || q + central_size + name_len + extra_len + comment_len > f.size())
            continue;
        const std::uint8_t* var = hit + central_size;
        central_record c;
        c.made_by = le16(hit + 4);
        c.flags = le16(hit + 8);
        c.crc = le32(hit + 16);
        std::uint32_t csize = le32(hit + 20), usize = le32(hit + 24), offset = le32(hit + 42);
        c.external = le32(hit + 38);
        c.raw_name = stored_name_bytes({var, name_len});
        c.extra.assign(reinterpret_cast<const char*>(var + name_len), extra_len);
        c.comment.assign(reinterpret_cast<const char*>(var + name_len + extra_len), comment_len);
        // The flags mark which 32-bit fields are saturated at 0xFFFFFFFF; value_or below falls
        // back to the 32-bit value when the extra fields give none.
        extra_values x = parse_extra_fields(
            {var + name_len, extra_len},
            {usize == 0xFFFFFFFF, csize == 0xFFFFFFFF, offset == 0xFFFFFFFF, false},
            {var, name_len});
        c.compressed_size = x.compressed_size.value_or(csize);
        c.size = x.size.value_or(usize);
        c.offset = x.offset.value_or(offset);
        c.name = decode_stored_name(c.raw_name, c.flags, x.unicode_path);
        // The name counts as coming from the Unicode path field only if one was found and the
        // decoded name holds no zero byte.
        c.name_from_unicode_path = x.unicode_path && c.name.find('\0') == std::string::npos;
        if (c.name.empty()) continue;
        found.push_back(std::move(c));
        // After a record is taken, the search resumes past its variable parts, so bytes inside
        // them are not read as records.
        p = q + central_size + name_len + extra_len + comment_len;
    }
    return found;
}

struct end_found
{
    std::optional<std::string> comment;
    std::uint64_t prefix = 0; // bytes before the archive, when the end record tells
};

// The last end record whose comment fits the file (one ending exactly at the end preferred).
end_found find_end_record(const mapped_file& f)
{
    end_found out;
    if (f.size() < end_size) return out;
    const std::uint8_t* base = f.data();
    // The end record's comment length is 16 bits, so the record starts at most 22 + 65535 bytes
    // before the end, and only that tail is searched.
    std::size_t lowest = f.size() > end_size + 65535 ? f.size() - end_size - 65535 : 0;
    std::optional<std::size_t> chosen;
    // The search runs backward from the last place an end record fits. An exact fit ends it;
    // otherwise the highest record whose comment stays inside the file is kept.
    for (std::size_t i = f.size() - end_size + 1; i-- > lowest;) {
        if (le32(base + i) != end_sig) continue;
        std::size_t comment_len = le16(base + i + 20);
        if (i + end_size + comment_len == f.size()) {
            chosen = i;
            break;
        }
        if (!chosen && i + end_size + comment_len <= f.size()) chosen = i;
    }
    if (!chosen) return out;
    const std::uint8_t* e = base + *chosen;
    out.comment.emplace(reinterpret_cast<const char*>(e + end_size), le16(e + 20));
    std::uint64_t cd_size = le32(e + 12), cd_offset = le32(e + 16);
    // An end record at 1000 with a 200-byte directory stated at offset 700 leaves a prefix of 100;
    // saturated zip64 values give no prefix.
    if (cd_size != 0xFFFFFFFF && cd_offset != 0xFFFFFFFF && cd_size + cd_offset <= *chosen)
        out.prefix = *chosen - cd_size - cd_offset;
    return out;
}

bool local_signature_at(const mapped_file& f, std::uint64_t at)
{
    return at <= f.size() && f.size() - at >= local_size &&
           std::memcmp(f.data() + at, local_sig, 4) == 0;
}

struct attempt
{
    bool ok = false;
    salvaged_entry entry;   // on success; otherwise raw_name, name and flags only
    std::uint64_t next = 0; // where the next record should begin (0: unknown)
};

// Checks the record at `at`. hint: a central record for the same entry, whose CRC and sizes count
// as much as the local header's.
attempt try_entry(const mapped_file& f, std::uint64_t at, const central_record* hint)
{
    attempt a;
    salvaged_entry& e = a.entry;
    const std::uint8_t* base = f.data();
    // A header that does not fit leaves next at 0, so a chain cannot continue from it.
    if (at > f.size() || f.size() - at < local_size) return a;
    const std::uint8_t* h = base + at;
    e.start = at;
    e.flags = le16(h + 6);
    e.method = le16(h + 8);
    e.dos_time = le16(h + 10);
    e.dos_date = le16(h + 12);
    const std::uint32_t local_crc = le32(h + 14);
    std::uint32_t csize = le32(h + 18);
    std::uint32_t usize = le32(h + 22);
    std::size_t name_len = le16(h + 26);
    std::size_t extra_len = le16(h + 28);
    std::uint64_t data = at + local_size + name_len + extra_len;
    if (data > f.size()) return a;

    std::span<const std::uint8_t> raw_name{h + local_size, name_len};
    std::span<const std::uint8_t> extra{h + local_size + name_len, extra_len};
    e.raw_name = stored_name_bytes(raw_name);
    e.local_extra.assign(reinterpret_cast<const char*>(extra.data()), extra_len);
    extra_values x =
        parse_extra_fields(extra, {usize == 0xFFFFFFFF, csize == 0xFFFFFFFF}, raw_name);
    e.name = decode_stored_name(e.raw_name, e.flags, x.unicode_path);
    e.name_from_unicode_path = x.unicode_path && e.name.find('\0') == std::string::npos;
    e.data_offset = data;
    const std::uint64_t local_csize = x.compressed_size.value_or(csize);
    const std::uint64_t local_size_ = x.size.value_or(usize);
    // With flag bit 3 the CRC and sizes follow the data in a descriptor, so the header's values
    // may be zero.
    const bool descriptor = e.flags & 8;
    // Declared sizes count only as far as the file reaches.
    const std::uint64_t room = f.size() - data;
    // next is set even if the entry later fails, so a chain can go on. It uses the header's
    // compressed size if the file holds it, or the hint's when a descriptor entry left the header
    // size at 0.
    if ((!descriptor || local_csize != 0) && local_csize <= room)
        a.next = data + local_csize;
    else if (descriptor && local_csize == 0 && hint && hint->compressed_size <= room)
        a.next = data + hint->compressed_size;
    // Encrypted entries (flag bit 0), unsupported methods and nameless headers fail here, before
    // any decoding.
    if (e.name.empty() || (e.flags & 1) || !method_supported(e.method)) return a;

    auto checks_out = [&](const decoded& d) {
        // A value passes if it equals either the local header's or the hint's, since either record
        // may be the damaged one.
        bool crc = d.crc == local_crc || (hint && d.crc == hint->crc);
        bool size = d.produced == local_size_ || (hint && d.produced == hint->size);
        return crc && size;
    };
    std::span<const std::uint8_t> rest{base + data, f.size() - data};
    decoded d;
    std::uint64_t end = 0;
    if (descriptor) {
        if (e.method == method_stored) {
            // Stored data with a descriptor have no length in the header, so their end is searched
            // for by descriptor signature.
            if (!find_stored_end(f, data, d, end)) {
                // The central record may still know the size.
                if (!hint || hint->compressed_size > rest.size()) return a;
                d = decoded{};
                if (!decode_all(e.method,
                                rest.first(static_cast<std::size_t>(hint->compressed_size)), d) ||
                    !checks_out(d))
                    return a;
                end = match_descriptor(f, data + d.consumed, d);
                if (end == 0) end = data + d.consumed;
            }
        } else {
            // Compressed streams carry their own end, so decoding the rest of the file finds where
            // the data stop.
            if (!decode_all(e.method, rest, d)) return a;
            end = match_descriptor(f, data + d.consumed, d);
            if (end == 0) {
                // With no descriptor behind the stream, the end is accepted only when the hint's
                // compressed size agrees and the checks pass.
                if (!hint || d.consumed != hint->compressed_size || !checks_out(d)) return a;
                end = data + d.consumed;
            }
        }
    } else {
        // Without a descriptor, the header's compressed size is tried first, then the hint's if it
        // differs; the data must decode to exactly that length.
        std::uint64_t candidates[2] = {local_csize, hint ? hint->compressed_size : local_csize};
        bool found = false;
        for (std::size_t i = 0; i < 2 && !found; ++i) {
            std::uint64_t declared = candidates[i];
            if (declared > rest.size() || (i == 1 && declared == candidates[0])) continue;
            d = decoded{};
            found = decode_all(e.method, rest.first(static_cast<std::size_t>(declared)), d) &&
                    d.consumed == declared && checks_out(d);
        }
        if (!found) return a;
        end = data + d.consumed;
    }
    e.crc = d.crc;
    e.compressed_size = d.consumed;
    e.size = d.produced;
    e.end = end;
    a.next = end;
    a.ok = true;
    return a;
}

void take_central(salvaged_entry& e, central_record& c)
{
    c.accounted = true;
    e.has_central = true;
    e.raw_name = c.raw_name;
    e.name = c.name;
    e.name_from_unicode_path = c.name_from_unicode_path;
    // Only the UTF-8 flag comes from the central record, so the flag matches the name now taken
    // from that record; other flags stay as in the local header.
    e.flags = static_cast<std::uint16_t>((e.flags & ~flag_utf8) | (c.flags & flag_utf8));
    e.version_made_by = c.made_by;
    e.external_attributes = c.external;
    e.central_extra = c.extra;
    e.raw_comment = c.comment;
}

} // namespace

std::string stored_name(const salvaged_entry& e)
{
    return e.name_from_unicode_path ? e.name : e.raw_name;
}

bool stored_as_utf8(const salvaged_entry& e)
{
    return e.name_from_unicode_path || (e.flags & flag_utf8);
}

std::string shown_name(const salvaged_entry& e)
{
    constexpr std::uint16_t made_on_unix = 3 << 8;
    // Entries without a central record have no made-by value, so their names are decoded as if
    // made on Unix.
    const std::uint16_t made_by = e.has_central ? e.version_made_by : made_on_unix;
    return decode_entry_name(stored_name(e), stored_as_utf8(e) ? flag_utf8 : 0, std::nullopt,
                             made_by)
        .name;
}

namespace {

class salvage
{
public:
    // Indexes central records by raw name and by the local header each points at. The offset
    // shifted by the end record's prefix is tried first, and the first place holding a local
    // signature is kept.
    salvage(const mapped_file& f, repair_mode mode) : m_file(f), m_mode(mode)
    {
        m_central = surviving_central_records(f);
        m_end = find_end_record(f);
        for (std::size_t i = 0; i < m_central.size(); ++i) {
            const central_record& c = m_central[i];
            m_central_by_name.emplace(c.raw_name, i);
            for (std::uint64_t at : {c.offset + m_end.prefix, c.offset}) {
                // at < c.offset catches a shifted offset that wrapped around; a record whose
                // header is at neither place is indexed by name only.
                if (at < c.offset || !local_signature_at(f, at)) continue;
                m_central_at.emplace(at, i);
                break;
            }
        }
    }

    repair_findings run()
    {
        // Chain mode trusts each entry's length to find the next header; signature mode tries
        // every local signature not inside a proven entry.
        if (m_mode == repair_mode::chain)
            follow_chain();
        else
            scan_signatures();
        // What the central directory still names and neither walk reached.
        for (const auto& [at, index] : m_central_at)
            if (!m_visited.count(at)) visit(at);
        finish();
        return std::move(m_out);
    }

private:
    std::uint64_t next_signature(std::uint64_t from) const
    {
        if (from >= m_file.size()) return UINT64_MAX;
        auto* hit = static_cast<const std::uint8_t*>(
            ::memmem(m_file.data() + from, m_file.size() - from, local_sig, sizeof local_sig));
        return hit ? static_cast<std::uint64_t>(hit - m_file.data()) : UINT64_MAX;
    }

    void follow_chain()
    {
        std::uint64_t p = next_signature(0);
        bool any = false;
        while (p != UINT64_MAX && !m_visited.count(p)) {
            attempt a = visit(p);
            any = any || a.ok;
            // Before any entry is proven, a failed header moves on to the next signature; after
            // one is proven, a broken link ends the chain.
            if (a.next != 0 && local_signature_at(m_file, a.next))
                p = a.next;
            else if (!any)
                p = next_signature(p + 1); // still looking for the archive's start
            else
                break;
        }
    }

    void scan_signatures()
    {
        for (std::uint64_t p = next_signature(0); p != UINT64_MAX;) {
            attempt a = visit(p);
            // After a proven entry the search resumes at its end, so signatures inside its data
            // are not taken for headers.
            p = next_signature(a.ok ? a.entry.end : p + 1);
        }
    }

    central_record* hint_for(std::uint64_t at)
    {
        auto it = m_central_at.find(at);
        if (it != m_central_at.end()) return &m_central[it->second];
        return nullptr;
    }

    attempt visit(std::uint64_t at)
    {
        m_visited.insert(at);
        central_record* hint = hint_for(at);
        // The header is first tried on its own values; the central record is brought in only if
        // that fails, and only when its raw name matches.
        attempt a = try_entry(m_file, at, nullptr);
        // The central record counts only when it is the same entry's: same name.
        if (hint && a.entry.raw_name != hint->raw_name) hint = nullptr;
        if (!a.ok && hint) a = try_entry(m_file, at, hint);
        if (!hint && a.ok) hint = central_by_name(a.entry);
        if (!a.ok) {
            std::string name = hint ? hint->name : a.entry.name;
            if (hint) hint->accounted = true;
            // A failure is recorded under the central record's name when there is one, since the
            // local name may be the damaged part.
            m_failed.push_back({at, name});
            return a;
        }
        // Metadata is taken only when CRC and compressed size agree with the decoded data; a
        // disagreeing record is still marked accounted, so it is not reported lost.
        if (hint && hint->crc == a.entry.crc && hint->compressed_size == a.entry.compressed_size)
            take_central(a.entry, *hint);
        else if (hint)
            hint->accounted = true;
        m_out.entries.push_back(a.entry);
        return a;
    }

    // Without the offset (bytes lost or added before the entry), a central record of the same
    // name whose CRC and size agree with the data.
    central_record* central_by_name(const salvaged_entry& e)
    {
        auto [first, last] = m_central_by_name.equal_range(e.raw_name);
        for (auto it = first; it != last; ++it) {
            central_record& c = m_central[it->second];
            // Skipping accounted records keeps two entries of the same name from claiming one
            // record.
            if (!c.accounted && c.crc == e.crc && c.compressed_size == e.compressed_size) return &c;
        }
        return nullptr;
    }

    void finish()
    {
        std::vector<salvaged_entry>& taken = m_out.entries;
        // Sorting by start lets the overlap check compare each entry only with how far earlier
        // ones reach.
        std::sort(taken.begin(), taken.end(), [](const salvaged_entry& a, const salvaged_entry& b) {
            return a.start < b.start;
        });
        // A record that shares bytes with one before it (a central record pointing into another
        // entry's data) is not taken.
        std::vector<salvaged_entry> kept;
        std::uint64_t reach = 0;
        for (salvaged_entry& e : taken) {
            // If one entry spans 100 to 500, another starting at 300 is dropped, while one
            // starting at 500 is kept.
            if (!kept.empty() && e.start < reach) {
                m_out.dropped.push_back(e.name);
                continue;
            }
            reach = std::max(reach, e.end);
            kept.push_back(std::move(e));
        }
        taken = std::move(kept);
        std::set<std::string> taken_names;
        for (const salvaged_entry& e : taken)
            taken_names.insert(e.raw_name);
        // A header without a name is no entry anyone could miss (a stray signature).
        std::sort(m_failed.begin(), m_failed.end());
        for (const auto& [at, name] : m_failed)
            if (!name.empty()) m_out.dropped.push_back(name);
        for (const central_record& c : m_central)
            if (!c.accounted && !taken_names.count(c.raw_name)) m_out.dropped.push_back(c.name);
        m_out.archive_comment = m_end.comment;
    }

    const mapped_file& m_file;
    repair_mode m_mode;
    std::vector<central_record> m_central;
    end_found m_end;
    std::map<std::uint64_t, std::size_t> m_central_at; // local header -> central record
    // Several central records may share a name.
    std::multimap<std::string, std::size_t> m_central_by_name;
    // Every offset visited by either walk or by the central pass, so no header is tried twice.
    std::set<std::uint64_t> m_visited;
    std::vector<std::pair<std::uint64_t, std::string>> m_failed;
    repair_findings m_out;
};

} // namespace

repair_findings find_entries(int fd, repair_mode mode)
{
    mapped_file f(fd);
    if (!f.data()) return {};
    return salvage(f, mode).run();
}

} // namespace tarn
