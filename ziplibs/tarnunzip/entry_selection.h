// The entries an operation works on, in central-directory order.
#pragma once

#include "cdscan.h"
#include "name_filter.h"

#include <cstddef>
#include <vector>

namespace tarn {

std::vector<std::size_t> select_entries(const cd_archive& archive, const name_filter& filter,
                                        bool without_folders);

} // namespace tarn
