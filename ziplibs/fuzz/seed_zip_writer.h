#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarn::fuzz {

// One entry of a crafted archive. The defaults make a plain deflated file; the other fields
// produce the shapes a reader must cope with, hostile ones included.
struct seed_entry
{
    std::string name;
    std::string data;
    uint16_t method = 8;                   // 0 store, 8 deflate, anything else is written as stored
    std::string password;                  // non-empty: traditional PKWARE encryption
    bool data_descriptor = false;          // sizes and CRC after the data (flag bit 3)
    bool zip64 = false;                    // sizes and offset in a zip64 extra field
    bool unix_time_field = true;           // an extended-timestamp (0x5455) field
    uint32_t unix_mode = 0100644;          // S_IFLNK here makes a link entry
    uint32_t dos_datetime = 0x58EF6455;    // 2024-07-15 12:34:42
    std::optional<uint32_t> declared_size; // lie about the uncompressed size
    std::optional<uint32_t> declared_crc;  // lie about the CRC
    std::string local_name; // non-empty: the local header disagrees with the directory
};

// Builds a zip archive byte by byte, so every field can be right or deliberately wrong.
class seed_zip_writer
{
public:
    void add(const seed_entry& entry);
    // Another central record for entry `index` under a new name: both point at the same data.
    void add_alias(size_t index, const std::string& name);
    void set_comment(const std::string& comment) { m_comment = comment; }
    // Bytes before the archive, as a self-extracting stub would have.
    void set_prefix(const std::string& prefix) { m_prefix = prefix; }
    // Writes the zip64 end records even when no entry needs them.
    void force_zip64_end() { m_zip64_end = true; }

    std::string finish() const;

private:
    struct written_entry
    {
        seed_entry entry;
        std::string local_record; // header, data and descriptor
        uint32_t crc = 0;
        uint64_t compressed_size = 0;
        uint64_t offset = 0;
        uint16_t flags = 0;
        uint16_t method = 0;
    };

    std::string central_record(const written_entry& written, const std::string& name) const;

    std::vector<written_entry> m_entries;
    std::vector<std::pair<size_t, std::string>> m_aliases;
    std::string m_comment;
    std::string m_prefix;
    bool m_zip64_end = false;
    uint64_t m_data_end = 0;
};

} // namespace tarn::fuzz
