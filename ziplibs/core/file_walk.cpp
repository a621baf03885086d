/*
 * Turns the names an add gives into a walk_result through one walker per call of walk_names, which
 * keeps its state across all the names. m_seen lists a path once, m_reported reports it once, and
 * m_walking holds the folders on the current descent. name() makes each name lexical and sends it
 * to path() or mask(). These call walk(), which lists a folder first and then hands each name to
 * folder_entry, file or problem.
 */
#include "file_walk.h"

#include "pattern.h"
#include "unique_fd.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <set>

namespace tarn {

namespace {

std::string join(const std::string& folder, const std::string& name)
{
    // A folder of "" or "." adds nothing, so files a mask finds in the current folder come out as
    // "f.c", not "./f.c".
    if (folder.empty() || folder == ".") return name;
    if (name.empty()) return folder;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string last_part(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Why a path met on the way cannot be taken: 0 when it is gone, 4 otherwise.
std::uint8_t reason_for(int error)
{
    return error == ENOENT ? 0 : 4;
}

class walker
{
public:
    walker(const walk_options& options,
           const std::function<bool(const std::string&, const struct stat&)>& ignore)
        : m_options(options), m_ignore(ignore)
    {
    }

    void name(const std::string& given)
    {
        std::string n = lexical_path(given);
        if (has_wildcards(n))
            mask(n);
        else
            path(n);
    }

    walk_result take() { return std::move(m_result); }

private:
    void path(const std::string& p)
    {
        struct stat st
        {
        };
        if (::stat(p.c_str(), &st) != 0) {
            // ENOTDIR, as for "file/x", counts as gone, just like a missing path.
            problem(p, errno == ENOENT || errno == ENOTDIR ? 0 : 4);
            return;
        }
        if (S_ISDIR(st.st_mode)) {
            folder_entry(p, st);
            if (m_options.recurse) walk(p, "", nullptr);
            return;
        }
        file(p, st, true);
    }

    void mask(const std::string& m)
    {
        // The folder part is everything before the component holding the first wildcard.
        std::size_t wild = m.find_first_of("*?");
        std::size_t slash = m.rfind('/', wild);
        std::string root =
            slash == std::string::npos ? "." : (slash == 0 ? "/" : m.substr(0, slash));
        std::string pattern = slash == std::string::npos ? m : m.substr(slash + 1);
        struct stat st
        {
        };
        // A mask whose folder part is missing or not a folder matches nothing and reports nothing.
        if (::stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
        walk(slash == std::string::npos ? "" : root, "", &pattern);
    }

    bool selected(const std::string* pattern, const std::string& below) const
    {
        if (!pattern) return true;
        // With recurse a mask also matches a file's own name, so "*.c" takes "sub/a.c" through
        // "a.c".
        return pattern_match(*pattern, below) ||
               (m_options.recurse && pattern_match(*pattern, last_part(below)));
    }

    // Lists folder (its path as met) and, when recursing, everything below it. The real folders
    // being walked are kept on a stack, so a link back to one of them ends there.
    void walk(const std::string& folder, const std::string& below, const std::string* pattern)
    {
        std::string here = join(folder, below);
        if (here.empty()) here.assign(1, '.');
        struct stat fst
        {
        };
        if (::stat(here.c_str(), &fst) != 0) {
            problem(here, reason_for(errno));
            return;
        }
        // The stack is keyed by device and inode, so a folder reached through a link is recognised
        // as the same folder. It holds only the folders above the current one, entered here and
        // erased after the listing, so one folder met in two separate branches is walked in both.
        std::pair<dev_t, ino_t> id{fst.st_dev, fst.st_ino};
        if (m_walking.count(id)) {
            problem(here, 4); // a link back to a folder above it
            return;
        }
        std::vector<std::string> names;
        // The names are read and the stream closed before anything is visited, so the descent
        // holds at most one folder stream open.
        if (!list_folder(here, names)) return;
        // A one-level mask listing does not count its folder as walked; plain and recursive walks
        // do.
        if (!pattern || m_options.recurse) m_result.walked_folders.push_back(here);
        m_walking.insert(id);
        for (const std::string& n : names) {
            if (n[0] == '.' && !m_options.hidden) continue;
            std::string rel = below.empty() ? n : below + "/" + n;
            std::string full = join(folder, rel);
            struct stat st
            {
            };
            if (::stat(full.c_str(), &st) != 0) {
                // A dangling link, a name too long for the system, or gone since it was listed.
                int error = errno;
                struct stat lst
                {
                };
                // A dangling link fails stat with ENOENT, yet lstat still finds it, so it is
                // reported as 4 rather than as gone.
                bool dangling = ::lstat(full.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode);
                if (selected(pattern, rel) || m_options.recurse)
                    problem(full, dangling ? 4 : reason_for(error));
                continue;
            }
            if (S_ISDIR(st.st_mode)) {
                if (m_options.recurse && m_walking.count({st.st_dev, st.st_ino})) {
                    problem(full, 4); // a link back to a folder above it: a loop
                    continue;
                }
                if (selected(pattern, rel) || m_options.recurse) folder_entry(full, st);
                // A subfolder is entered even when the mask does not select it, so a recursive
                // mask still reaches the files below it.
                if (m_options.recurse) walk(folder, rel, pattern);
            } else if (selected(pattern, rel)) {
                file(full, st, false);
            }
        }
        m_walking.erase(id);
    }

    bool list_folder(const std::string& here, std::vector<std::string>& names)
    {
        DIR* dir = ::opendir(here.c_str());
        if (!dir) {
            problem(here, reason_for(errno));
            return false;
        }
        while (dirent* d = ::readdir(dir)) {
            std::string n = d->d_name;
            if (n != "." && n != "..") names.push_back(std::move(n));
        }
        ::closedir(dir);
        return true;
    }

    void folder_entry(const std::string& p, const struct stat& st)
    {
        // m_seen is shared with file(), so a folder that is named outright and also met in a walk
        // is listed once.
        if (!m_options.folders || !m_seen.insert(p).second) return;
        m_result.found.push_back({p, true, false, st});
    }

    void file(const std::string& p, const struct stat& st, bool named)
    {
        // The ignore callback runs first, so an ignored file is dropped without any problem being
        // reported.
        if (m_ignore && m_ignore(p, st)) return;
        if (m_seen.count(p)) return;
        if (!S_ISREG(st.st_mode)) {
            m_seen.insert(p);
            problem(p, 4); // a FIFO, socket or device: reading it could block or never end
            return;
        }
        // Opened once now, so a file that cannot be read is a skip, not a failed archive.
        unique_fd fd(::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (!fd) {
            problem(p, reason_for(errno));
            return;
        }
        // A path that cannot be opened is not marked seen, so meeting it again retries the open,
        // while problem() still reports it only once.
        m_seen.insert(p);
        m_result.found.push_back({p, false, named, st});
    }

    void problem(const std::string& p, std::uint8_t reason)
    {
        // The first reason recorded for a path is kept, and later ones for it are dropped.
        if (m_reported.insert(p).second) m_result.problems.emplace_back(p, reason);
    }

    const walk_options& m_options;
    const std::function<bool(const std::string&, const struct stat&)>& m_ignore;
    walk_result m_result;
    std::set<std::string> m_seen;
    std::set<std::string> m_reported;
    std::set<std::pair<dev_t, ino_t>> m_walking;
};

} // namespace

std::vector<std::string> path_parts(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        std::string part = path.substr(start, slash - start);
        start = slash + 1;
        if (!part.empty() && part != ".") parts.push_back(std::move(part));
    }
    return parts;
}

std::string lexical_path(const std::string& path)
{
    bool absolute = !path.empty() && path.front() == '/';
    std::vector<std::string> parts;
    for (std::string& part : path_parts(path)) {
        // A ".." pops a real part but not another "..", so "../../x" stays as it is; under the
        // root it is dropped, so "/../x" gives "/x".
        if (part == ".." && !parts.empty() && parts.back() != "..")
            parts.pop_back();
        else if (part != ".." || !absolute)
            parts.push_back(std::move(part)); // nothing is above the root
    }
    std::string out = absolute ? "/" : "";
    for (const std::string& p : parts) {
        if (!out.empty() && out != "/") out += '/';
        out += p;
    }
    return out.empty() ? "." : out;
}

walk_result walk_names(const std::vector<std::string>& names, const walk_options& options,
                       const std::function<bool(const std::string&, const struct stat&)>& ignore)
{
    walker w(options, ignore);
    for (const std::string& n : names)
        w.name(n);
    return w.take();
}

} // namespace tarn
