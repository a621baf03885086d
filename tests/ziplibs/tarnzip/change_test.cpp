// Delete, repair, archive comment and archive date; and the pieces path for large files.
#include "cdscan.h"
#include "zip_builder.h"
#include "zip_test_fixture.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <zlib.h>

namespace fs = std::filesystem;

namespace tarn_test {

namespace {

// Lines like a busy server's log: the kind of text where libdeflate at levels 5 and 6 comes out
// a few percent larger than zlib.
std::string server_log(std::size_t n, std::uint32_t seed)
{
    static const char* daemons[] = {"nginx", "dockerd", "systemd", "postgres", "kernel", "sshd"};
    static const char* words[] = {"started", "finished", "checkpoint", "error",   "retrying",
                                  "queue",   "miss",     "hit",        "latency", "vacuum",
                                  "ok",      "bytes",    "served",     "from"};
    std::mt19937 rng(seed);
    std::string out;
    out.reserve(n + 256);
    char field[64];
    for (unsigned long t = 1700000000; out.size() < n; t += rng() % 4) {
        std::snprintf(field, sizeof field, "%lu node%02u %s[%u]:", t, unsigned(rng() % 24),
                      daemons[rng() % 6], unsigned(rng() % 50000));
        out += field;
        for (unsigned w = 4 + rng() % 10; w > 0; --w)
            (out += ' ') += words[rng() % 14];
        std::snprintf(field, sizeof field, " id=%08x\n", unsigned(rng()));
        out += field;
    }
    out.resize(n);
    return out;
}

std::size_t zlib_raw_size(const std::string& data, int level)
{
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    std::size_t n = z.total_out;
    deflateEnd(&z);
    return n;
}

std::uint64_t compressed_size(const std::string& archive, const std::string& name)
{
    int fd = ::open(archive.c_str(), O_RDONLY);
    tarn::cd_archive a;
    EXPECT_EQ(tarn::scan_archive(fd, a), tarn::scan_status::ok);
    ::close(fd);
    for (const tarn::cd_entry& e : a.entries)
        if (e.name == name) return e.compressed_size;
    ADD_FAILURE() << name << " not in " << archive;
    return 0;
}

// One line for the archive comment, then one per entry as Python's zipfile reads it back: name,
// CRC, size, method, attributes, comment, central extra fields and time.
std::vector<std::string> records_of(const std::string& archive)
{
    const std::string out = archive + ".records";
    run_shell("python3 -c \"import sys, zipfile\n"
              "z = zipfile.ZipFile(sys.argv[1])\n"
              "print(z.comment.hex())\n"
              "for i in z.infolist(): print(i.filename, i.CRC, i.file_size, i.compress_type, "
              "oct(i.external_attr), i.comment.hex(), i.extra.hex(), i.date_time)\" " +
              shell_quote(archive) + " > " + shell_quote(out) + " 2>&1");
    std::vector<std::string> lines;
    std::string text = read_file(out), line;
    fs::remove(out);
    for (char c : text) {
        if (c != '\n') {
            line += c;
            continue;
        }
        lines.push_back(line);
        line.clear();
    }
    return lines;
}

} // namespace

using tarnzip_change = zip_test;

TEST_F(tarnzip_change, DeleteTakesTheNamedEntriesAndCanEmptyTheArchive)
{
    for (const char* n : {"a.txt", "b.log", "sub/c.txt", "sub/d.log"})
        put(n, sample_text(5000, n[0]));
    ASSERT_EQ(run_shell("printf 'kept comment' | zip -q -r -z d.zip a.txt b.log sub"), 0);
    zip_call call;
    EXPECT_EQ(zip({"-d", "d.zip", "*.LOG", "-x", "sub/*"}, &call), 0u);
    EXPECT_EQ(call.names(TARN_MSG_DELETING), std::vector<std::string>{"b.log"});
    std::string left = listing("d.zip");
    EXPECT_EQ(left.find("b.log"), std::string::npos);
    for (const char* kept : {"a.txt\n", "sub/\n", "sub/c.txt\n", "sub/d.log\n"})
        EXPECT_NE(left.find(kept), std::string::npos) << kept;
    EXPECT_TRUE(unzip_tests("d.zip"));
    EXPECT_EQ(zip({"-d", "d.zip", "nothing*"}), 40u); // reported as matching nothing

    EXPECT_EQ(zip({"-d", "d.zip", "*"}), 0u);
    EXPECT_TRUE(fs::exists("d.zip"));
    EXPECT_EQ(listing("d.zip").find(".txt"), std::string::npos);
    EXPECT_TRUE(sevenzip_tests("d.zip"));
    EXPECT_EQ(fs::file_size("d.zip"), 22u + 12u); // the end record and its comment
    EXPECT_EQ(run_shell("unzip -z d.zip | grep -q 'kept comment'"), 0);
    EXPECT_EQ(zip({"-d", "missing.zip", "*"}), 100u);
}

// Delete copies what stays byte for byte: descriptors, encryption, a stub in front and offsets
// kept in ZIP64 fields all come through intact.
TEST_F(tarnzip_change, DeleteKeepsWhatStaysAsItWas)
{
    const std::string a = sample_text(7000, 'a'), b = noise(300000, 2), c = sample_text(9000, 'c');
    put("a.txt", a);
    put("b.bin", b);
    put("c.txt", c);
    const std::string stub = "#!/bin/sh\necho a stub in front\nexit 0\n";
    put("stub", stub);
    crafted_archive crafted;
    crafted.entries = {{.name = "a.txt", .content = a, .deflate = true, .zip64_offset = true},
                       {.name = "b.bin", .content = b, .zip64_offset = true},
                       {.name = "c.txt", .content = c, .zip64_offset = true}};
    put("crafted.zip", build_zip(crafted));
    struct shape
    {
        const char* what;
        std::string make; // a shell command writing k.zip
        std::string password;
        bool stub = false;
    };
    const shape shapes[] = {
        {"streamed, with data descriptors", "zip -q - a.txt b.bin c.txt > k.zip"},
        {"encrypted", "zip -q -P secret k.zip a.txt b.bin c.txt", "secret"},
        // The peers warn of the stub (unzip) or refuse it (7-Zip), before as after.
        {"behind a stub", "zip -q plain.zip a.txt b.bin c.txt && cat stub plain.zip > k.zip", "",
         true},
        {"written by 7-Zip", "7zz a -tzip k.zip a.txt b.bin c.txt >/dev/null"},
        {"offsets in ZIP64 fields", "cp crafted.zip k.zip"},
    };
    for (const shape& s : shapes) {
        SCOPED_TRACE(s.what);
        fs::remove("k.zip");
        fs::remove("plain.zip");
        ASSERT_EQ(run_shell(s.make), 0);
        const auto before = fs::file_size("k.zip");
        ASSERT_EQ(zip({"-d", "k.zip", "b.bin"}), 0u);
        EXPECT_EQ(listing("k.zip"), "a.txt\nc.txt\n");
        EXPECT_LT(fs::file_size("k.zip"), before - b.size() / 2);
        if (s.stub) {
            EXPECT_EQ(read_file("k.zip").substr(0, stub.size()), stub);
            EXPECT_EQ(run_shell("unzip -tqq k.zip >/dev/null 2>&1; [ $? -le 1 ]"), 0);
        } else {
            EXPECT_TRUE(unzip_tests("k.zip", s.password));
            EXPECT_TRUE(sevenzip_tests("k.zip", s.password));
        }
        EXPECT_EQ(entry_text("k.zip", "a.txt", s.password), a);
        EXPECT_EQ(entry_text("k.zip", "c.txt", s.password), c);
        ASSERT_EQ(zip({"-d", "k.zip", "a.txt"}), 0u); // and again, from what the delete wrote
        EXPECT_EQ(entry_text("k.zip", "c.txt", s.password), c);
    }
}

// More entries than the classic end record can count: what stays is counted in ZIP64 records.
TEST_F(tarnzip_change, DeleteCountsManyEntriesInZip64Records)
{
    ASSERT_EQ(run_shell("python3 -c \"import zipfile\n"
                        "with zipfile.ZipFile('many.zip', 'w') as z:\n"
                        "    for n in range(70000): z.writestr(f'e{n}', str(n))\""),
              0);
    ASSERT_EQ(zip({"-d", "many.zip", "e6999*"}), 0u); // e6999 and e69990..e69999
    EXPECT_TRUE(unzip_tests("many.zip"));
    EXPECT_TRUE(sevenzip_tests("many.zip"));
    EXPECT_EQ(run_shell("[ $(unzip -Z1 many.zip | wc -l) -eq 69989 ]"), 0);
    EXPECT_EQ(entry_text("many.zip", "e69989"), "69989");
}

TEST_F(tarnzip_change, FixRebuildsAndSalvages)
{
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i) {
        names.push_back("e" + std::to_string(i) + ".txt");
        put(names.back(), sample_text(20000 + 1000 * i, 10 + i));
    }
    std::string cmd = "zip -q good.zip";
    for (const std::string& n : names)
        cmd += " " + n;
    ASSERT_EQ(run_shell(cmd), 0);
    const std::string good = read_file("good.zip");
    std::string all;
    for (const std::string& n : names)
        all += n + "\n";

