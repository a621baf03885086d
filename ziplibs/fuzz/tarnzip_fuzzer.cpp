// libFuzzer target of the writing library: any bytes, taken as an archive, are repaired (-F, -FF)
// and have an entry deleted (-d the first name listed, or a fixed name), each on a fresh copy.
// Every call must end in a documented result code; every success must leave an archive that the
// reading library tests without a failure it did not have before, holding exactly the entries the
// operation named (fix: the 1070 names; delete: what was listed, less the 1020 names, each with
// its record unchanged), and no temporary file beside it.
#include "tarn.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void violation(const char* what, const std::string& detail = "")
{
    std::fprintf(stderr, "tarnzip_fuzzer: %s %s\n", what, detail.c_str());
    std::abort();
}

void require(bool condition, const char* what, const std::string& detail = "")
{
    if (!condition) violation(what, detail);
}

struct scratch
{
    std::string root;
    std::string archive;
};

const scratch& workspace()
{
    static scratch space = [] {
        scratch s;
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tarnzip-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) violation("cannot create the scratch folder", pattern);
        s.root = pattern;
        s.archive = s.root + "/work.zip";
        return s;
    }();
    return space;
}

void write_archive(const uint8_t* data, size_t size)
{
    const std::string& path = workspace().archive;
    ::unlink(path.c_str());
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) violation("cannot write the archive", path);
    for (size_t done = 0; done < size;) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) violation("cannot write the archive", path);
        done += static_cast<size_t>(n);
    }
    close(fd);
}

std::string read_archive()
{
    std::string out;
    const int fd = open(workspace().archive.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return out;
    char buffer[65536];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<size_t>(n));
    close(fd);
    return out;
}

// Temporaries, journals and side files a writer may not leave behind.
void check_nothing_beside()
{
    DIR* dir = opendir(workspace().root.c_str());
    if (!dir) violation("scratch folder vanished", workspace().root);
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && name != "work.zip")
            violation("left beside the archive:", name);
    }
    closedir(dir);
}

using record = std::tuple<std::string, uint64_t, uint64_t, uint32_t>; // name, sizes, time

struct heard
{
    int32_t count = -1;
    std::vector<record> listed;
    std::vector<std::string> named; // 1020 / 1070
    std::multiset<std::string> failed;
};

int32_t callback(int32_t message, void* data, void* user)
{
    auto& h = *static_cast<heard*>(user);
    require(data != nullptr, "message without data");
    switch (message) {
    case TARN_MSG_COUNT:
        h.count = *static_cast<const int32_t*>(data);
        require(h.count >= 0, "negative count");
        break;
    case TARN_MSG_LISTING: {
        const auto& s = *static_cast<const tarn_stats*>(data);
        require(s.name != nullptr, "record without a name");
        h.listed.emplace_back(s.name, s.size, s.compressed_size, s.dos_datetime);
        break;
    }
    case TARN_MSG_TESTING:
    case TARN_MSG_DONE:
    case TARN_MSG_STATUS:
        require(static_cast<const tarn_stats*>(data)->name != nullptr, "record without a name");
        break;
    case TARN_MSG_DELETING:
    case TARN_MSG_FIXING:
        h.named.emplace_back(static_cast<const char*>(data));
        break;
    case TARN_MSG_SKIPPING: {
        const auto& skip = *static_cast<const tarn_skipping*>(data);
        require(skip.name != nullptr, "skip without a name");
        require(skip.reason <= TARN_SKIP_CORRUPT, "unknown skip reason", skip.name);
        h.failed.insert(skip.name);
        break;
    }
    case TARN_MSG_PASSWORD: // testing an encrypted entry: skip it
        static_cast<tarn_password*>(data)->status = TARN_PWD_SKIP;
        break;
    default:
        violation("unexpected message", std::to_string(message));
    }
    return 0;
}

using entry_point = uint32_t (*)(int32_t, int32_t, const char* const*, tarn_callback, void*);

uint32_t call(entry_point entry, std::vector<const char*> arguments, heard& h)
{
    static const std::set<uint32_t> documented = {0,   10,  40,  100, 110, 120, 150, 160, 180,
                                                  190, 200, 210, 280, 350, 370, 380, 400, 410};
    arguments.insert(arguments.begin(), "");
    const uint32_t result = entry(TARN_INTERFACE_VERSION, static_cast<int32_t>(arguments.size()),
                                  arguments.data(), callback, &h);
    if (!documented.count(result)) violation("undocumented result code", std::to_string(result));
    return result;
}

struct reading
{
    uint32_t listed_result = 0;
    std::vector<record> entries;
    std::multiset<std::string> failed; // by the test
};

reading read_back()
{
    const char* archive = workspace().archive.c_str();
    reading r;
    heard list, test;
    r.listed_result = call(tarnunzip, {"-v", archive}, list);
    r.entries = std::move(list.listed);
    call(tarnunzip, {"-t", archive}, test);
    r.failed = std::move(test.failed);
    return r;
}

bool names_one_of(const record& r, const std::vector<std::string>& names)
{
    return std::find(names.begin(), names.end(), std::get<0>(r)) != names.end();
}

bool ascii(const std::string& name)
{
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* archive = workspace().archive.c_str();
    write_archive(data, size);
    const reading before = read_back();
    const std::string victim =
        before.entries.empty() ? std::string("a.txt") : std::get<0>(before.entries.front());

    const std::vector<std::vector<const char*>> operations = {
        {"-F", archive}, {"-FF", archive}, {"-d", archive, victim.c_str()}};
    for (const auto& operation : operations) {
        const std::string what = operation.front();
        write_archive(data, size);
        heard h;
        const uint32_t result = call(tarnzip, operation, h);
        check_nothing_beside();
        const bool wrote = result == 0 || (result == 40 && !h.named.empty());
        if (!wrote) {
            // A refusal, or a delete that found nothing: the archive is as it was.
            require(read_archive() == std::string(reinterpret_cast<const char*>(data), size),
                    "archive changed without success:", what);
            continue;
        }
        const reading after = read_back();
        require(after.listed_result == 0, "cannot list what was written:", what);
        if (what == "-d") {
            // What stays is what was there, untouched; it fails no test it passed before.
            std::vector<record> expected;
            for (const record& r : before.entries)
                if (!names_one_of(r, h.named)) expected.push_back(r);
            require(after.entries == expected, "delete changed what it did not name");
            for (const std::string& name : after.failed)
                require(before.failed.count(name) > 0, "delete broke", name);
        } else {
            require(after.entries.size() == h.named.size(), "fix wrote other entries than named");
            // Names in other bytes may read differently once libzip has marked them UTF-8.
            for (size_t i = 0; i < h.named.size(); ++i)
                if (ascii(h.named[i]))
                    require(std::get<0>(after.entries[i]) == h.named[i], "fix renamed",
                            h.named[i] + " to " + std::get<0>(after.entries[i]));
            require(after.failed.empty(), "a fixed archive fails its test:", what);
        }
    }
    return 0;
}
