// The bytes of an archive as the readers see them: one file read by position, or the volumes of
// a split set seen as the single archive they join into (split_view), without a copy.
//
// An archive_file is a small handle that may be copied and shared between threads; it owns
// nothing, so the file descriptor or the view must outlive it. A plain descriptor converts to
// one implicitly, so code that reads single files passes its descriptor as before.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarn {

class split_view;

class archive_file
{
public:
    archive_file(int fd) : m_fd(fd) {} // NOLINT(google-explicit-constructor)
    explicit archive_file(const split_view& view) : m_view(&view) {}

    // As pread: the bytes read (0 at the end), or -1 with errno set.
    std::int64_t read_some(void* into, std::size_t n, std::uint64_t at) const;
    // false when not every byte could be read (errno 0 for a short file).
    bool read_all(void* into, std::size_t n, std::uint64_t at) const;
    bool size(std::uint64_t& out) const;

    const split_view* view() const { return m_view; }
    // The plain file's descriptor; -1 for a split set's view.
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
    const split_view* m_view = nullptr;
};

} // namespace tarn