    // Cut inside the central directory: -F follows the local headers and rebuilds it.
    std::size_t cd = good.rfind(std::string("PK\1\2", 4));
    put("cut.zip", good.substr(0, cd - 40 * 0 - 10));
    zip_call fix;
    EXPECT_EQ(zip({"-F", "cut.zip"}, &fix), 0u);
    EXPECT_EQ(fix.names(TARN_MSG_FIXING), names);
    EXPECT_EQ(listing("cut.zip"), all);
    EXPECT_TRUE(unzip_tests("cut.zip"));
    EXPECT_EQ(entry_text("cut.zip", "e3.txt"), read_file("e3.txt"));

    // Garbage in front and one damaged entry: -FF salvages every intact one.
    std::string damaged = noise(7000, 5) + good;
    std::size_t third = damaged.find("e2.txt") + 200; // inside e2's data
    for (std::size_t i = 0; i < 64; ++i)
        damaged[third + i] = static_cast<char>(damaged[third + i] ^ 0x5A);
    put("damaged.zip", damaged);
    std::vector<std::string> intact = names;
    intact.erase(intact.begin() + 2);
    const std::vector<std::pair<std::string, int>> reported = {{"e2.txt", TARN_SKIP_CORRUPT}};
    for (const char* mode : {"-FF", "-F"}) {
        SCOPED_TRACE(mode);
        put("damaged.zip", damaged);
        zip_call call;
        EXPECT_EQ(zip({mode, "damaged.zip"}, &call), 40u);
        EXPECT_EQ(call.names(TARN_MSG_FIXING), intact);
        EXPECT_EQ(call.skips(), reported);
        EXPECT_TRUE(unzip_tests("damaged.zip"));
        EXPECT_TRUE(sevenzip_tests("damaged.zip"));
    }

