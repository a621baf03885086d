/*
 * Builds zip archives from seed entries in two stages. add deflates and optionally encrypts each
 * entry at once. It keeps the entry's full local record and an offset counted from the first
 * record. finish lays out the prefix, the local records, a central record per entry and per alias,
 * and zip64 end records when needed. Last come the end record and the comment. The prefix length
 * is added to offsets only in central_record, so set_prefix may come before or after add.
 */
#include "seed_zip_writer.h"

#include <stdexcept>
#include <zlib.h>

namespace tarn::fuzz {

namespace {

// Little-endian, and only the low 16 bits are written: 0x12345 becomes the bytes 0x45, 0x23.
void put16(std::string& out, uint32_t value)
{
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}

void put32(std::string& out, uint32_t value)
{
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

void put64(std::string& out, uint64_t value)
{
    put32(out, static_cast<uint32_t>(value));
    put32(out, static_cast<uint32_t>(value >> 32));
}

uint32_t crc_of(const std::string& data)
{
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// Window bits of -15 make zlib write raw deflate with no header or checksum, the form zip entries
// hold; deflateBound sizes the buffer so one Z_FINISH call completes.
std::string raw_deflate(const std::string& data)
{
    z_stream stream = {};
    if (deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

// Traditional PKWARE encryption: three keys stirred by every plain byte.
class pkware_cipher
{
public:
    explicit pkware_cipher(const std::string& password)
    {
        for (const char c : password)
            update(static_cast<uint8_t>(c));
    }
    std::string encrypt(const std::string& plain)
    {
        std::string out = plain;
        for (auto& c : out) {
            const auto p = static_cast<uint8_t>(c);
            // The keystream byte comes from the third key before the plain byte stirs the keys;
            // swapping the two steps would produce different ciphertext.
            const uint16_t t = static_cast<uint16_t>(m_keys[2] | 2);
            c = static_cast<char>(p ^ static_cast<uint8_t>((t * (t ^ 1)) >> 8));
            update(p);
        }
        return out;
    }

private:
    static uint32_t crc_byte(uint32_t crc, uint8_t byte)
    {
        crc ^= byte;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        return crc;
    }
    void update(uint8_t byte)
    {
        m_keys[0] = crc_byte(m_keys[0], byte);
        m_keys[1] = (m_keys[1] + (m_keys[0] & 0xff)) * 134775813u + 1;
        m_keys[2] = crc_byte(m_keys[2], static_cast<uint8_t>(m_keys[1] >> 24));
    }
    // The fixed starting keys of the traditional scheme, which the constructor then stirs with the
    // password.
    uint32_t m_keys[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

// Extended-timestamp layout: id 0x5455, 5 data bytes, flag 1 for a modification time, then the
// seconds in 32 bits.
std::string unix_time_field(uint32_t seconds)
{
    std::string field;
    put16(field, 0x5455);
    put16(field, 5);
    field += '\x01';
    put32(field, seconds);
    return field;
}

} // namespace

void seed_zip_writer::add(const seed_entry& entry)
{
    written_entry w;
    w.entry = entry;
    w.offset = m_data_end;
    // The CRC covers the uncompressed data unless a false one is declared.
    w.crc = entry.declared_crc.value_or(crc_of(entry.data));
    w.method = entry.method;
    std::string payload = entry.method == 8 ? raw_deflate(entry.data) : entry.data;
    if (!entry.password.empty()) {
        w.flags |= 1;
        // The last header byte is the check byte: the CRC's top byte (the time's with bit 3).
        std::string header = "\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb";
        header += static_cast<char>(entry.data_descriptor ? (entry.dos_datetime >> 8) & 0xff
                                                          : w.crc >> 24);
        pkware_cipher cipher(entry.password);
        // The 12-byte header is encrypted together with the payload, so compressed_size below
        // counts it.
        payload = cipher.encrypt(header + payload);
    }
    if (entry.data_descriptor) w.flags |= 8;
    w.compressed_size = payload.size();
    // A declared size replaces the true one in headers and descriptor alike, while the data stays
    // unchanged.
    const uint64_t size = entry.declared_size.value_or(static_cast<uint32_t>(entry.data.size()));
    const std::string& local_name = entry.local_name.empty() ? entry.name : entry.local_name;

    std::string extra;
    if (entry.zip64) {
        put16(extra, 0x0001);
        put16(extra, 16);
        put64(extra, size);
        put64(extra, w.compressed_size);
    }
    if (entry.unix_time_field) extra += unix_time_field(1721046882);

    std::string& out = w.local_record;
    put32(out, 0x04034b50);
    put16(out, entry.zip64 ? 45 : 20);
    put16(out, w.flags);
    put16(out, w.method);
    put32(out, entry.dos_datetime);
    // With bit 3 set, CRC and sizes here are zero and the descriptor after the data carries them;
    // otherwise zip64 writes 0xffffffff and the extra field holds the values.
    const bool sizes_later = entry.data_descriptor;
    put32(out, sizes_later ? 0 : w.crc);
    put32(out, sizes_later   ? 0
               : entry.zip64 ? 0xffffffffu
                             : static_cast<uint32_t>(w.compressed_size));
    put32(out, sizes_later ? 0 : entry.zip64 ? 0xffffffffu : static_cast<uint32_t>(size));
    put16(out, static_cast<uint32_t>(local_name.size()));
    put16(out, static_cast<uint32_t>(extra.size()));
    out += local_name;
    out += extra;
    out += payload;
    if (entry.data_descriptor) {
        put32(out, 0x08074b50);
        put32(out, w.crc);
        if (entry.zip64) {
            put64(out, w.compressed_size);
            put64(out, size);
        } else {
            put32(out, static_cast<uint32_t>(w.compressed_size));
            put32(out, static_cast<uint32_t>(size));
        }
    }
    // m_data_end becomes the next entry's offset, counted from the first local record without the
    // prefix.
    m_data_end += out.size();
    m_entries.push_back(std::move(w));
}

void seed_zip_writer::add_alias(size_t index, const std::string& name)
{
    m_aliases.emplace_back(index, name);
}

std::string seed_zip_writer::central_record(const written_entry& w, const std::string& name) const
{
    const seed_entry& entry = w.entry;
    const uint64_t size = entry.declared_size.value_or(static_cast<uint32_t>(entry.data.size()));
    // For example, a prefix of 217 bytes puts the first entry at offset 217.
    const uint64_t offset = m_prefix.size() + w.offset;
    std::string extra;
    if (entry.zip64) {
        put16(extra, 0x0001);
        put16(extra, 24);
        put64(extra, size);
        put64(extra, w.compressed_size);
        put64(extra, offset);
    }
    if (entry.unix_time_field) extra += unix_time_field(1721046882);

    std::string out;
    put32(out, 0x02014b50);
    put16(out, (3 << 8) | 30); // made on Unix, so the mode below is read
    put16(out, entry.zip64 ? 45 : 20);
    put16(out, w.flags);
    put16(out, w.method);
    put32(out, entry.dos_datetime);
    put32(out, w.crc);
    put32(out, entry.zip64 ? 0xffffffffu : static_cast<uint32_t>(w.compressed_size));
    put32(out, entry.zip64 ? 0xffffffffu : static_cast<uint32_t>(size));
    put16(out, static_cast<uint32_t>(name.size()));
    put16(out, static_cast<uint32_t>(extra.size()));
    put16(out, 0); // comment length
    put16(out, 0); // disk
    put16(out, 0); // internal attributes
    // The mode takes the high 16 bits of the external attributes, which the Unix host byte above
    // makes meaningful.
    put32(out, entry.unix_mode << 16);
    put32(out, entry.zip64 ? 0xffffffffu : static_cast<uint32_t>(offset));
    out += name;
    out += extra;
    return out;
}

std::string seed_zip_writer::finish() const
{
    std::string out = m_prefix;
    for (const auto& w : m_entries)
        out += w.local_record;
    // Counted from the start of the output, prefix included, right after the last local record.
    const uint64_t directory_offset = out.size();
    uint64_t records = 0;
    bool any_zip64 = m_zip64_end;
    for (const auto& w : m_entries) {
        out += central_record(w, w.entry.name);
        ++records;
        any_zip64 = any_zip64 || w.entry.zip64;
    }
    // Each alias reuses its target's offset, CRC and sizes under another name; at throws for an
    // index never added.
    for (const auto& [index, name] : m_aliases) {
        out += central_record(m_entries.at(index), name);
        ++records;
    }
    const uint64_t directory_size = out.size() - directory_offset;
    if (any_zip64) {
        const uint64_t zip64_end_offset = out.size();
        put32(out, 0x06064b50);
        // 44 is the record's length after its signature and this size field.
        put64(out, 44);
        put16(out, 45);
        put16(out, 45);
        put32(out, 0);
        put32(out, 0);
        put64(out, records);
        put64(out, records);
        put64(out, directory_size);
        put64(out, directory_offset);
        // The locator names disk 0, the zip64 end record's offset, and one disk in total.
        put32(out, 0x07064b50);
        put32(out, 0);
        put64(out, zip64_end_offset);
        put32(out, 1);
    }
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // Under zip64, 0xffff and 0xffffffff tell a reader to take the counts and the offset from the
    // zip64 record.
    put16(out, any_zip64 ? 0xffff : static_cast<uint32_t>(records));
    put16(out, any_zip64 ? 0xffff : static_cast<uint32_t>(records));
    put32(out, static_cast<uint32_t>(directory_size));
    put32(out, any_zip64 ? 0xffffffffu : static_cast<uint32_t>(directory_offset));
    put16(out, static_cast<uint32_t>(m_comment.size()));
    out += m_comment;
    return out;
}

} // namespace tarn::fuzz
