/*
 * Declares the printer of the zip tool's help text.
 */
#pragma once

#include <cstdio>

namespace tarn::cli {

void print_zip_usage(FILE* out);

} // namespace tarn::cli