    put("garbage.zip", noise(50000, 6));
    const std::string garbage = read_file("garbage.zip");
    EXPECT_EQ(zip({"-FF", "garbage.zip"}), 110u);
    EXPECT_EQ(read_file("garbage.zip"), garbage);

    // The only entry found cannot be stored again (flagged UTF-8, bytes that are not): the
    // damaged archive stays as it was rather than becoming an empty one.
    crafted_archive refused;
    refused.entries = {{.name = "bad\x99.txt", .content = "x", .flags = 0x0800}};
    const std::string original = build_zip(refused);
    for (const char* mode : {"-F", "-FF"}) {
        SCOPED_TRACE(mode);
        put("refused.zip", original);
        zip_call call;
        EXPECT_EQ(zip({mode, "refused.zip"}, &call), 110u);
        EXPECT_EQ(call.skips().size(), 1u);
        EXPECT_EQ(read_file("refused.zip"), original);
    }
}

// A repair keeps what it can locate (-F) or what checks out (-FF) with the central record and
// the archive comment, takes the CRC the data match (central record or local header) and names
// every entry it leaves out.
TEST_F(tarnzip_change, FixKeepsEveryIntactEntryWithItsRecordAndReportsTheRest)
{
    const std::vector<std::string> names = {"e0.txt", "e1.txt", "e2.txt", "e3.txt"};
    for (std::size_t i = 0; i < names.size(); ++i)
        put(names[i], sample_text(20000 + 3000 * i, 20 + static_cast<std::uint32_t>(i)));
    // Extra fields, entry comments, attributes and an archive comment, as zip tools write them.
    put("make.py", "import struct, zipfile\n"
                   "with zipfile.ZipFile('healthy.zip', 'w') as z:\n"
                   "    z.comment = b'the archive comment'\n"
                   "    for i, n in enumerate(['e0.txt', 'e1.txt', 'e2.txt', 'e3.txt']):\n"
                   "        info = zipfile.ZipInfo(n, date_time=(2024, 1, 2, 3, 4, 6 + 2 * i))\n"
                   "        info.compress_type = zipfile.ZIP_STORED if i == 2 else "
                   "zipfile.ZIP_DEFLATED\n"
                   "        info.external_attr = (0o100600 + i) << 16\n"
                   "        info.comment = ('comment of ' + n).encode()\n"
                   "        info.extra = struct.pack('<HHBi', 0x5455, 5, 1, 1700000000 + i) + "
                   "struct.pack('<HH', 0xCAFE, 3) + b'xyz'\n"
                   "        z.writestr(info, open(n, 'rb').read())\n");
    ASSERT_EQ(run_shell("python3 make.py"), 0);
    const std::string healthy = read_file("healthy.zip");
    const std::vector<std::string> before = records_of("healthy.zip");
    ASSERT_EQ(before.size(), 5u);
    const std::size_t e1 = healthy.find("e1.txt") - 30; // e1's local header

    struct damage
    {
        const char* what;
        std::function<void(std::string&)> apply;
        std::vector<std::string> dropped;
    };
    const damage damages[] = {
        {"none", [](std::string&) {}, {}},
        {"e1's data damaged",
         [&](std::string& z) {
             for (std::size_t i = 0; i < 64; ++i)
                 z[e1 + 200 + i] = static_cast<char>(z[e1 + 200 + i] ^ 0x5A);
         },
         {"e1.txt"}},
        {"a wrong CRC in e1's local header", [&](std::string& z) { z[e1 + 14] ^= 0x7F; }, {}},
        {"e1's local header gone", [&](std::string& z) { z.replace(e1, 4, "XXXX"); }, {"e1.txt"}},
    };
    for (const damage& d : damages) {
        for (const char* mode : {"-F", "-FF"}) {
            SCOPED_TRACE(std::string(d.what) + ", " + mode);
            std::string z = healthy;
            d.apply(z);
            put("k.zip", z);
            zip_call call;
            EXPECT_EQ(zip({mode, "k.zip"}, &call), d.dropped.empty() ? 0u : 40u);
            std::vector<std::string> kept;
            std::vector<std::string> expected = {before[0]};
            std::vector<std::pair<std::string, int>> reported;
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (std::find(d.dropped.begin(), d.dropped.end(), names[i]) != d.dropped.end()) {
                    reported.emplace_back(names[i], TARN_SKIP_CORRUPT);
                    continue;
                }
                kept.push_back(names[i]);
                expected.push_back(before[i + 1]);
            }
            EXPECT_EQ(call.names(TARN_MSG_FIXING), kept);
            EXPECT_EQ(call.skips(), reported);
            EXPECT_EQ(records_of("k.zip"), expected);
            EXPECT_TRUE(unzip_tests("k.zip"));
            EXPECT_TRUE(sevenzip_tests("k.zip"));
            EXPECT_TRUE(python_tests("k.zip"));
            EXPECT_EQ(entry_text("k.zip", "e3.txt"), read_file("e3.txt"));
        }
    }
}

