// libFuzzer target: any bytes, cut into the volumes of a split set (name.z01 ... name.zip), are
// listed, tested and extracted with -! and must end in a result code of the documented set.
// Missing volumes are asked for: the callback answers "put in place" twice, then stops.
//
// Input: byte 0 gives the number of volumes before the last (0 to 7), the next two bytes per
// volume its length (little-endian); whatever follows is cut in that order, the rest is name.zip.
#include "tarn.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void violation(const char* what, const char* detail = "")
{
    std::fprintf(stderr, "split_fuzzer: %s %s\n", what, detail);
    std::abort();
}

const std::string& root()
{
    static const std::string folder = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/split-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) violation("cannot create the scratch folder");
        return pattern;
    }();
    return folder;
}

int remove_one(const char* path, const struct stat*, int, FTW*)
{
    chmod(path, 0700);
    return ::remove(path);
}

void write_volume(const std::string& path, const uint8_t* data, size_t size)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) violation("cannot write", path.c_str());
    for (size_t done = 0; done < size;) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) violation("cannot write", path.c_str());
        done += static_cast<size_t>(n);
    }
    close(fd);
}

int32_t callback(int32_t message, void* data, void* user)
{
    auto& questions = *static_cast<int*>(user);
    switch (message) {
    case TARN_MSG_NEW_DISK:
        if (*static_cast<int32_t*>(data) < 0) violation("negative volume number");
        return ++questions > 2 ? 1 : 0;
    case TARN_MSG_REPLACE:
        static_cast<tarn_replace*>(data)->decision = 1;
        return 0;
    case TARN_MSG_PASSWORD:
        static_cast<tarn_password*>(data)->status = TARN_PWD_SKIP;
        return 0;
    default:
        return 0;
    }
}

void run(std::initializer_list<const char*> arguments)
{
    static const std::set<uint32_t> documented = {0,   10,  40,  100, 110, 120, 150, 160, 180,
                                                  190, 200, 210, 280, 350, 370, 380, 400, 410};
    int questions = 0;
    const uint32_t result = tarnunzip(TARN_INTERFACE_VERSION,
                                      static_cast<int32_t>(arguments.size()), arguments.begin(),
                                      callback, &questions);
    if (!documented.count(result)) {
        char code[16];
        std::snprintf(code, sizeof code, "%u", result);
        violation("undocumented result code", code);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string folder = root() + "/set";
    nftw(folder.c_str(), remove_one, 16, FTW_DEPTH | FTW_PHYS);
    mkdir(folder.c_str(), 0700);
    size_t at = 0;
    const size_t volumes = size > 0 ? data[at++] % 8 : 0;
    size_t lengths[8] = {};
    for (size_t v = 0; v < volumes && at + 2 <= size; ++v, at += 2)
        lengths[v] = data[at] | (data[at + 1] << 8);
    for (size_t v = 0; v < volumes; ++v) {
        const size_t n = std::min(lengths[v], size - at);
        char name[32];
        std::snprintf(name, sizeof name, "/set.z%02zu", v + 1);
        write_volume(folder + name, data + at, n);
        at += n;
    }
    const std::string archive = folder + "/set.zip";
    write_volume(archive, data + at, size - at);
    const std::string out = folder + "/out";
    run({"", "-!", "-v", archive.c_str()});
    run({"", "-!", "-t", archive.c_str()});
    run({"", "-!", "-o", archive.c_str(), "-d", out.c_str()});
    return 0;
}
