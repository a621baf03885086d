/*
 * Checks, before an archive operation, whether the archive or the destination can be read or
 * written, and returns a readable explanation, or an empty string when nothing is wrong. Each
 * check stats the path and calls access(). Parent folders are found from the text alone by
 * parent_of and walked upward by nearest_existing.
 */
#include "access_problem.h"

#include "display_name.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tarn::cli {

namespace {

// Trailing slashes are dropped first: "a/b/" gives "a", "/x" gives "/" and "x" gives ".".
std::string parent_of(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const std::size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : trimmed.substr(0, slash);
}

// The first folder of path (itself, else its parents) that exists.
std::string nearest_existing(std::string path)
{
    struct stat st
    {
    };
    // Stops at "." or "/" even if stat fails there, so the loop always ends.
    while (::stat(path.c_str(), &st) != 0 && path != "." && path != "/")
        path = parent_of(path);
    return path;
}

// Reads errno as set by the caller's preceding failed access() check to choose between the two
// wordings.
std::string cannot_write(const std::string& what, const std::string& folder)
{
    std::string text = "cannot write " + what;
    if (errno == EROFS)
        text += ": " + display_name(folder) + " is on a read-only file system";
    else
        text += ": no permission to write in " + display_name(folder);
    return text;
}

} // namespace

std::string archive_is_folder(const std::string& archive)
{
    struct stat st
    {
    };
    if (::stat(archive.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return display_name(archive) + " is a folder, not a zip archive";
    return {};
}

std::string archive_access_problem(const std::string& archive, bool writing)
{
    const std::string shown = display_name(archive);
    struct stat st
    {
    };
    if (::stat(archive.c_str(), &st) == 0) {
        if (::access(archive.c_str(), R_OK) != 0) return "no permission to read " + shown;
        if (writing && ::access(archive.c_str(), W_OK) != 0) {
            if (errno == EROFS) return shown + " is on a read-only file system";
            return shown + " is read-only";
        }
        if (writing && ::access(parent_of(archive).c_str(), W_OK) != 0)
            return cannot_write("the new " + shown, parent_of(archive));
        return {};
    }
    // A missing archive is only a problem when it is to be created; the nearest existing ancestor
    // must then allow writing and searching.
    if (!writing) return {};
    const std::string folder = nearest_existing(parent_of(archive));
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return cannot_write(shown, folder);
    return {};
}

std::string destination_access_problem(const std::string& destination)
{
    const std::string folder = nearest_existing(destination.empty() ? "." : destination);
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return cannot_write("into " + display_name(destination.empty() ? "." : destination),
                            folder);
    return {};
}

} // namespace tarn::cli