// A name read from a Unicode path field (0x7075) is the name the repaired archive holds: libzip
// does not copy that field, so the entry is stored under the UTF-8 name it gave.
TEST_F(tarnzip_change, FixKeepsTheNameAUnicodePathFieldGave)
{
    const std::string raw = "gr\x81\xE1"
                            "e.txt"; // CP437 bytes
    const std::string utf8 = "gr\xC3\xBC\xC3\x9F"
                             "e.txt";
    const std::uint32_t crc = crc_of(raw);
    std::string field = "\x75\x70";
    field += static_cast<char>((5 + utf8.size()) & 0xFF);
    field += '\0';
    field += '\1';
    for (int i = 0; i < 4; ++i)
        field += static_cast<char>(crc >> (8 * i));
    field += utf8;
    crafted_archive crafted;
    crafted.entries = {{.name = raw, .content = "text", .extra = field},
                       {.name = "plain.txt", .content = "plain"}};
    for (const char* mode : {"-F", "-FF"}) {
        SCOPED_TRACE(mode);
        put("u.zip", build_zip(crafted));
        zip_call call;
        EXPECT_EQ(zip({mode, "u.zip"}, &call), 0u);
        EXPECT_EQ(call.names(TARN_MSG_FIXING), (std::vector<std::string>{utf8, "plain.txt"}));
        EXPECT_EQ(listing("u.zip"), utf8 + "\nplain.txt\n");
        EXPECT_EQ(entry_text("u.zip", utf8), "text");
        EXPECT_TRUE(unzip_tests("u.zip"));
    }
}

