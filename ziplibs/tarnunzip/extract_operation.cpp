#include "confined_dir.h"
#include "decode_ahead.h"
#include "dostime.h"
#include "entry_info.h"
#include "entry_runner.h"
#include "entry_selection.h"
#include "extract_path.h"
#include "operations.h"
#include "output_file.h"
#include "result_codes.h"
#include "unmatched_names.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace tarn {

namespace {

enum class outcome { extracted, passed_over, skipped, fatal };

bool disk_is_full(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

std::optional<extract_path> entry_path(const cd_entry& e, bool junk_paths)
{
    return clean_extract_path(entry_disk_name(e), junk_paths, entry_uses_dos_names(e));
}

mode_t file_mode(const cd_entry& e)
{
    if (auto perms = entry_unix_permissions(e)) return static_cast<mode_t>(*perms);
    return (entry_attributes(e) & TARN_ATTR_READONLY) ? 0444 : 0666;
}

// What a folder entry gets once everything inside it is written.
struct folder_time
{
    std::vector<std::string> parts;
    std::int64_t mtime;
    std::optional<std::uint32_t> permissions; // stored Unix bits
};

using file_status = struct stat;

// Where one file entry goes: an open folder (owned by the extractor) and the name in it.
struct target
{
    int folder = -1;
    std::string leaf;
    bool exists = false;
    file_status existing{};
};

class extractor
{
public:
    extractor(const unzip_options& options, const archive_session& session, emitter& emit)
        : m_options(options), m_session(session), m_archive(session.archive()), m_emit(emit)
    {
    }

    std::uint32_t run();

private:
    outcome extract_folder(std::size_t index);
    outcome extract_file(std::size_t index, std::size_t job);
    outcome skip(const cd_entry& e, entry_stats& stats, std::uint8_t reason);
    outcome finish(entry_stats& stats, outcome o);
    outcome fail_writing(const cd_entry& e, entry_stats& stats, int error);
    bool locate(const std::vector<std::string>& folders, std::string leaf, bool create, target& t);
    bool passed_over(const cd_entry& e, const target& t) const;
    // The replace question, asked again for a new name that exists too. nullopt: write the
    // entry to t; otherwise the entry is finished (kept, skipped or the call stopped).
    std::optional<outcome> settle_existing(const cd_entry& e, entry_stats& stats, target& t);
    void set_folder_times();
    // Removes what killed runs left in a folder, the first time this run writes there.
    void clean_once(int folder);
    // Called for the folder a file or folder entry goes to, as it is opened.
    void met(const open_folders::opened& f, bool root);

    const unzip_options& m_options;
    const archive_session& m_session;
    const cd_archive& m_archive;
    emitter& m_emit;
    unique_fd m_root;
    std::optional<entry_runner> m_runner;
    decode_ahead* m_ahead = nullptr;
    std::vector<folder_time> m_folder_times;
    std::optional<open_folders> m_folders;
    std::uint32_t m_fatal = result::ok;
    std::set<std::pair<dev_t, ino_t>> m_cleaned;
    // Whether a file created with the stored Unix bits gets them as they are: no bit the umask
    // clears and no default ACL (which would replace the umask) on a folder met.
    std::optional<mode_t> m_umask;
    // Whether an existing file must be looked at before writing: not when every file is to be
    // replaced anyway (-o); the exclusive create then finds out.
    bool m_look_first = true;
    bool m_root_cleaned = false;
};

bool has_default_acl(int folder)
{
    return ::fgetxattr(folder, "system.posix_acl_default", nullptr, 0) > 0;
}

// The process's umask, read without changing it (other threads may be creating files).
std::optional<mode_t> current_umask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    return std::nullopt;
}

void extractor::met(const open_folders::opened& f, bool root)
{
    // A folder this run made holds nothing left by earlier runs; it has a default ACL only when
    // it inherited one.
    if (f.created) {
        if (m_umask && has_default_acl(f.fd)) m_umask.reset();
    } else if (f.fresh || (root && !m_root_cleaned)) {
        m_root_cleaned |= root;
        clean_once(f.fd);
    }
}

void extractor::clean_once(int folder)
{
    struct stat st
    {
    };
    if (::fstat(folder, &st) != 0 || !m_cleaned.insert({st.st_dev, st.st_ino}).second) return;
    if (has_default_acl(folder)) m_umask.reset();
    remove_stale_temp_files(folder);
}

outcome extractor::finish(entry_stats& stats, outcome o)
{
    if (!m_emit.stats(TARN_MSG_DONE, stats)) return outcome::fatal;
    return o;
}

outcome extractor::skip(const cd_entry& e, entry_stats& stats, std::uint8_t reason)
{
    if (!m_emit.skipping(e.name, reason)) return outcome::fatal;
    return finish(stats, outcome::skipped);
}

outcome extractor::fail_writing(const cd_entry& e, entry_stats& stats, int error)
{
    if (disk_is_full(error)) {
        m_fatal = result::disk_full;
        return outcome::fatal;
    }
    return skip(e, stats, TARN_SKIP_CANNOT_OPEN);
}

bool extractor::locate(const std::vector<std::string>& folders, std::string leaf, bool create,
                       target& t)
{
    open_folders::opened f = m_folders->open(folders, create);
    if (f.fd < 0) return false;
    met(f, folders.empty());
    t.folder = f.fd;
    t.leaf = std::move(leaf);
    t.exists =
        m_look_first && ::fstatat(t.folder, t.leaf.c_str(), &t.existing, AT_SYMLINK_NOFOLLOW) == 0;
    return true;
}

bool extractor::passed_over(const cd_entry& e, const target& t) const
{
    if (m_options.freshen && !t.exists) return true;
    if ((m_options.freshen || m_options.update) && t.exists &&
        !newer_than(entry_mtime(e), t.existing.st_mtim.tv_sec))
        return true;
    return t.exists && m_options.overwrite == overwrite_mode::never;
}

std::optional<outcome> extractor::settle_existing(const cd_entry& e, entry_stats& stats, target& t)
{
    std::vector<std::string> asked;
    std::string shown = e.name;
    while (t.exists && m_options.overwrite == overwrite_mode::ask) {
        asked.push_back(shown);
        replace_answer answer;
        if (!m_emit.replace(shown, 0, answer)) return outcome::fatal;
        if (answer.new_name.empty()) {
            if (answer.replace) return std::nullopt;
            return finish(stats, outcome::passed_over);
        }
        std::optional<extract_path> renamed = clean_extract_path(answer.new_name, false);
        if (!renamed) return skip(e, stats, TARN_SKIP_CANNOT_OPEN);
        if (!locate(renamed->folders, renamed->leaf, true, t)) return fail_writing(e, stats, errno);
        shown = answer.new_name;
        if (t.exists && std::find(asked.begin(), asked.end(), shown) != asked.end())
            return finish(stats, outcome::passed_over);
    }
    return std::nullopt;
}

outcome extractor::extract_folder(std::size_t index)
{
    const cd_entry& e = m_archive.entries[index];
    std::optional<extract_path> path = entry_path(e, false);
    entry_stats stats = make_entry_stats(e);
    std::vector<std::string> parts;
    if (path) {
        parts = path->folders;
        parts.push_back(path->leaf);
        if (m_options.freshen) return outcome::passed_over;
        if (m_options.update && open_folder(m_root.get(), parts, false))
            return outcome::passed_over;
    }
    if (!m_emit.stats(TARN_MSG_EXTRACTING, stats)) return outcome::fatal;
    if (!path || entry_is_symlink(e)) return skip(e, stats, TARN_SKIP_CANNOT_OPEN);
    open_folders::opened f = m_folders->open(parts, true);
    if (f.fd < 0) return fail_writing(e, stats, errno);
    met(f, false);
    m_folder_times.push_back({std::move(parts), entry_mtime(e), entry_unix_permissions(e)});
    stats.set_progress(e.size);
    return finish(stats, outcome::extracted);
}

outcome extractor::extract_file(std::size_t index, std::size_t job)
{
    const cd_entry& e = m_archive.entries[index];
    entry_stats stats = make_entry_stats(e);
    auto drop_job = [&] {
        if (job != entry_runner::no_job) m_ahead->drop(job);
    };
    std::optional<extract_path> path = entry_path(e, m_options.junk_paths);
    target t;
    if (path && !entry_is_symlink(e)) {
        if (!locate(path->folders, path->leaf, !m_options.freshen, t)) {
            if (errno == ENOENT && m_options.freshen) {
                drop_job();
                return outcome::passed_over;
            }
            drop_job();
            if (!m_emit.stats(TARN_MSG_EXTRACTING, stats)) return outcome::fatal;
            return fail_writing(e, stats, errno);
        }
        if (passed_over(e, t)) {
            drop_job();
            return outcome::passed_over;
        }
    }
    if (!m_emit.stats(TARN_MSG_EXTRACTING, stats)) return outcome::fatal;
    if (!path || entry_is_symlink(e)) {
        // Names that would leave the destination and links are never written.
        drop_job();
        return skip(e, stats, TARN_SKIP_CANNOT_OPEN);
    }
    if (auto settled = settle_existing(e, stats, t)) {
        drop_job();
        return *settled;
    }

    output_file out;
    mode_t mode = file_mode(e);
    bool exact = entry_unix_permissions(e).has_value() && (!m_umask || (mode & *m_umask) != 0);
    out.prepare(t.folder, t.leaf, mode, t.exists, exact);
    decode_status s = m_runner->run(index, job, stats, out);
    if (s == decode_status::stopped) return outcome::fatal;
    if (s == decode_status::sink_failed) return fail_writing(e, stats, out.error());
    if (s != decode_status::ok) return skip(e, stats, skip_reason(s));
    if (!out.commit(entry_mtime(e))) return fail_writing(e, stats, out.error());
    return finish(stats, outcome::extracted);
}

// Paths in reverse order, so a folder comes after everything below it: a parent whose stored bits
// forbid entering it is changed last, and neighbours share the folders they open.
void extractor::set_folder_times()
{
    std::stable_sort(m_folder_times.begin(), m_folder_times.end(),
                     [](const folder_time& a, const folder_time& b) { return a.parts > b.parts; });
    m_folders->clear();
    for (const folder_time& f : m_folder_times) {
        int fd = m_folders->open(f.parts, false).fd;
        if (fd < 0) continue;
        struct timespec times[2];
        times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(f.mtime);
        times[0].tv_nsec = times[1].tv_nsec = 0;
        ::futimens(fd, times);
        if (f.permissions) ::fchmod(fd, static_cast<mode_t>(*f.permissions));
    }
    m_folders->clear();
}

std::uint32_t extractor::run()
{
    m_root = open_destination_root(m_options.destination);
    if (!m_root) return result::no_access;
    m_folders.emplace(m_root.get());
    m_umask = current_umask();
    m_look_first =
        m_options.overwrite != overwrite_mode::always || m_options.freshen || m_options.update;
    std::vector<std::size_t> selected =
        select_entries(m_archive, m_options.filter, m_options.junk_paths);
    if (!m_emit.count(static_cast<std::int32_t>(selected.size()))) return result::aborted;
    unmatched_names unmatched(m_options.names);
    for (const cd_entry& e : m_archive.entries)
        unmatched.note(e.name);
    if (selected.empty()) {
        if (!unmatched.report(m_emit)) return result::aborted;
        return unmatched.any() ? result::skipped : result::nothing_to_do;
    }

    std::vector<std::size_t> job_of(selected.size(), entry_runner::no_job);
    std::vector<std::size_t> ahead_indexes;
    for (std::size_t k = 0; k < selected.size(); ++k) {
        const cd_entry& e = m_archive.entries[selected[k]];
        // Large entries are decoded here, straight into their files, while the workers go on.
        if (entry_is_directory(e) || entry_is_symlink(e) ||
            large_path(e) != large_entry_path::none || !worth_decoding_ahead(e, m_options.password))
            continue;
        job_of[k] = ahead_indexes.size();
        ahead_indexes.push_back(selected[k]);
    }
    decode_ahead ahead(m_session.path(), m_session.file(), m_archive, std::move(ahead_indexes),
                       m_options.password);
    m_ahead = &ahead;
    password_state passwords{m_options.password, {}, false};
    m_runner.emplace(m_emit, m_session, passwords, &ahead);

    std::size_t extracted = 0, skipped = 0;
    for (std::size_t k = 0; k < selected.size(); ++k) {
        std::size_t index = selected[k];
        outcome o = entry_is_directory(m_archive.entries[index]) ? extract_folder(index)
                                                                 : extract_file(index, job_of[k]);
        if (o == outcome::fatal) {
            set_folder_times();
            return m_fatal != result::ok ? m_fatal : result::aborted;
        }
        extracted += o == outcome::extracted;
        skipped += o == outcome::skipped;
    }
    set_folder_times();
    if (!unmatched.report(m_emit)) return result::aborted;
    if (skipped || unmatched.any()) return result::skipped;
    if (extracted == 0 && (m_options.freshen || m_options.update)) return result::nothing_to_do;
    return result::ok;
}

} // namespace

std::uint32_t run_extract(const unzip_options& options, const archive_session& session,
                          emitter& emit)
{
    return extractor(options, session, emit).run();
}

} // namespace tarn
