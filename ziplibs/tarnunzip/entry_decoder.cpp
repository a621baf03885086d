#include "entry_decoder.h"

#include "aes_mac.h"
#include "crc.h"
#include "file_io.h"
#include "memory_bound.h"
#include "stream_decoder.h"

#include <memory>
#include <new>
#include <vector>

namespace tarn {

namespace {

constexpr std::size_t stream_input_chunk = 256 * 1024;
// PKWARE's certificate-based ("strong") encryption, which nothing here can decrypt.
constexpr std::uint16_t strong_encryption_flag = 0x40;

struct file_closer
{
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using zip_file_handle = std::unique_ptr<zip_file_t, file_closer>;

decode_status from_libzip_error(int code)
{
    switch (code) {
    case ZIP_ER_NOPASSWD:
        return decode_status::need_password;
    case ZIP_ER_WRONGPASSWD:
        return decode_status::wrong_password;
    case ZIP_ER_ENCRNOTSUPP:
        return decode_status::unsupported_encryption;
    case ZIP_ER_COMPNOTSUPP:
        return decode_status::unsupported_method;
    case ZIP_ER_CRC:
        return decode_status::bad_crc; // stored data, or an AES code that failed
    case ZIP_ER_MEMORY:
        throw std::bad_alloc();
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_OPEN:
        return decode_status::read_error;
    default:
        return decode_status::corrupt;
    }
}

// libzip 1.7.3 leaks the source chain it built when zip_fopen* fails on an encryption method it
// does not support, so such entries must never get that far. precheck() catches what our scan
// sees; this asks libzip's own reading of the entry, in case the two ever disagree.
bool libzip_can_decrypt(zip_t* za, std::uint64_t index)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, index, 0, &st) != 0) {
        zip_error_clear(za);
        return true; // the open reports the real error
    }
    if (!(st.valid & ZIP_STAT_ENCRYPTION_METHOD) || st.encryption_method == ZIP_EM_NONE)
        return true;
    return zip_encryption_method_supported(st.encryption_method, 0) != 0;
}

zip_file_handle open_raw(zip_t* za, std::uint64_t index, const cd_entry& e, const char* password,
                         decode_status& status)
{
    if (!libzip_can_decrypt(za, index)) {
        status = decode_status::unsupported_encryption;
        return nullptr;
    }
    zip_file_t* f =
        zip_fopen_index_encrypted(za, index, ZIP_FL_COMPRESSED, e.encrypted() ? password : nullptr);
    if (!f) {
        status = from_libzip_error(zip_error_code_zip(zip_get_error(za)));
        zip_error_clear(za);
    }
    return zip_file_handle(f);
}

decode_status read_failure(zip_file_t* f)
{
    return from_libzip_error(zip_error_code_zip(zip_file_get_error(f)));
}

// The check value of traditional encryption lets one wrong password in 256 through; data that
// then fail to decode were most likely decrypted with a wrong password, so the caller may ask
// for another one.
decode_status blame_password(const cd_entry& e, const char* password, decode_status s)
{
    if (password && e.encrypted() && !e.aes &&
        (s == decode_status::bad_crc || s == decode_status::corrupt))
        return decode_status::wrong_password;
    return s;
}

// libzip 1.7.3 ends every stored AE-2 entry with "CRC error" (it compares the CRC field, which
// AE-2 leaves 0), the same error it gives when the authentication code fails. When all the data
// came through, check the code ourselves on the raw bytes to tell the two apart.
bool spurious_crc_error(zip_t* za, std::uint64_t index, const cd_entry& e, const char* password,
                        int code, std::uint64_t delivered)
{
    if (code != ZIP_ER_CRC || !e.aes || e.crc_checked() || e.real_method() != 0 ||
        delivered != e.size || !password)
        return false;
    zip_file_handle raw(zip_fopen_index(za, index, ZIP_FL_ENCRYPTED));
    if (!raw) {
        zip_error_clear(za);
        return false;
    }
    aes_mac_verifier verifier(password, e.aes_strength);
    std::vector<std::uint8_t> chunk(stream_chunk);
    std::uint64_t total = 0;
    for (;;) {
        zip_int64_t n = zip_fread(raw.get(), chunk.data(), chunk.size());
        // The same CRC comparison fails at the end of the raw bytes too.
        if (n < 0 && total != e.compressed_size) return false;
        if (n <= 0) break;
        verifier.update({chunk.data(), static_cast<std::size_t>(n)});
        total += static_cast<std::uint64_t>(n);
    }
    return verifier.verify();
}