// The names our reader lists, one a line, from the name column of `tarnunzip -l`.
static std::string reader_listing(const std::string& archive)
{
    run_shell(shell_quote(TARNUNZIP_PROGRAM) + " -l " + shell_quote(archive) + " > .reader");
    std::istringstream in(read_file(".reader"));
    std::string line, names;
    std::size_t column = std::string::npos;
    int rules = 0;
    while (std::getline(in, line)) {
        if (line.rfind("---", 0) == 0) {
            ++rules;
        } else if (rules == 0 && line.find("Name") != std::string::npos) {
            column = line.find("Name");
        } else if (rules == 1 && column < line.size()) {
            names += line.substr(column) + "\n";
        }
    }
    return names;
}

// A fixed entry is announced under the name the repaired archive then lists: a name made on
// DOS separates folders with '\\'; one made on Unix keeps it as a character and bytes that are
// not UTF-8 as they are. libzip flags a name UTF-8 when its bytes read as such (code page 437
// ones, an overlong form): it is then announced as such a name.
TEST_F(tarnzip_change, FixAnnouncesNamesAsTheRepairedArchiveListsThem)
{
    crafted_archive crafted;
    crafted.entries = {{.name = "dir\\x.txt", .content = "dos", .made_by = 0x0014},
                       {.name = "back\\slash", .content = "unix"},
                       {.name = "lat\xE9in", .content = "latin-1"},
                       {.name = "caf\xC3\xA9", .content = "dos bytes", .made_by = 0x0014},
                       {.name = "a\xC1\xA6", .content = "overlong"}};
    const std::vector<std::string> shown{"dir/x.txt", "back\\slash", "lat\\xE9in", "café", "a┴ª"};
    std::string listed;
    for (const std::string& name : shown)
        listed += name + "\n";
    for (const char* mode : {"-F", "-FF"}) {
        SCOPED_TRACE(mode);
        put("h.zip", build_zip(crafted));
        zip_call call;
        EXPECT_EQ(zip({mode, "h.zip"}, &call), 0u);
        EXPECT_EQ(call.names(TARN_MSG_FIXING), shown);
        EXPECT_EQ(reader_listing("h.zip"), listed);
        EXPECT_TRUE(unzip_tests("h.zip"));
    }
}

// A name or mask that matches no stored name is reported and makes the result 40; the names
// that do match are still deleted.
TEST_F(tarnzip_change, DeleteReportsNamesThatMatchNothing)
{
    for (const char* n : {"a.txt", "b.txt"})
        put(n, sample_text(4000, n[0]));
    ASSERT_EQ(run_shell("zip -q n.zip a.txt b.txt"), 0);
    const std::string original = read_file("n.zip");
    struct ask
    {
        std::vector<std::string> names;
        std::vector<std::pair<std::string, int>> reported;
        std::string left;
    };
    const ask asks[] = {
        {{"nosuch"}, {{"nosuch", TARN_SKIP_NOT_FOUND}}, "a.txt\nb.txt\n"},
        {{"nothing*", "*.none"},
         {{"nothing*", TARN_SKIP_NOT_FOUND}, {"*.none", TARN_SKIP_NOT_FOUND}},
         "a.txt\nb.txt\n"},
        {{"a.txt", "nosuch"}, {{"nosuch", TARN_SKIP_NOT_FOUND}}, "b.txt\n"},
    };
    for (const ask& a : asks) {
        SCOPED_TRACE(a.names.front() + " ...");
        put("n.zip", original);
        std::vector<std::string> args = {"-d", "n.zip"};
        args.insert(args.end(), a.names.begin(), a.names.end());
        zip_call call;
        EXPECT_EQ(zip(args, &call), 40u);
        EXPECT_EQ(call.skips(), a.reported);
        EXPECT_EQ(listing("n.zip"), a.left);
        EXPECT_TRUE(unzip_tests("n.zip"));
    }
    EXPECT_EQ(zip({"-d", "n.zip", "*.txt", "-x", "*"}), 10u); // matched, then excluded
}

