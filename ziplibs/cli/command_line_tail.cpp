/*
 * Builds the argument list handed to the library and decides which archive name is meant, using
 * stat to tell files, folders and missing paths apart; nothing here creates or changes a file.
 */
#include "command_line_tail.h"

#include <sys/stat.h>

namespace tarn::cli {

namespace {

// Any stat failure gives false, and a folder never counts as a file.
bool is_file(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool exists(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

std::vector<std::string> library_arguments(const std::string& password,
                                           const std::vector<std::string>& switches,
                                           const std::string& archive, const entry_lists& lists)
{
    std::vector<std::string> args{password};
    args.insert(args.end(), switches.begin(), switches.end());
    // Example: "-old" becomes "./-old"; a lone "-" stays as it is, since is_switch needs two
    // characters.
    args.push_back(is_switch(archive) ? "./" + archive : archive);
    args.insert(args.end(), lists.names.begin(), lists.names.end());
    if (!lists.includes.empty()) {
        args.emplace_back("-i");
        args.insert(args.end(), lists.includes.begin(), lists.includes.end());
    }
    if (!lists.excludes.empty()) {
        args.emplace_back("-x");
        args.insert(args.end(), lists.excludes.begin(), lists.excludes.end());
    }
    if (!lists.destination.empty()) {
        args.emplace_back("-d");
        args.push_back(lists.destination);
    }
    return args;
}

std::string existing_archive_name(const std::string& given)
{
    if (is_file(given)) return given;
    // Example: "k" with only k.zip present gives "k.zip"; with neither present, "k" comes back
    // unchanged.
    for (const char* suffix : {".zip", ".ZIP"})
        if (is_file(given + suffix)) return given + suffix;
    return given;
}

std::string new_archive_name(const std::string& given)
{
    if (given.empty() || exists(given)) return given;
    const std::size_t slash = given.rfind('/');
    const std::string last = slash == std::string::npos ? given : given.substr(slash + 1);
    // Only the part after the last slash is checked: "out.d/data" gets ".zip", while "data.tar"
    // and "out/" stay as given.
    if (last.empty() || last.find('.') != std::string::npos) return given;
    return given + ".zip";
}

} // namespace tarn::cli