decode_status check_crc(const cd_entry& e, std::uint32_t crc)
{
    return (!e.crc_checked() || crc == e.crc) ? decode_status::ok : decode_status::bad_crc;
}

} // namespace

bool fits_in_memory(const cd_entry& e)
{
    std::uint64_t bound = entry_memory_bound();
    return e.size <= bound && e.compressed_size <= bound - e.size;
}

large_entry_path large_path(const cd_entry& e)
{
    constexpr std::uint64_t large_from = 8u << 20;
    std::uint16_t m = e.real_method();
    if (e.encrypted() || e.size < large_from || !fits_in_memory(e) ||
        (m != method_stored && m != method_deflate))
        return large_entry_path::none;
    if (m == method_deflate && e.compressed_size <= e.size - e.size / 8)
        return large_entry_path::in_place;
    return large_entry_path::stream;
}

decode_status precheck(const cd_entry& e)
{
    if (!e.local_ok || e.overlaps) return decode_status::corrupt;
    if (e.method == 99 && !e.aes) return decode_status::unsupported_encryption;
    if (e.encrypted() && (e.flags & strong_encryption_flag))
        return decode_status::unsupported_encryption;
    if (e.aes &&
        (e.aes_strength < 1 || e.aes_strength > 3 || e.aes_version < 1 || e.aes_version > 2))
        return decode_status::unsupported_encryption;
    if (!method_supported(e.real_method())) return decode_status::unsupported_method;
    return decode_status::ok;
}

bool entry_decoder::needs_input_buffer(const cd_entry& e)
{
    return e.encrypted() || e.compressed_size > positional_reader::max_view;
}

decode_status entry_decoder::read_whole(std::uint64_t index, const cd_entry& e,
                                        const char* password, std::span<const std::uint8_t>& in)
{
    if (e.encrypted()) return read_encrypted(index, e, password, in);
    // Our scan checked that the data lie inside the file, before the central directory.
    auto n = static_cast<std::size_t>(e.compressed_size);
    if (!needs_input_buffer(e)) {
        in = m_window.view(e.data_offset, n);
        return in.size() == n ? decode_status::ok : decode_status::read_error;
    }
    m_in.resize(n);
    if (!m_file.read_all(m_in.data(), n, e.data_offset)) return decode_status::read_error;
    in = {m_in.data(), n};
    return decode_status::ok;
}

decode_status entry_decoder::read_encrypted(std::uint64_t index, const cd_entry& e,
                                            const char* password, std::span<const std::uint8_t>& in)
{
    zip_t* za = m_zip.get();
    if (!za) return decode_status::corrupt; // libzip reads the archive differently from us
    decode_status s = decode_status::ok;
    zip_file_handle f = open_raw(za, index, e, password, s);
    if (!f) return s;
    m_in.resize(static_cast<std::size_t>(e.compressed_size));
    std::size_t got = 0;
    for (;;) {
        // Reading to the end (one byte more than fits) makes libzip check an AES MAC.
        std::uint8_t spare;
        bool full = got == m_in.size();
        zip_int64_t n = full ? zip_fread(f.get(), &spare, 1)
                             : zip_fread(f.get(), m_in.data() + got, m_in.size() - got);
        if (n < 0) {
            int code = zip_error_code_zip(zip_file_get_error(f.get()));
            if (spurious_crc_error(za, index, e, password, code, got)) break;
            return blame_password(e, password, read_failure(f.get()));
        }
        if (n == 0) break;
        if (full) return decode_status::corrupt;
        got += static_cast<std::size_t>(n);
    }
    in = {m_in.data(), got};
    return decode_status::ok;
}

decode_status entry_decoder::decode_whole(std::uint64_t index, const cd_entry& e,
                                          const char* password, byte_buffer& out)
{
    decode_status s = precheck(e);
    if (s != decode_status::ok) return s;
    if (!fits_in_memory(e)) return decode_status::not_done;
    out.resize(static_cast<std::size_t>(e.size));
    return decode_into(index, e, password, out.span());
}

