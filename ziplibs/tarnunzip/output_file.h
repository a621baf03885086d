// One extracted file on its way to disk. Streamed data are written under a temporary name in the
// final folder and renamed into place only when complete, so an abort, an error or a crash never
// leaves a partial file under the entry's name. Data decoded whole in memory go straight to a new
// file under the entry's name, created exclusively and written at once (a rename per file was a
// third of the time spent on small files); a file being replaced always goes through a temporary
// one, so a failure cannot lose it. Runs of zero bytes are skipped as holes (the file reads the
// same and huge sparse files cost no disk space). The destructor removes an uncommitted file.
//
// Large entries decoded in one piece go into the file itself instead (room_for_whole), under the
// same names: its blocks are reserved first, so a full disk shows up as an error and never as a
// fault while writing through the mapping (without the reservation the room is refused and the
// data come through write_whole), and the decoder then writes the file's own pages. No copy of
// the data is made, and no buffer of the entry's size is held: the pages belong to the file (see
// page_trimmer). Such a file has no holes: its blocks were reserved whole. Entries beyond the
// memory bound, the ones that can be huge, are streamed and keep theirs.
#pragma once

#include "entry_sink.h"
#include "unique_fd.h"

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace tarn {

class output_file final : public entry_sink
{
public:
    output_file() = default;
    ~output_file() override { discard(); }
    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;

    // Where the file goes; nothing is created before the first write. dir_fd must stay open
    // until commit or discard. replacing: a file exists under `leaf` and is to be replaced.
    // exact_mode: the file gets `mode` as it is (stored Unix bits), not less the umask.
    void prepare(int dir_fd, std::string leaf, mode_t mode, bool replacing,
                 bool exact_mode = false);
    bool restart() override;
    bool write(std::span<const std::uint8_t> data) override;
    bool write_whole(std::span<const std::uint8_t> data) override;
    bool room_for_whole(std::uint64_t size, std::span<std::uint8_t>& target) override;
    bool room_is_file_mapping() const override { return m_map != nullptr; }
    // Sets the modification time, closes and (for a temporary file) renames over the entry's name.
    bool commit(std::int64_t mtime);
    void discard();

    int error() const { return m_error; } // errno of the first failure

private:
    bool fail();
    bool open_temporary();
    bool open_direct(int access);
    void unmap();

    int m_dir = -1;
    std::string m_leaf;
    mode_t m_mode = 0;
    bool m_replacing = false;
    bool m_exact_mode = false;
    bool m_direct = false; // the file is being written under m_leaf itself
    unique_fd m_fd;
    std::string m_temp_name;
    std::uint64_t m_length = 0;
    std::uint64_t m_file_size = 0; // the furthest byte written: the file's size on disk
    int m_error = 0;
    void* m_map = nullptr; // the file mapped whole, m_map_size bytes
    std::size_t m_map_size = 0;
};

} // namespace tarn
