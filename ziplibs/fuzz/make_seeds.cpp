// Writes the seed corpus of the tarnunzip fuzzer: small archives, each named after the shape or
// defect it holds, so the fuzzer starts from every path a reader has (and every trap it must
// refuse) instead of discovering the zip format from nothing.
#include "seed_zip_writer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using tarn::fuzz::seed_entry;
using tarn::fuzz::seed_zip_writer;

namespace {

// Both lines share most of their words, so deflate has repeats to encode as matches.
const std::string text = "The quick brown fox jumps over the lazy dog.\n"
                         "The quick brown fox jumps over the lazy dog again.\n";

// Defaults to deflate (method 8) with the shared text; callers pass method 0 to store the data
// unchanged.
seed_entry file(std::string name, std::string data = text, uint16_t method = 8)
{
    seed_entry entry;
    entry.name = std::move(name);
    entry.data = std::move(data);
    entry.method = method;
    return entry;
}

seed_entry folder(std::string name)
{
    // Stored and empty; 040755 is the directory type bits plus rwxr-xr-x, which the writer puts in
    // the high half of the external attributes.
    seed_entry entry = file(std::move(name), "", 0);
    entry.unix_mode = 040755;
    return entry;
}

// adjust runs after all entries are added and before finish, so it can add aliases by the index of
// an entry already written.
std::string archive(const std::vector<seed_entry>& entries,
                    const std::function<void(seed_zip_writer&)>& adjust = {})
{
    seed_zip_writer writer;
    for (const auto& entry : entries)
        writer.add(entry);
    if (adjust) adjust(writer);
    return writer.finish();
}

std::vector<std::pair<std::string, std::string>> seeds()
{
    seed_entry encrypted = file("secret.txt");
    encrypted.password = "secret";
    seed_entry encrypted_stored = file("stored-secret.txt", "plain bytes", 0);
    encrypted_stored.password = "secret";
    // A copy of the encrypted entry, password included, with only its name and descriptor flag
    // changed.
    seed_entry encrypted_with_descriptor = encrypted;
    encrypted_with_descriptor.name = "secret-descriptor.txt";
    encrypted_with_descriptor.data_descriptor = true;
    seed_entry with_descriptor = file("descriptor.txt");
    with_descriptor.data_descriptor = true;
    seed_entry stored_descriptor = file("stored-descriptor.txt", "abc", 0);
    stored_descriptor.data_descriptor = true;
    seed_entry big = file("zip64.txt");
    big.zip64 = true;
    seed_entry big_descriptor = file("zip64-descriptor.txt");
    big_descriptor.zip64 = true;
    big_descriptor.data_descriptor = true;
    seed_entry link = file("link", "../../outside", 0);
    // 0120777 is the symbolic link type with every permission bit; the data, which is the link
    // target, points two folders up.
    link.unix_mode = 0120777;
    seed_entry too_small = file("declared-too-small.txt");
    // 10 bytes is less than the text, so the data yields more than declared; the next lie,
    // 0xfffffff0, sits just below the 32-bit limit.
    too_small.declared_size = 10;
    seed_entry too_large = file("declared-huge.txt");
    too_large.declared_size = 0xfffffff0u;
    seed_entry bad_crc = file("bad-crc.txt");
    bad_crc.declared_crc = 0x12345678u;
    // Method 14 is not deflate, so the writer stores these bytes unchanged under that method
    // number.
    seed_entry unknown_method = file("lzma.bin", "not really lzma", 14);
    seed_entry renamed_locally = file("central-name.txt");
    // Only the local header carries this name; the central directory keeps central-name.txt.
    renamed_locally.local_name = "local-name.txt";
    seed_entry no_times = file("dos-time-only.txt");
    no_times.unix_time_field = false;

    // Each pair is a file name in the corpus folder and the bytes of that archive.
    return {
        {"empty-with-comment.zip", archive({}, [](auto& w) { w.set_comment("nothing here"); })},
        {"stored-and-folder.zip", archive({folder("docs/"), file("docs/readme.txt", "read me\n", 0),
                                           file("docs/empty", "", 0)})},
        {"deflated-with-comment.zip",
         archive({file("a.txt"), file("b/c.txt", std::string(3000, 'z')), no_times},
                 [](auto& w) { w.set_comment("archive comment\nsecond line"); })},
        {"encrypted.zip", archive({encrypted, encrypted_stored, file("plain.txt")})},
        {"data-descriptors.zip",
         archive({with_descriptor, stored_descriptor, encrypted_with_descriptor})},
        {"zip64.zip", archive({big, big_descriptor}, [](auto& w) { w.force_zip64_end(); })},
        {"traversal-names.zip",
         archive({file("../evil.txt"), file("/abs.txt"), file("a/../../b.txt"), file("C:\\win.txt"),
                  file("dir\\..\\..\\y.txt"), file("ctl\x01name\x1b.txt"), file("./dot/./x.txt"),
                  file("CON")})},
        {"link-then-write-through.zip", archive({link, file("link/file.txt")})},
        {"overlapping-entries.zip", archive({file("kernel.txt", std::string(20000, 'A'))},
                                            [](auto& w) {
                                                // Eight extra central records point at the one
                                                // 20000-byte entry, nine in all over the same data.
                                                for (int i = 0; i < 8; ++i)
                                                    w.add_alias(0, "copy" + std::to_string(i) +
                                                                       ".txt");
                                            })},
        {"self-extracting-prefix.zip",
         archive({file("after-stub.txt")},
                 [](auto& w) { w.set_prefix("#!/bin/sh\nexit 0\n" + std::string(200, '\x90')); })},
        {"duplicate-names.zip", archive({file("same.txt", "first"), file("same.txt", "second")})},
        {"declared-sizes-wrong.zip", archive({too_small, too_large})},
        {"bad-crc.zip", archive({bad_crc})},
        {"unknown-method.zip", archive({unknown_method})},
        {"local-name-differs.zip", archive({renamed_locally})},
    };
}

} // namespace

// Returns 2 on wrong usage and 1 when a seed cannot be written; trunc lets a rerun overwrite an
// existing corpus.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (const auto& [name, bytes] : seeds()) {
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", (folder / name).c_str());
            return 1;
        }
    }
    return 0;
}
