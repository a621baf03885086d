#pragma once

#include <string>

namespace tarn::cli {

// Words for what the libraries report only as a code (100: no archive, 400: no access), found
// by looking at the places involved. Each returns an empty text when it finds no such cause.

// The archive path names a folder.
std::string archive_is_folder(const std::string& archive);
// The archive cannot be read, or (writing) cannot be written or created where it is to go.
std::string archive_access_problem(const std::string& archive, bool writing);
// The extraction folder (empty: the current one), or the folder it would be made in, refuses
// writing.
std::string destination_access_problem(const std::string& destination);

} // namespace tarn::cli