decode_status entry_decoder::decode_into(std::uint64_t index, const cd_entry& e,
                                         const char* password, std::span<std::uint8_t> out)
{
    decode_status s = precheck(e);
    if (s != decode_status::ok) return s;
    if (!fits_in_memory(e) || out.size() != e.size) return decode_status::not_done;
    if (e.real_method() == method_stored && !e.encrypted() && needs_input_buffer(e)) {
        // Our scan checked that the data lie inside the file, before the central directory.
        if (e.compressed_size != e.size) return decode_status::corrupt;
        if (!m_file.read_all(out.data(), out.size(), e.data_offset))
            return decode_status::read_error;
        return check_crc(e, crc32_update(0, out));
    }
    std::span<const std::uint8_t> in;
    s = read_whole(index, e, password, in);
    if (s != decode_status::ok) return s;

    switch (m_whole.decode(e.real_method(), in, out)) {
    case whole_status::ok:
        s = check_crc(e, crc32_update(0, out));
        break;
    case whole_status::unsupported:
        s = decode_status::unsupported_method;
        break;
    default:
        s = decode_status::corrupt;
        break;
    }
    return blame_password(e, password, s);
}

decode_status entry_decoder::decode_stream(std::uint64_t index, const cd_entry& e,
                                           const char* password, entry_sink& sink,
                                           const progress_fn& progress)
{
    decode_status s = precheck(e);
    if (s != decode_status::ok) return s;
    std::unique_ptr<stream_decoder> decoder = make_stream_decoder(e.real_method());
    if (!decoder) return decode_status::unsupported_method;
    zip_t* za = nullptr;
    zip_file_handle f;
    if (e.encrypted()) {
        za = m_zip.get();
        if (!za) return decode_status::corrupt;
        f = open_raw(za, index, e, password, s);
        if (!f) return s;
    }

    m_in.resize(stream_input_chunk);
    m_out.resize(stream_chunk);
    bool stored = e.real_method() == method_stored;
    std::size_t in_len = 0, in_pos = 0;
    bool eof = false;
    std::uint64_t produced = 0, raw_read = 0;
    std::uint32_t crc = 0;
    auto fail = [&](decode_status st) { return blame_password(e, password, st); };
    // The next compressed bytes into m_in: from libzip (decrypted) or straight from the file.
    auto read_input = [&]() -> decode_status {
        zip_int64_t n = 0;
        if (f) {
            n = zip_fread(f.get(), m_in.data(), m_in.size());
            if (n < 0) {
                int code = zip_error_code_zip(zip_file_get_error(f.get()));
                if (!spurious_crc_error(za, index, e, password, code, produced))
                    return fail(read_failure(f.get()));
                n = 0;
            }
        } else {
            n = static_cast<zip_int64_t>(
                std::min<std::uint64_t>(m_in.size(), e.compressed_size - raw_read));
            if (n && !m_file.read_all(m_in.data(), static_cast<std::size_t>(n),
                                      e.data_offset + raw_read))
                return decode_status::read_error;
            raw_read += static_cast<std::uint64_t>(n);
        }
        eof = n == 0;
        in_len = static_cast<std::size_t>(n);
        in_pos = 0;
        return decode_status::ok;
    };

    for (;;) {
        if (in_pos == in_len && !eof) {
            decode_status r = read_input();
            if (r != decode_status::ok) return r;
        }
        decode_step step = decoder->run({m_in.data() + in_pos, in_len - in_pos}, m_out.span());
        in_pos += step.consumed;
        if (step.error) return fail(decode_status::corrupt);
        if (step.produced > e.size - produced) return fail(decode_status::corrupt);
        if (step.produced) {
            std::span<const std::uint8_t> chunk{m_out.data(), step.produced};
            crc = crc32_update(crc, chunk);
            produced += step.produced;
            if (!sink.write(chunk)) return decode_status::sink_failed;
            if (progress && !progress(produced)) return decode_status::stopped;
        }
        if (step.finished) break;
        bool input_done = eof && in_pos == in_len;
        if (stored && input_done) break;
        if (input_done && step.produced == 0 && step.consumed == 0)
            return fail(decode_status::corrupt); // the stream stops before its end
    }
    // Read what is left so libzip reaches the end and checks an AES MAC.
    while (f && !eof) {
        decode_status r = read_input();
        if (r != decode_status::ok) return r;
    }
    if (produced != e.size) return fail(decode_status::corrupt);
    return fail(check_crc(e, crc));
}

} // namespace tarn
