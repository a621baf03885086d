#pragma once

#include <string>
#include <vector>

// Runs a program the way a user at a shell would: standard input fed from a text (then closed),
// standard output and error captured, in a given working folder.
struct program_result
{
    int exit_status = -1; // -1 when the program did not exit normally
    std::string out;
    std::string err;
};

program_result run_program(const std::string& program, const std::vector<std::string>& args,
                           const std::string& input = {}, const std::string& folder = {});
