/*
 * Declares the function that writes the tarnunzip help text.
 */
#pragma once

#include <cstdio>

namespace tarn::cli {

void print_unzip_usage(FILE* out);

} // namespace tarn::cli