TEST_F(tarnzip_change, CommentIsWrittenInPlaceAndDateFollowsTheNewestEntry)
{
    put("a.txt", "a");
    put("b.txt", "b");
    set_mtime("a.txt", 1600000001);
    set_mtime("b.txt", 1500000000);
    ASSERT_EQ(zip({"c.zip", "a.txt", "b.txt"}), 0u);
    struct stat st_before
    {
    };
    ::stat("c.zip", &st_before);
    for (const std::string& text :
         {std::string("first comment"), std::string("Grüße\nline two"), std::string()}) {
        zip_call call;
        call.comment = text;
        EXPECT_EQ(zip({"-z", "c.zip"}, &call), 0u);
        EXPECT_TRUE(unzip_tests("c.zip"));
        EXPECT_TRUE(sevenzip_tests("c.zip"));
        std::string z = read_file("c.zip");
        EXPECT_EQ(z.substr(z.size() - text.size()), text);
    }
    struct stat st_after
    {
    };
    ::stat("c.zip", &st_after);
    EXPECT_EQ(st_after.st_ino, st_before.st_ino); // written in place, not replaced
    zip_call unanswered;
    EXPECT_EQ(zip({"-z", "c.zip"}, &unanswered), 10u);

    EXPECT_EQ(zip({"-o", "c.zip"}), 0u);
    EXPECT_EQ(mtime_of("c.zip"), 1600000001);
    put("f/x", "x");
    ASSERT_EQ(zip({"-D", "-r", "dirs.zip", "f"}), 0u);
    ASSERT_EQ(zip({"-d", "dirs.zip", "f/x"}), 0u);
    EXPECT_EQ(zip({"-o", "dirs.zip"}), 380u);
}

TEST_F(tarnzip_change, LargeFilesAreDeflatedInPiecesThatFormOneStream)
{
    // Above the whole-file limit: compressed in pieces by several workers.
    std::string big = sample_text(37u << 20, 9);
    big.replace(5u << 20, 3u << 20, noise(3u << 20, 10));
    put("big.txt", big);
    zip_call call;
    ASSERT_EQ(zip({"-P", "big.zip", "big.txt"}, &call, ""), 400u); // -P is the program's, not ours
    ASSERT_EQ(zip({"big.zip", "big.txt"}, &call), 0u);
    EXPECT_TRUE(unzip_tests("big.zip"));
    EXPECT_TRUE(sevenzip_tests("big.zip"));
    EXPECT_EQ(entry_text("big.zip", "big.txt"), big);
    // Progress went up in steps while the pieces were copied.
    int steps = 0;
    for (const zip_message& m : call.messages)
        if (m.code == TARN_MSG_STATUS && m.progress > 0 && m.progress < 100) ++steps;
    EXPECT_GT(steps, 3);
}

TEST_F(tarnzip_change, LargeLogsComeOutNoLargerThanZlibAtTheSameLevel)
{
    // Above the whole-file limit, so sampled while planning.
    const std::string log = server_log(33u << 20, 7);
    put("server.log", log);
    for (int level : {5, 6}) {
        SCOPED_TRACE(level);
        const std::string archive = "log" + std::to_string(level) + ".zip";
        ASSERT_EQ(zip({"-" + std::to_string(level), archive, "server.log"}), 0u);
        EXPECT_LE(compressed_size(archive, "server.log"), zlib_raw_size(log, level));
        EXPECT_TRUE(unzip_tests(archive));
    }
}

// A change made through a symbolic link is made to the file it names, by rewrite or in place,
// also when the link names an archive still to be created: the link stays a link.
TEST_F(tarnzip_change, ChangesThroughALinkKeepTheLink)
{
    for (const char* n : {"a.txt", "b.txt", "c.txt"})
        put(n, sample_text(3000, n[0]));
    ASSERT_EQ(run_shell("zip -q real.zip a.txt b.txt"), 0);
    fs::create_symlink("real.zip", "link.zip");
    fs::create_directory("sub");
    fs::create_symlink("sub/new.zip", "new-link.zip");

    EXPECT_EQ(zip({"-d", "link.zip", "b.txt"}), 0u); // rewritten and renamed
    EXPECT_EQ(zip({"link.zip", "c.txt"}), 0u);       // appended in place
    EXPECT_EQ(zip({"new-link.zip", "a.txt"}), 0u);   // created
    for (const char* link : {"link.zip", "new-link.zip"})
        EXPECT_TRUE(fs::is_symlink(link)) << link;
    EXPECT_EQ(listing("real.zip"), "a.txt\nc.txt\n");
    EXPECT_EQ(listing("sub/new.zip"), "a.txt\n");
    EXPECT_TRUE(unzip_tests("real.zip"));
}

} // namespace tarn_test
