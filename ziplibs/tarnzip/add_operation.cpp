// Add, freshen and update: which files become which entries, then one write of the archive.
#include "append_journal.h"
#include "archive_change.h"
#include "directory_trim.h"
#include "dostime.h"
#include "entry_info.h"
#include "entry_source.h"
#include "file_io.h"
#include "file_walk.h"
#include "name_filter.h"
#include "operations.h"
#include "removable_drive.h"
#include "result_codes.h"
#include "split_writer.h"
#include "unique_fd.h"
#include "utf8.h"
#include "volume_label.h"

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

namespace tarn {

namespace {

bool stored_uncompressed(const std::string& name, const std::vector<std::string>& suffixes)
{
    std::string lower;
    for (char c : name)
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return std::any_of(suffixes.begin(), suffixes.end(), [&](const std::string& s) {
        return lower.size() > s.size() && lower.compare(lower.size() - s.size(), s.size(), s) == 0;
    });
}

// Files under /proc say they are empty and still have contents.
bool has_contents(const std::string& path)
{
    unique_fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    char c;
    return fd && ::read(fd.get(), &c, 1) == 1;
}

std::string resolved(const std::string& path)
{
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

// Whether `inner` is `outer` or lies below it (both resolved paths).
bool within(const std::string& inner, const std::string& outer)
{
    if (inner.empty() || outer.empty()) return false;
    if (outer == "/") return true;
    return inner == outer ||
           (inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
            inner[outer.size()] == '/');
}

class add_run
{
public:
    add_run(const zip_options& options, emitter& emit) : m_options(options), m_emit(emit) {}

    std::uint32_t run()
    {
        std::string folder = folder_of(real_file_path(m_options.archive));
        m_spanning = m_options.multidisk && on_removable_drive(folder);
        // Clearing disks is for the disks of a spanned set only.
        if (m_options.clear_disks && !m_spanning) return result::no_access;
        // A split set is added to as one archive, and written again as a set.
        if (m_options.multidisk) {
            split_view::ask_fn ask;
            if (m_emit.listens())
                ask = [this](std::uint32_t number) {
                    return m_emit.new_disk(static_cast<std::int32_t>(number));
                };
            m_change.read_split_sets(std::move(ask));
        }
        std::uint32_t code =
            m_change.open(m_options.archive, !m_options.freshen, m_options.temp_folder);
        if (code == result::no_archive && m_options.freshen) return result::nothing_to_do;
        if (code != result::ok) return code;
        if (m_options.names.empty()) return result::nothing_to_do;
        if (m_spanning) m_change.write_temp_in(spanning_temp_folder());

        walk_result walked = walk();
        for (const auto& [path, reason] : walked.problems) {
            m_skipped = true;
            if (!m_emit.skipping(path, reason)) return result::aborted;
        }
        if (std::uint32_t c = plan(walked); c != result::ok) return c;
        if (m_items.empty()) return m_skipped ? result::skipped : result::nothing_to_do;
        if (m_options.move && removes_archive_folder(walked)) return result::removes_parent;
        if (!m_emit.count(static_cast<std::int32_t>(m_items.size()))) return result::aborted;

        code = write_with_retries();
        if (code != result::ok) return code;
        if (m_options.move) remove_sources(walked);
        return m_skipped ? result::skipped : result::ok;
    }

private:
    walk_result walk()
    {
        struct stat archive_st
        {
        };
        ::fstat(m_change.fd(), &archive_st);
        std::string side = "." + base_name_of(m_options.archive) + ".tarn-";
        std::string journal = base_name_of(journal_path(m_options.archive));
        auto ignore = [&](const std::string& path, const struct stat& st) {
            if (st.st_dev == archive_st.st_dev && st.st_ino == archive_st.st_ino) return true;
            std::string name = base_name_of(path);
            return name == journal || name.compare(0, side.size(), side) == 0;
        };
        walk_options w{m_options.recurse, m_options.hidden, m_options.folder_entries};
        return walk_names(m_options.names, w, ignore);
    }

    // The name a path is stored under: the path as given without a leading '/' and without
    // "." and ".." parts, or only its last part with -j.
    std::string stored_name(const std::string& path, bool directory) const
    {
        std::vector<std::string> parts = path_parts(path);
        std::erase(parts, std::string(".."));
        if (parts.empty()) return {};
        std::string name;
        if (m_options.junk_paths) {
            name = parts.back();
        } else {
            for (const std::string& p : parts)
                name += (name.empty() ? "" : "/") + p;
        }
        return directory ? name + "/" : name;
    }

    std::uint32_t plan(const walk_result& walked)
    {
        std::map<std::string, std::size_t> existing;
        for (std::size_t i = 0; i < m_change.archive().entries.size(); ++i)
            existing.emplace(m_change.archive().entries[i].name, i);
        name_filter filter({}, m_options.includes, m_options.excludes);
        std::map<std::string, std::string> taken; // stored name -> path
        for (const found_path& f : walked.found) {
            add_item item;
            item.path = f.path;
            item.directory = f.directory;
            item.st = f.st;
            item.stored_name = stored_name(f.path, f.directory);
            if (item.stored_name.empty()) continue;
            if (!filter.selects(stored_name_unjunked(f))) continue;
            if (!f.directory && m_options.from_date && f.st.st_mtim.tv_sec < *m_options.from_date)
                continue;
            auto [it, fresh] = taken.emplace(item.stored_name, f.path);
            if (!fresh) return result::repeated_names;
            auto old = existing.find(item.stored_name);
            if (old != existing.end()) {
                if (f.directory) continue; // an existing folder entry has nothing to replace
                const cd_entry& e = m_change.archive().entries[old->second];
                bool newer = newer_than(f.st.st_mtim.tv_sec, entry_mtime(e));
                if ((m_options.freshen || m_options.update) && !newer) continue;
                item.replaces = true;
                item.replaced_index = old->second;
            } else if (m_options.freshen) {
                continue;
            }
            item.level = (f.directory || (f.st.st_size == 0 && !has_contents(f.path)) ||
                          stored_uncompressed(item.stored_name, m_options.stored_suffixes))
                             ? 0
                             : m_options.level;
            m_items.push_back(std::move(item));
        }
        if (m_options.volume_label && !walked.found.empty())
            add_volume_label(walked.found.front().st.st_dev, existing);
        // libzip writes replaced entries where they stand and new ones at the end: the
        // pipeline must produce them in that order.
        std::stable_sort(m_items.begin(), m_items.end(), [](const add_item& a, const add_item& b) {
            std::size_t ia = a.replaced_index.value_or(SIZE_MAX),
                        ib = b.replaced_index.value_or(SIZE_MAX);
            return ia < ib;
        });
        return result::ok;
    }

    std::string stored_name_unjunked(const found_path& f) const
    {
        std::string p = f.path;
        while (!p.empty() && p.front() == '/')
            p.erase(0, 1);
        return f.directory ? p + "/" : p;
    }

    void add_volume_label(dev_t device, const std::map<std::string, std::size_t>& existing)
    {
        std::string label = volume_label_of(device);
        if (label.empty() || existing.count(label)) return;
        add_item item;
        item.stored_name = label;
        item.volume_label = true;
        item.level = 0;
        item.st.st_mode = S_IFREG | 0644;
        item.st.st_mtim.tv_sec = ::time(nullptr);
        m_items.push_back(std::move(item));
    }

    bool removes_archive_folder(const walk_result& walked) const
    {
        std::string archive_folder = resolved(folder_of(m_options.archive));
        for (const std::string& f : walked.walked_folders)
            if (within(archive_folder, resolved(f))) return true;
        return false;
    }

    // A new entry whose file cannot be read after all costs that file alone: it was reported
    // as skipped and its record is left out of the directory before the change is committed.
    // Only when the file of a replaced entry cannot be read is the change made again, without
    // that file, so that the old entry stays.
    std::uint32_t write_with_retries()
    {
        for (;;) {
            std::uint32_t code = write_once();
            if (code == result::ok) {
                if (std::any_of(m_items.begin(), m_items.end(),
                                [](const add_item& i) { return i.read_error != 0; }))
                    m_skipped = true;
                return code;
            }
            if (m_emit.stopped()) return result::aborted;
            if (m_nothing_written) return m_skipped = true, result::skipped;
            auto failed = std::find_if(m_items.begin(), m_items.end(), [](const add_item& i) {
                return i.read_error != 0 && i.replaces;
            });
            if (failed == m_items.end()) return code;
            m_skipped = true;
            std::uint8_t reason = failed->read_error == ENOENT ? 0 : 4;
            if (!m_emit.skipping(failed->path, reason)) return result::aborted;
            m_items.erase(failed);
            if (m_items.empty()) return result::skipped;
        }
    }

    // Takes the entries of unreadable files out of the directory (when no entry of this add is
    // left, the change is dropped instead), and mends what libzip writes at the ZIP64 limits.
    bool finish_directory(archive_output& out)
    {
        std::set<std::string> dropped;
        for (const add_item& i : m_items)
            if (i.read_error != 0) dropped.insert(i.stored_name);
        if (!dropped.empty() && dropped.size() == m_items.size()) {
            m_nothing_written = true;
            return false;
        }
        if (dropped.empty() && !near_zip64_limits(out)) return true;
        return drop_directory_records(out, dropped).has_value();
    }

    // Whether a size or offset in the archive may reach 0xFFFFFFFF.
    bool near_zip64_limits(const archive_output& out) const
    {
        constexpr std::uint64_t limit = 0xFFFFFFFFull;
        if (out.end() >= limit) return true;
        for (const cd_entry& e : m_change.archive().entries)
            if (e.size >= limit || e.compressed_size >= limit) return true;
        return std::any_of(m_items.begin(), m_items.end(), [](const add_item& i) {
            return static_cast<std::uint64_t>(i.st.st_size) + growth_limit >= limit;
        });
    }

    std::uint32_t write_once()
    {
        bool replaces = std::any_of(m_items.begin(), m_items.end(),
                                    [](const add_item& i) { return i.replaces; });
        std::uint64_t expected = m_change.archive().file_size;
        for (const add_item& i : m_items)
            expected += static_cast<std::uint64_t>(i.st.st_size) + 1024;
        m_split_result.reset();
        m_change.before_commit([this](archive_output& out) {
            return finish_directory(out) && (!m_options.multidisk || keep_unsplit(out));
        });
        // A split set is laid out from a whole new archive, never written in place.
        bool in_place = !replaces && !m_options.multidisk;
        if (std::uint32_t code = m_change.open_zip(expected, in_place); code != result::ok)
            return code;

        std::vector<compress_input> inputs;
        for (add_item& i : m_items) {
            i.read_error = 0;
            i.pipeline_file.reset();
            if (i.directory || i.volume_label) continue;
            i.pipeline_file = inputs.size();
            inputs.push_back({i.path, static_cast<std::uint64_t>(i.st.st_size), i.level});
        }
        compress_pipeline pipeline(std::move(inputs),
                                   std::max(1u, std::thread::hardware_concurrency()));
        std::vector<std::unique_ptr<entry_source>> sources;
        for (add_item& i : m_items) {
            bool encrypted = m_options.encrypt && !i.directory && !i.volume_label;
            if (i.pipeline_file && pipeline.stored(*i.pipeline_file)) i.level = 0;
            sources.push_back(std::make_unique<entry_source>(i, &pipeline, m_emit, encrypted));
            if (std::uint32_t code = stage(i, *sources.back(), encrypted); code != result::ok) {
                m_change.discard_zip();
                return code;
            }
        }
        std::uint32_t code = m_change.close_zip();
        pipeline.stop();
        return m_split_result.value_or(code);
    }

    // Spanning writes the whole new archive first where it does not take the disk's room.
    std::string spanning_temp_folder() const
    {
        if (!m_options.temp_folder.empty()) return m_options.temp_folder;
        const char* tmp = std::getenv("TMPDIR");
        return tmp && *tmp ? tmp : "/tmp";
    }

    // The room of the volume about to be written: when spanning, the disk's free space less a
    // reserve for the file system (after clearing it with -&); else the fixed size of -s, or
    // one volume for the whole archive.
    std::uint64_t volume_room(std::uint32_t) const
    {
        constexpr std::uint64_t reserve = 64 * 1024;
        if (!m_spanning) return m_options.volume_size ? m_options.volume_size : UINT64_MAX;
        std::string folder = folder_of(m_change.path());
        if (m_options.clear_disks) remove_files_in(folder);
        struct statvfs fs
        {
        };
        if (::statvfs(folder.c_str(), &fs) != 0) return 0;
        std::uint64_t free = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
        return free > reserve ? free - reserve : 0;
    }

    // With multidisk: an archive that fits one volume is committed as it is (true); a larger
    // one is laid out as a split set in place of the archive, and the whole archive written
    // first is dropped (false, with the outcome in m_split_result).
    bool keep_unsplit(archive_output& out)
    {
        cd_archive written;
        if (!out.settle()) {
            m_split_result = out.failure() ? out.failure() : result::no_access;
            return false;
        }
        if (scan_archive(out.fd(), written) != scan_status::ok) {
            m_split_result = result::bad_archive;
            return false;
        }
        if (written.file_size <= volume_room(0)) return true;
        split_settings settings;
        settings.archive = m_change.path();
        settings.room = [this](std::uint32_t disk) { return volume_room(disk); };
        if (m_spanning)
            settings.next_disk = [this](std::uint32_t number) {
                return m_emit.new_disk(static_cast<std::int32_t>(number));
            };
        m_split_result = write_split_set(out.fd(), written, settings);
        return false;
    }

    // Puts one item into the libzip handle with its name, data, time, attributes and method.
    std::uint32_t stage(add_item& item, entry_source& source, bool encrypted)
    {
        zip_t* za = m_change.zip();
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* src = source.create(&error);
        zip_error_fini(&error);
        if (!src) return result::no_memory;
        zip_int64_t index;
        if (item.replaces) {
            index = static_cast<zip_int64_t>(*item.replaced_index);
            if (zip_file_replace(za, *item.replaced_index, src, 0) != 0) index = -1;
        } else {
            zip_flags_t flags = utf8::valid(item.stored_name) ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_GUESS;
            index = zip_file_add(za, item.stored_name.c_str(), src, flags);
        }
        if (index < 0) {
            zip_source_free(src);
            return result::no_memory;
        }
        auto i = static_cast<zip_uint64_t>(index);
        bool ok = true;
        if (item.volume_label) {
            ok = zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_DOS, TARN_ATTR_VOLUME) == 0;
        } else {
            std::uint32_t dos =
                (item.directory ? 0x10 : 0) | ((item.st.st_mode & S_IWUSR) ? 0 : 0x01);
            ok = zip_file_set_external_attributes(
                     za, i, 0, ZIP_OPSYS_UNIX,
                     (static_cast<std::uint32_t>(item.st.st_mode) << 16) | dos) == 0;
        }
        ok = ok && set_timestamp(za, i, item.st.st_mtim.tv_sec, item.replaces);
        if (item.level == 0)
            ok = ok && zip_set_file_compression(za, i, ZIP_CM_STORE, 0) == 0;
        else if (item.replaces)
            ok = ok && zip_set_file_compression(za, i, ZIP_CM_DEFLATE, 0) == 0;
        if (encrypted)
            ok = ok && zip_file_set_encryption(za, i, ZIP_EM_TRAD_PKWARE,
                                               m_options.password.c_str()) == 0;
        else if (item.replaces)
            ok = ok && zip_file_set_encryption(za, i, ZIP_EM_NONE, nullptr) == 0;
        return ok ? result::ok : result::no_memory;
    }

    // The 0x5455 field carries the exact second; the DOS fields come from the source's STAT.
    static bool set_timestamp(zip_t* za, zip_uint64_t i, std::int64_t mtime, bool replaces)
    {
        constexpr zip_flags_t both = ZIP_FL_LOCAL | ZIP_FL_CENTRAL;
        if (replaces) {
            // The old entry's times would contradict the new data's.
            zip_file_extra_field_delete_by_id(za, i, extra_timestamp, ZIP_EXTRA_FIELD_ALL, both);
            zip_file_extra_field_delete_by_id(za, i, extra_ntfs, ZIP_EXTRA_FIELD_ALL, both);
        }
        if (mtime < INT32_MIN || mtime > INT32_MAX) return true;
        auto t = static_cast<std::uint32_t>(static_cast<std::int32_t>(mtime));
        const zip_uint8_t ut[5] = {1, static_cast<zip_uint8_t>(t), static_cast<zip_uint8_t>(t >> 8),
                                   static_cast<zip_uint8_t>(t >> 16),
                                   static_cast<zip_uint8_t>(t >> 24)};
        return zip_file_extra_field_set(za, i, extra_timestamp, ZIP_EXTRA_FIELD_NEW, ut, sizeof ut,
                                        both) == 0;
    }

    // -m: only now that the archive is complete, and only what was stored: a file changed since
    // it was read stays, and so does every folder but those these deletions left empty.
    void remove_sources(const walk_result& walked)
    {
        std::set<std::string> emptied; // folders something was removed from
        for (const add_item& item : m_items) {
            if (item.directory || item.volume_label || item.read_error != 0) continue;
            struct stat now
            {
            };
            if (::stat(item.path.c_str(), &now) != 0 || now.st_ino != item.st.st_ino ||
                now.st_dev != item.st.st_dev || now.st_size != item.st.st_size ||
                now.st_mtim.tv_sec != item.st.st_mtim.tv_sec)
                continue;
            if (::unlink(item.path.c_str()) == 0) emptied.insert(folder_of(item.path));
        }
        std::vector<std::string> folders = walked.walked_folders;
        for (const add_item& item : m_items)
            if (item.directory) folders.push_back(lexical_path(item.path));
        // Deepest first, so a folder whose last subfolder went goes too.
        std::sort(folders.begin(), folders.end(),
                  [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
        for (const std::string& f : folders)
            if (emptied.count(f) && ::rmdir(f.c_str()) == 0) emptied.insert(folder_of(f));
    }

    const zip_options& m_options;
    emitter& m_emit;
    archive_change m_change;
    std::vector<add_item> m_items;
    bool m_skipped = false;
    bool m_nothing_written = false;              // every entry's file turned out unreadable
    std::optional<std::uint32_t> m_split_result; // the outcome of writing a split set
    bool m_spanning = false; // -! on a removable drive: volumes as large as each disk allows
};

} // namespace

std::uint32_t run_add(const zip_options& options, emitter& emit)
{
    add_run run(options, emit);
    return run.run();
}

} // namespace tarn
