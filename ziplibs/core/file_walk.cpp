#include "file_walk.h"

#include "pattern.h"
#include "unique_fd.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <tuple>

namespace tarn {

namespace {

std::string join(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder == ".") return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string last_part(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

class walker
{
public:
    walker(const walk_options& options,
           const std::function<bool(const std::string&, const struct stat&)>& ignore)
        : m_options(options), m_ignore(ignore)
    {
    }

    void name(const std::string& n)
    {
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
            m_result.problems.emplace_back(p, errno == ENOENT || errno == ENOTDIR ? 0 : 4);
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
        if (::stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
        walk(slash == std::string::npos ? "" : root, "", &pattern);
    }

    bool selected(const std::string* pattern, const std::string& below) const
    {
        if (!pattern) return true;
        return pattern_match(*pattern, below) ||
               (m_options.recurse && pattern_match(*pattern, last_part(below)));
    }

    // Lists folder (its path as met) and, when recursing, everything below it.
    void walk(const std::string& folder, const std::string& below, const std::string* pattern)
    {
        std::string here = join(folder, below);
        if (here.empty()) here = ".";
        struct stat fst
        {
        };
        // Each folder once per pattern: the explorer names a tree's subfolders by masks and also
        // walks the tree, and a folder reached twice must not be listed twice.
        if (::stat(here.c_str(), &fst) != 0 ||
            !m_folders_walked.insert({fst.st_dev, fst.st_ino, pattern ? *pattern : std::string()})
                 .second)
            return;
        DIR* dir = ::opendir(here.c_str());
        if (!dir) return;
        std::vector<std::string> names;
        while (dirent* d = ::readdir(dir)) {
            std::string n = d->d_name;
            if (n != "." && n != "..") names.push_back(std::move(n));
        }
        ::closedir(dir);
        if (!pattern || m_options.recurse) m_result.walked_folders.push_back(here);
        for (const std::string& n : names) {
            if (n[0] == '.' && !m_options.hidden) continue;
            std::string rel = below.empty() ? n : below + "/" + n;
            std::string full = join(folder, rel);
            struct stat lst
            {
            }, st{};
            if (::lstat(full.c_str(), &lst) != 0) continue;
            bool link = S_ISLNK(lst.st_mode);
            if (::stat(full.c_str(), &st) != 0) continue; // a dangling link
            if (S_ISDIR(st.st_mode)) {
                if (selected(pattern, rel) || m_options.recurse) folder_entry(full, st);
                if (m_options.recurse && !link) walk(folder, rel, pattern);
            } else if (S_ISREG(st.st_mode) && selected(pattern, rel)) {
                file(full, st, false);
            }
        }
    }

    void folder_entry(const std::string& p, const struct stat& st)
    {
        if (!m_options.folders || !m_seen.insert({st.st_dev, st.st_ino}).second) return;
        m_result.found.push_back({p, true, false, st});
    }

    void file(const std::string& p, const struct stat& st, bool named)
    {
        if (m_ignore && m_ignore(p, st)) return;
        if (!S_ISREG(st.st_mode)) {
            if (named) m_result.problems.emplace_back(p, 4);
            return;
        }
        if (m_seen.count({st.st_dev, st.st_ino})) return;
        // Opened once now, so a file that cannot be read is a skip, not a failed archive.
        unique_fd fd(::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (!fd) {
            m_result.problems.emplace_back(p, errno == ENOENT ? 0 : 4);
            return;
        }
        m_seen.insert({st.st_dev, st.st_ino});
        m_result.found.push_back({p, false, named, st});
    }

    const walk_options& m_options;
    const std::function<bool(const std::string&, const struct stat&)>& m_ignore;
    walk_result m_result;
    std::set<std::pair<dev_t, ino_t>> m_seen;
    std::set<std::tuple<dev_t, ino_t, std::string>> m_folders_walked;
};

} // namespace

walk_result walk_names(const std::vector<std::string>& names, const walk_options& options,
                       const std::function<bool(const std::string&, const struct stat&)>& ignore)
{
    walker w(options, ignore);
    for (const std::string& n : names)
        w.name(n);
    return w.take();
}

} // namespace tarn
