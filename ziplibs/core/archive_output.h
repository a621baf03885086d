// Where a changed archive is written, and how it replaces the old one.
//
// Rewrite: the new archive goes to a temporary file ".<name>.tarn-XXXXXX" beside the archive
// when that file system has room for the expected size (the final step is then an atomic
// rename), else into the -b folder, from where it is copied to a side file beside the archive
// and renamed over it. The bytes before the archive (a self-extracting stub) are copied first.
// In place: the old tail from the write offset on is saved in the journal (append_journal.h),
// then the new bytes overwrite it; commit truncates and syncs, rollback restores the tail.
// Until commit() the old archive is untouched (rewrite) or restorable (in place); the
// destructor rolls back whatever was not committed. Positions are relative to the start of the
// archive proper (after the stub).
#pragma once

#include "unique_fd.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarn {

struct output_settings
{
    std::string archive;
    std::uint64_t base = 0;          // stub bytes kept in front
    std::string temp_folder;         // -b; empty: none
    std::uint64_t expected_size = 0; // estimate of the new archive, for the room check
    bool temp_away = false;          // always in temp_folder (the archive's disk is for a set)
};

class archive_output
{
public:
    explicit archive_output(output_settings settings);
    ~archive_output();
    archive_output(const archive_output&) = delete;
    archive_output& operator=(const archive_output&) = delete;

    bool begin_rewrite();
    bool begin_in_place(std::uint64_t offset);
    bool write(const void* data, std::size_t size);
    // Appends size bytes of another file, from offset on, without passing them through memory
    // where the file systems allow (a raw copy of entries that stay as they are).
    bool copy_from(int fd, std::uint64_t offset, std::uint64_t size);
    bool seek(std::uint64_t position);
    // Writes out what is gathered and cuts the file at end(), so that what was written can be
    // read back through fd() as a whole archive before commit (positions there are absolute).
    bool settle();
    // Makes `position` the new end of what was written (for a tail written again shorter).
    void truncate(std::uint64_t position);
    int fd() const { return m_fd.get(); }
    std::uint64_t tell() const { return m_position; }
    std::uint64_t end() const { return m_end; }
    bool commit();
    void rollback();

    bool in_place() const { return m_mode == mode::in_place; }
    bool committed() const { return m_committed; }
    // The result code of the step that failed (150, 280, 400), and its errno.
    std::uint32_t failure() const { return m_failure; }
    int failure_errno() const { return m_errno; }

private:
    enum class mode { none, rewrite, in_place };

    static constexpr std::size_t write_gather = 256 * 1024;
    static constexpr std::uint64_t early_sync = 8ull << 20;

    bool fail(std::uint32_t code);
    bool flush();
    void start_write_out(std::uint64_t written);
    bool commit_rewrite();
    bool commit_in_place();
    bool copy_stub(int from, int to);
    std::string choose_temp_folder() const;

    output_settings m_settings;
    mode m_mode = mode::none;
    unique_fd m_fd;
    std::string m_temp; // rewrite: the temporary file
    std::uint64_t m_position = 0;
    std::uint64_t m_end = 0;
    std::vector<std::uint8_t> m_buffer; // gathered bytes for [m_buffer_start, +size)
    std::uint64_t m_buffer_start = 0;
    std::uint64_t m_flushes = 0;
    std::uint64_t m_synced = 0; // rewrite: bytes whose write-out has been started
    bool m_committed = false;
    std::uint32_t m_failure = 0;
    int m_errno = 0;
};

// Creates ".<archive name>.tarn-XXXXXX" in folder, exclusively, never following a link.
unique_fd create_side_file(const std::string& folder, const std::string& archive,
                           std::string& path);
// Removes what a killed writer of this archive left: its temporary and side files in the
// archive's folder and in the -b folder. Call only while holding the archive's lock.
void remove_stale_temporaries(const std::string& archive, const std::string& temp_folder);

} // namespace tarn
