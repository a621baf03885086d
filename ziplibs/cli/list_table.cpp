/*
 * Prints the listing table. print_row adds each entry to the count and byte totals that
 * print_totals reports, so the totals cover every row printed by this object. Dates use the Unix
 * mtime when it is nonzero, otherwise the packed DOS fields.
 */
#include "list_table.h"

#include "display_name.h"

#include <cinttypes>
#include <ctime>
#include <string>

namespace tarn::cli {

namespace {

// Space saved in percent, as the library reports it per entry: 0 for empty or grown data.
unsigned saved_percent(uint64_t size, uint64_t compressed)
{
    // Example: 1000 bytes stored in 250 gives 750 * 100 / 1000 = 75; the early return keeps the
    // unsigned subtraction from wrapping.
    if (size == 0 || compressed >= size) return 0;
    return static_cast<unsigned>((size - compressed) * 100 / size);
}

std::string format_time(const tarn_stats& entry)
{
    std::tm local = {};
    if (entry.mtime != 0) {
        const std::time_t seconds = static_cast<std::time_t>(entry.mtime);
        localtime_r(&seconds, &local);
    } else {
        // No timestamp besides the DOS fields: they are local time already.
        const uint32_t dos = entry.dos_datetime;
        // The DOS bits hold the year since 1980 in 25–31, month 1–12 in 21–24, day in 16–20, hour
        // in 11–15 and minute in 5–10; tm_year counts from 1900 and tm_mon from 0, hence +80 and
        // -1.
        local.tm_year = static_cast<int>((dos >> 25) & 0x7f) + 80;
        local.tm_mon = static_cast<int>((dos >> 21) & 0x0f) - 1;
        local.tm_mday = static_cast<int>((dos >> 16) & 0x1f);
        local.tm_hour = static_cast<int>((dos >> 11) & 0x1f);
        local.tm_min = static_cast<int>((dos >> 5) & 0x3f);
    }
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
    return text;
}

std::string format_attributes(uint32_t attributes)
{
    // One fixed column per attribute: a read-only folder shows as dr----.
    std::string text = "------";
    if (attributes & TARN_ATTR_DIRECTORY) text[0] = 'd';
    if (attributes & TARN_ATTR_READONLY) text[1] = 'r';
    if (attributes & TARN_ATTR_HIDDEN) text[2] = 'h';
    if (attributes & TARN_ATTR_SYSTEM) text[3] = 's';
    if (attributes & TARN_ATTR_ARCHIVE) text[4] = 'a';
    if (attributes & TARN_ATTR_VOLUME) text[5] = 'v';
    return text;
}

} // namespace

list_table::list_table(FILE* out) : m_out(out) {}

void list_table::print_header()
{
    std::fputs("    Length        Size  Cmpr     Date    Time    Attr   Name\n"
               "----------  ----------  ----  ---------- -----  ------  ----\n",
               m_out);
}

void list_table::print_row(const tarn_stats& entry)
{
    ++m_entries;
    m_total_size += entry.size;
    m_total_compressed += entry.compressed_size;
    // Rows print the library's own ratio, while the totals line computes its percentage with
    // saved_percent; a null name prints as empty.
    std::fprintf(m_out, "%10" PRIu64 "  %10" PRIu64 "  %3u%%  %s  %s  %s\n", entry.size,
                 entry.compressed_size, static_cast<unsigned>(entry.ratio),
                 format_time(entry).c_str(), format_attributes(entry.attributes).c_str(),
                 display_name(entry.name ? entry.name : "").c_str());
}

void list_table::print_totals()
{
    // Only exactly one entry is singular: 0 prints "entries".
    std::fprintf(m_out,
                 "----------  ----------  ----                            -------\n"
                 "%10" PRIu64 "  %10" PRIu64 "  %3u%%                            %" PRIu64 " %s\n",
                 m_total_size, m_total_compressed, saved_percent(m_total_size, m_total_compressed),
                 m_entries, m_entries == 1 ? "entry" : "entries");
}

} // namespace tarn::cli
