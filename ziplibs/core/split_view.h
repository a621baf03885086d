// A split set (name.z01, name.z02 ... and last name.zip, which holds the central directory) read
// as the single archive it joins into, every volume in place.
//
// The volumes are opened once, in order, when the view is opened, and stay open. A volume
// missing from the archive's folder is asked for; so is one that does not belong to the set (a
// local header the directory places on it is not there), which counts as missing. The central
// directory and the end records are held in memory rewritten to single-disk offsets, so the view
// reads as an ordinary archive whose entries may run from one volume into the next. Disk numbers
// and offsets are checked against the volumes actually present.
#pragma once

#include "unique_fd.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarn {

enum class split_status { ok, not_split, missing, stopped, damaged, no_memory };

class split_view
{
public:
    // The volume with that number is wanted (1 for name.z01 ..., 0 for the last one); returns
    // true once it may have been put in place (the folder is looked at again), false to stop.
    using ask_fn = std::function<bool(std::uint32_t number)>;
    static constexpr unsigned max_questions = 100;

    // last_volume: the archive's path, holding the end records. Without ask, a missing volume
    // ends the opening with `missing`; so does a volume still missing after max_questions
    // answers that it was put in place (a caller that always answers so cannot hang the call).
    split_status open(const std::string& last_volume, const ask_fn& ask);

    // As pread on the joined archive; safe from several threads at once.
    std::int64_t read_some(void* into, std::size_t n, std::uint64_t at) const;
    std::uint64_t size() const { return m_size; }
    std::size_t volumes() const { return m_volumes.size(); }

private:
    struct volume
    {
        unique_fd fd;
        std::uint64_t start = 0;
        std::uint64_t size = 0;
    };
    // Where an entry's local header is, and what follows it up to the next one.
    struct placement
    {
        std::uint64_t disk = 0;
        std::uint64_t offset = 0;
        std::uint64_t compressed = 0;
        bool descriptor = false;
    };

    split_status open_volume(std::uint32_t disk, const ask_fn& ask);
    split_status ask_for(std::uint32_t disk, const ask_fn& ask);
    void place_volumes();
    bool read_raw(void* into, std::size_t n, std::uint64_t at) const;
    split_status build_directory(std::vector<placement>& headers);
    // The first volume a local header is not found on, or volumes() when all are there.
    std::size_t misplaced_volume(const std::vector<placement>& headers) const;
    // A volume whose size does not fit: the bytes from one local header to the next are not
    // that entry's header, data and descriptor. volumes() when all fit.
    std::size_t misfit_volume(std::vector<placement> headers) const;

    std::string m_last;
    std::vector<volume> m_volumes;
    std::vector<unsigned> m_questions; // per disk
    std::uint64_t m_size = 0;
    std::uint64_t m_tail_start = 0;   // where the rewritten directory begins
    std::vector<std::uint8_t> m_tail; // [m_tail_start, m_size), rewritten
    std::uint64_t m_tail_eocd = 0;    // the end record's place in m_tail (from the last volume)
};

} // namespace tarn
