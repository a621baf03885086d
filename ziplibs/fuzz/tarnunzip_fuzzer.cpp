// libFuzzer target: any bytes, read as an archive, go through every tarnunzip operation (list,
// test, comment, extract with -o) and must end in a result code of the documented set, with every
// record well formed and nothing written outside the extraction folder.
#include "tarn.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void violation(const char* what, const char* detail = "")
{
    std::fprintf(stderr, "tarnunzip_fuzzer: %s %s\n", what, detail);
    std::abort();
}

void require(bool condition, const char* what, const char* detail = "")
{
    if (!condition) violation(what, detail);
}

// Reads every byte of a text the library hands over, so a bad pointer or a missing terminator
// shows up under AddressSanitizer here and not in some later copy.
size_t touch(const char* text, size_t length)
{
    volatile unsigned sum = 0;
    for (size_t i = 0; i < length; ++i)
        sum = sum + static_cast<unsigned char>(text[i]);
    return length;
}

size_t touch_name(const char* name)
{
    require(name != nullptr, "record without a name");
    return touch(name, std::strlen(name));
}

struct scratch
{
    std::string root; // holds the archive and the chain down to the extraction folder
    std::string archive;
    std::string destination; // root/l1/l2/l3/out: an escape of up to three levels is seen
};

scratch& workspace()
{
    static scratch space = [] {
        scratch s;
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tarnunzip-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data()))
            violation("cannot create the scratch folder", pattern.c_str());
        s.root = pattern;
        s.archive = s.root + "/input.zip";
        s.destination = s.root + "/l1/l2/l3/out";
        return s;
    }();
    return space;
}

int remove_one(const char* path, const struct stat*, int, FTW*)
{
    // Entries may have been created without write or execute permission for their owner.
    chmod(path, 0700);
    return ::remove(path);
}

void remove_tree(const std::string& path)
{
    nftw(path.c_str(), remove_one, 16, FTW_DEPTH | FTW_PHYS);
}

void make_folders(const scratch& s)
{
    std::string path = s.root;
    for (const char* part : {"/l1", "/l2", "/l3", "/out"}) {
        path += part;
        if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            violation("cannot create", path.c_str());
    }
}

std::set<std::string> children(const std::string& folder)
{
    std::set<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) violation("scratch folder vanished", folder.c_str());
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.insert(name);
    }
    closedir(dir);
    return names;
}

int refuse_links(const char* path, const struct stat* info, int, FTW*)
{
    if (S_ISLNK(info->st_mode)) violation("extraction created a link", path);
    if (!S_ISREG(info->st_mode) && !S_ISDIR(info->st_mode))
        violation("extraction created something that is neither file nor folder", path);
    return 0;
}

// Every folder on the way down holds exactly the next one, and the extracted tree holds no link.
void check_confinement(const scratch& s)
{
    const std::pair<std::string, std::set<std::string>> expected[] = {
        {s.root, {"input.zip", "l1"}},
        {s.root + "/l1", {"l2"}},
        {s.root + "/l1/l2", {"l3"}},
        {s.root + "/l1/l2/l3", {"out"}},
    };
    for (const auto& [folder, names] : expected)
        if (children(folder) != names) violation("something was written outside", folder.c_str());
    nftw(s.destination.c_str(), refuse_links, 16, FTW_PHYS);
}

struct call_state
{
    std::set<std::string> password_asked;
};

void check_stats(const tarn_stats& stats)
{
    touch_name(stats.name);
    require(stats.ratio <= 100, "ratio above 100", stats.name);
    require(stats.progress <= 100, "progress above 100", stats.name);
    if (stats.comment_length > 0) {
        require(stats.comment != nullptr, "comment length without comment", stats.name);
        touch(stats.comment, stats.comment_length);
    }
}

int32_t callback(int32_t message, void* data, void* user)
{
    auto& state = *static_cast<call_state*>(user);
    require(data != nullptr, "message without data");
    switch (message) {
    case TARN_MSG_TESTING:
    case TARN_MSG_EXTRACTING:
    case TARN_MSG_LISTING:
    case TARN_MSG_DONE:
    case TARN_MSG_STATUS:
        check_stats(*static_cast<const tarn_stats*>(data));
        break;
    case TARN_MSG_COUNT:
        require(*static_cast<const int32_t*>(data) >= 0, "negative count");
        break;
    case TARN_MSG_SKIPPING: {
        const auto& skip = *static_cast<const tarn_skipping*>(data);
        touch_name(skip.name);
        require(skip.reason <= TARN_SKIP_CORRUPT, "unknown skip reason", skip.name);
        break;
    }
    case TARN_MSG_COMMENT: {
        const auto& comment = *static_cast<const tarn_comment_delivered*>(data);
        require(comment.length == 0 || comment.text != nullptr, "comment length without text");
        if (comment.length > 0) touch(comment.text, comment.length);
        break;
    }
    case TARN_MSG_REPLACE: {
        // Extraction runs with -o into an empty folder, yet duplicate names can still meet.
        auto& question = *static_cast<tarn_replace*>(data);
        touch_name(question.name);
        require(question.new_name != nullptr, "replace question without a name buffer");
        question.decision = 1;
        break;
    }
    case TARN_MSG_PASSWORD: {
        // A wrong password once per entry, then skip: the library must not ask forever.
        auto& question = *static_cast<tarn_password*>(data);
        require(question.password != nullptr, "password question without a buffer");
        if (state.password_asked.insert(question.name ? question.name : "").second) {
            std::strcpy(question.password, "wrong");
            question.status = TARN_PWD_TRY;
        } else {
            question.status = TARN_PWD_SKIP;
        }
        break;
    }
    default:
        violation("message the reading library never sends");
    }
    return 0;
}

void run(std::initializer_list<const char*> arguments)
{
    static const std::set<uint32_t> documented = {0,   10,  40,  100, 110, 120, 150, 160, 180,
                                                  190, 200, 210, 280, 350, 370, 380, 400, 410};
    call_state state;
    const uint32_t result =
        tarnunzip(TARN_INTERFACE_VERSION, static_cast<int32_t>(arguments.size()), arguments.begin(),
                  callback, &state);
    require((result >> 16) == 0, "high half of the result is not zero");
    if (!documented.count(result)) {
        char code[16];
        std::snprintf(code, sizeof code, "%u", result);
        violation("undocumented result code", code);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    scratch& s = workspace();
    remove_tree(s.root + "/l1");
    make_folders(s);
    const int fd = open(s.archive.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) violation("cannot write the archive", s.archive.c_str());
    for (size_t done = 0; done < size;) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) violation("cannot write the archive", s.archive.c_str());
        done += static_cast<size_t>(n);
    }
    close(fd);

    const char* archive = s.archive.c_str();
    run({"", "-v", archive});
    run({"", "-t", archive});
    run({"", "-z", archive});
    run({"", "-o", archive, "-d", s.destination.c_str()});
    check_confinement(s);
    return 0;
}
