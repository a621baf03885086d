// One extracted file on its way to disk: written under a temporary name in its final folder and
// renamed into place only when complete, so an abort, an error or a crash never leaves a partial
// file under the entry's name. Runs of zero bytes are skipped as holes (the file reads the same
// and huge sparse files cost no disk space). The destructor removes an uncommitted file.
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

    // False with error() set when the temporary file cannot be created. dir_fd must stay open
    // until commit or discard.
    bool create(int dir_fd, mode_t mode);
    bool restart() override;
    bool write(std::span<const std::uint8_t> data) override;
    // Sets the modification time, closes and renames over `leaf`.
    bool commit(const std::string& leaf, std::int64_t mtime);
    void discard();

    int error() const { return m_error; } // errno of the first failure

private:
    bool fail();

    int m_dir = -1;
    unique_fd m_fd;
    std::string m_temp_name;
    std::uint64_t m_length = 0;
    std::uint64_t m_file_size = 0; // the furthest byte written: the file's size on disk
    int m_error = 0;
};

} // namespace tarn
