// Decoders, checksums and confined file creation.
#include "aes_mac.h"
#include "confined_dir.h"
#include "crc.h"
#include "scratch.h"
#include "sha1.h"
#include "stream_decoder.h"
#include "whole_decoder.h"
#include "zip_builder.h"

#include <bzlib.h>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>

using namespace tarn;
using namespace tarn_test;

namespace {

// Views the string's bytes without copying them; the string must outlive the span.
std::span<const std::uint8_t> bytes(const std::string& s)
{
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string bzip2(const std::string& data)
{
    // The output buffer is the input plus 1% plus 1000 bytes, enough room for bzip2 output even on
    // data that does not compress.
    std::string out(data.size() + data.size() / 100 + 1000, '\0');
    unsigned len = static_cast<unsigned>(out.size());
    // The arguments are block size 9, no verbosity and work factor 0, which selects the library
    // default.
    EXPECT_EQ(BZ2_bzBuffToBuffCompress(out.data(), &len, const_cast<char*>(data.data()),
                                       static_cast<unsigned>(data.size()), 9, 0, 0),
              BZ_OK);
    out.resize(len);
    return out;
}

TEST(WholeDecoder, DeclaredSizeMustBeExact)
{
    std::string text = sample_text(100000, 1);
    whole_decoder d;
    for (std::uint16_t method : {method_stored, method_deflate, method_bzip2}) {
        SCOPED_TRACE(method);
        std::string packed = method == method_deflate ? raw_deflate(text)
                             : method == method_bzip2 ? bzip2(text)
                                                      : text;
        std::vector<std::uint8_t> out(text.size());
        EXPECT_EQ(d.decode(method, bytes(packed), out), whole_status::ok);
        EXPECT_EQ(std::string(out.begin(), out.end()), text);
        // One byte short and one byte over show that the output span must equal the declared size
        // exactly: too much data reports too_long, too little reports too_short.
        std::vector<std::uint8_t> small(text.size() - 1), big(text.size() + 1);
        EXPECT_EQ(d.decode(method, bytes(packed), small), whole_status::too_long);
        EXPECT_EQ(d.decode(method, bytes(packed), big), whole_status::too_short);
        if (method != method_stored) {
            std::string broken = packed.substr(0, packed.size() / 2);
            EXPECT_NE(d.decode(method, bytes(broken), out), whole_status::ok);
        }
    }
    std::vector<std::uint8_t> none;
    // Empty deflate data decoded into an empty span is accepted.
    EXPECT_EQ(d.decode(method_deflate, bytes(raw_deflate("")), none), whole_status::ok);
    // 14 is a method the decoder does not handle, so it gives up before looking at the data.
    EXPECT_EQ(d.decode(14, bytes(text), none), whole_status::unsupported);
}

TEST(StreamDecoder, TinyOutputStepsGiveTheSameBytes)
{
    std::string text = sample_text(50000, 2);
    for (std::uint16_t method : {method_deflate, method_bzip2}) {
        std::string packed = method == method_deflate ? raw_deflate(text) : bzip2(text);
        auto dec = make_stream_decoder(method);
        std::string out;
        std::size_t in_pos = 0;
        // A 7-byte output buffer and at most 13 input bytes per step make the decoder stop and
        // resume mid-stream many times. The guard turns a decoder that stops making progress into
        // a failed comparison instead of an endless loop.
        std::uint8_t byte[7];
        for (int guard = 0; guard < 1000000; ++guard) {
            std::size_t avail = std::min<std::size_t>(13, packed.size() - in_pos);
            decode_step s = dec->run(bytes(packed).subspan(in_pos, avail), byte);
            ASSERT_FALSE(s.error);
            in_pos += s.consumed;
            out.append(reinterpret_cast<char*>(byte), s.produced);
            if (s.finished) break;
        }
        EXPECT_EQ(out, text) << method;
    }
    EXPECT_EQ(make_stream_decoder(9), nullptr); // deflate64 is not supported
}

TEST(Checksums, KnownVectors)
{
    // This is the standard CRC-32 check value for "123456789".
    EXPECT_EQ(crc32_update(0, bytes("123456789")), 0xCBF43926u);
    auto hex = [](auto const& d) {
        std::string s;
        for (std::uint8_t b : d)
            s += "0123456789abcdef"[b >> 4], s += "0123456789abcdef"[b & 15];
        return s;
    };
    sha1 h;
    h.update(bytes("abc"));
    EXPECT_EQ(hex(h.finish()), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // RFC 6070
    EXPECT_EQ(hex(pbkdf2_hmac_sha1(bytes("password"), bytes("salt"), 4096, 20)),
              "4b007901b765489abead49d926f721d065a429c1");
    EXPECT_EQ(hex(pbkdf2_hmac_sha1(bytes("passwordPASSWORDpassword"),
                                   bytes("saltSALTsaltSALTsaltSALTsaltSALTsalt"), 4096, 25)),
              "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038");
}

TEST(AesMac, AcceptsOnlyTheRightCode)
{
    // Raw AES-128 bytes as an encoder would lay them out: salt, verifier, data, code.
    std::string salt = "12345678", password = "pw", data = sample_text(3000, 3);
    // The 34 derived bytes are a 16-byte encryption key, a 16-byte MAC key and a 2-byte password
    // verifier. Only the last two parts are used here.
    auto keys = pbkdf2_hmac_sha1(bytes(password), bytes(salt), 1000, 34);
    hmac_sha1 mac(std::span(keys.data() + 16, 16));
    mac.update(bytes(data));
    auto code = mac.finish();
    // The layout is an 8-byte salt, a 2-byte verifier, the data, and the first 10 bytes of the
    // HMAC-SHA1 over the data.
    std::string raw = salt + std::string(keys.begin() + 32, keys.end()) + data +
                      std::string(code.begin(), code.begin() + 10);
    auto check = [&](const std::string& r, std::size_t piece) {
        // Strength 1 is the one whose 8-byte salt and 16-byte keys match the layout built above.
        aes_mac_verifier v(password, 1);
        for (std::size_t pos = 0; pos < r.size(); pos += piece)
            v.update(bytes(r).subspan(pos, std::min(piece, r.size() - pos)));
        return v.verify();
    };
    EXPECT_TRUE(check(raw, raw.size()));
    // Feeding 7 bytes at a time splits the trailing 10-byte code across calls. The verifier must
    // hold back the tail itself and not treat it as data.
    EXPECT_TRUE(check(raw, 7));
    std::string tampered = raw;
    // Byte 100 lies in the data, past the 10-byte salt and verifier, so the MAC no longer matches.
    tampered[100] ^= 1;
    EXPECT_FALSE(check(tampered, 4096));
    // 15 bytes cannot hold salt, verifier and a 10-byte code, which need 20.
    EXPECT_FALSE(check(raw.substr(0, 15), 4096));
}

TEST(ConfinedDir, LinksOnTheWayAreRefused)
{
    scratch_dir dir;
    std::filesystem::create_directories(dir / "root" / "real");
    std::filesystem::create_directories(dir / "outside");
    std::filesystem::create_directory_symlink(dir / "outside", dir / "root" / "link");
    int root = ::open((dir / "root").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(root, 0);
    // open_folder walks the components below root. With create set to true it makes missing
    // folders along the way.
    EXPECT_TRUE(open_folder(root, {"real", "new", "deeper"}, true));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "root" / "real" / "new" / "deeper"));
    // "link" is a symlink to a folder outside root. The walk must refuse to follow it, with ELOOP
    // or ENOTDIR, and must create nothing at the target.
    EXPECT_FALSE(open_folder(root, {"link", "x"}, true));
    EXPECT_EQ(errno == ELOOP || errno == ENOTDIR, true);
    EXPECT_FALSE(std::filesystem::exists(dir / "outside" / "x"));
    // Without create, a missing component fails.
    EXPECT_FALSE(open_folder(root, {"missing"}, false));

    std::string first, second;
    // Two temporary files made in the same folder must get distinct names, each reported through
    // the output string.
    unique_fd a = create_temp_file(root, 0600, first);
    unique_fd b = create_temp_file(root, 0600, second);
    EXPECT_TRUE(a && b);
    EXPECT_NE(first, second);
    ::close(root);
}

} // namespace
