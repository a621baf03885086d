/*
 * Builds ZIP archives byte by byte for tests, with optional corruptions: a prefix, a false CRC or
 * size, a forced method, shared data and a moved offset. It also supplies the zlib helpers and
 * extra-field blocks they use. build_zip makes two passes over the entries. The first writes local
 * headers and data and records each entry's position, and the second writes central records from
 * those positions. An end record closes the archive. All numbers are written little-endian, as ZIP
 * requires.
 */
#include "zip_builder.h"

#include <stdexcept>
#include <zlib.h>

namespace tarn_test {

namespace {

void put16(std::string& s, std::uint32_t v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& s, std::uint32_t v)
{
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

void put64(std::string& s, std::uint64_t v)
{
    put32(s, static_cast<std::uint32_t>(v));
    put32(s, static_cast<std::uint32_t>(v >> 32));
}

// Records what the central record needs about one local header: its offset relative to the archive
// start (after any prefix) and the values written there.
struct placed
{
    std::uint32_t offset;
    std::uint32_t crc;
    std::uint32_t comp_size;
    std::uint32_t size;
    std::uint16_t method;
};

} // namespace

std::string raw_deflate(const std::string& data)
{
    z_stream z{};
    // Window bits of -15 give raw deflate with no zlib header or trailer, the form ZIP entries
    // hold.
    if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound guarantees room for all output, so one Z_FINISH call completes the stream.
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::uint32_t crc_of(const std::string& data)
{
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

std::string ut_extra(std::int32_t mtime)
{
    std::string s;
    put16(s, 0x5455);
    // Length 5 is one flag byte plus a 4-byte time. Flag 1 says only the modification time
    // follows.
    put16(s, 5);
    s += '\x01';
    put32(s, static_cast<std::uint32_t>(mtime));
    return s;
}

std::string ntfs_extra(std::int64_t unix_mtime)
{
    // This converts Unix seconds to NTFS time, 100-nanosecond ticks since 1601. 11644473600 is the
    // number of seconds between the two epochs.
    std::uint64_t ft = static_cast<std::uint64_t>(unix_mtime + 11644473600LL) * 10000000ULL;
    std::string s;
    put16(s, 0x000a);
    // The 32 bytes are 4 reserved bytes, the tag 1 with its length 24, and three 8-byte times:
    // modified, accessed and created.
    put16(s, 32);
    put32(s, 0);
    put16(s, 1);
    put16(s, 24);
    put64(s, ft);
    put64(s, ft);
    put64(s, ft);
    return s;
}

std::string build_zip(const crafted_archive& archive)
{
    std::string body = archive.prefix;
    // Offsets are counted from after the prefix, so a prefix behaves like bytes glued in front of
    // a whole archive.
    std::size_t base = archive.prefix.size();
    std::vector<placed> places;
    for (const crafted_entry& e : archive.entries) {
        if (e.same_data_as) {
            // The entry reuses an earlier entry's placement and writes no local header. Its
            // central record then points at the other entry's data. at() throws if the index is
            // not an earlier entry.
            places.push_back(places.at(*e.same_data_as));
            continue;
        }
        std::string data = e.deflate ? raw_deflate(e.content) : e.content;
        // A declared CRC or size overrides the real one in both headers. The compressed size is
        // always the true length of the written data.
        placed p{static_cast<std::uint32_t>(body.size() - base),
                 e.declared_crc.value_or(crc_of(e.content)),
                 static_cast<std::uint32_t>(data.size()),
                 static_cast<std::uint32_t>(e.declared_size.value_or(e.content.size())),
                 e.method.value_or(e.deflate ? 8 : 0)};
        put32(body, 0x04034b50);
        put16(body, 20);
        put16(body, e.flags);
        put16(body, p.method);
        put16(body, e.dos_time);
        put16(body, e.dos_date);
        put32(body, p.crc);
        put32(body, p.comp_size);
        put32(body, p.size);
        put16(body, static_cast<std::uint32_t>(e.name.size()));
        put16(body, static_cast<std::uint32_t>(e.extra.size()));
        body += e.name;
        body += e.extra;
        body += data;
        places.push_back(p);
    }
    std::size_t cd_start = body.size() - base;
    for (std::size_t i = 0; i < archive.entries.size(); ++i) {
        const crafted_entry& e = archive.entries[i];
        const placed& p = places[i];
        put32(body, 0x02014b50);
        put16(body, e.made_by);
        put16(body, 20);
        put16(body, e.flags);
        put16(body, p.method);
        put16(body, e.dos_time);
        put16(body, e.dos_date);
        put32(body, e.declared_crc.value_or(p.crc));
        put32(body, p.comp_size);
        put32(body, e.declared_size ? static_cast<std::uint32_t>(*e.declared_size) : p.size);
        std::string extra = e.extra;
        // The real offset moves into a ZIP64 extra block placed first, and the central offset
        // field gets the 0xFFFFFFFF marker.
        if (e.zip64_offset) {
            std::string z64;
            put16(z64, 0x0001);
            put16(z64, 8);
            put64(z64, p.offset);
            extra = z64 + extra;
        }
        put16(body, static_cast<std::uint32_t>(e.name.size()));
        put16(body, static_cast<std::uint32_t>(extra.size()));
        // The file comment length and internal attributes are always 0. Only the start disk and
        // external attributes come from the entry.
        put16(body, 0);
        put16(body, e.disk);
        put16(body, 0);
        put32(body, e.external);
        put32(body, e.zip64_offset ? 0xFFFFFFFFu : p.offset);
        body += e.name;
        body += extra;
    }
    std::size_t cd_size = body.size() - base - cd_start;
    put32(body, 0x06054b50);
    // eocd_disk fills both the disk number and the directory's start disk. A nonzero value makes
    // the archive look split.
    put16(body, archive.eocd_disk);
    put16(body, archive.eocd_disk);
    put16(body, static_cast<std::uint32_t>(archive.entries.size()));
    put16(body, static_cast<std::uint32_t>(archive.entries.size()));
    put32(body, static_cast<std::uint32_t>(cd_size));
    // The directory start is relative to the archive too, which is how the scan can infer the
    // prefix length.
    put32(body, static_cast<std::uint32_t>(cd_start));
    put16(body, static_cast<std::uint32_t>(archive.comment.size()));
    body += archive.comment;
    return body;
}

} // namespace tarn_test
