#include "libzip_open.h"

#include <cstring>
#include <string_view>

namespace tarn {

bool matches_scan(zip_t* za, const cd_archive& archive)
{
    zip_int64_t n = zip_get_num_entries(za, 0);
    if (n < 0 || static_cast<std::uint64_t>(n) != archive.entries.size()) return false;
    for (zip_uint64_t i = 0; i < archive.entries.size(); ++i) {
        // libzip hands names out as C strings: a NUL inside a stored name ends them there.
        const std::string& raw = archive.entries[i].raw_name;
        std::string_view want(raw.data(), ::strnlen(raw.data(), raw.size()));
        const char* name = zip_get_name(za, i, ZIP_FL_ENC_RAW);
        if (!name || std::string_view(name) != want) return false;
    }
    return true;
}

zip_handle open_for_reading(const std::string& path, const cd_archive& archive)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_file_create(path.c_str(), archive.prefix, -1, &error);
    zip_error_fini(&error);
    if (!source) return nullptr;
    zip_error_init(&error);
    zip_handle za(zip_open_from_source(source, ZIP_RDONLY, &error));
    zip_error_fini(&error);
    if (!za) {
        zip_source_free(source);
        return nullptr;
    }
    if (!matches_scan(za.get(), archive)) return nullptr;
    return za;
}

zip_t* lazy_zip::get()
{
    if (!m_tried) {
        m_tried = true;
        m_zip = open_for_reading(m_path, m_archive);
    }
    return m_zip.get();
}

} // namespace tarn
