#pragma once

#include "tarn.h"

#include <cstdint>
#include <cstdio>

namespace tarn::cli {

// The listing table, shaped like `unzip -v`: one row per entry (length, compressed size, space
// saved, date and time, attributes, name) and a totals line.
class list_table
{
public:
    explicit list_table(FILE* out);

    void print_header();
    void print_row(const tarn_stats& entry);
    void print_totals();

private:
    FILE* m_out;
    uint64_t m_total_size = 0;
    uint64_t m_total_compressed = 0;
    uint64_t m_entries = 0;
};

} // namespace tarn::cli
