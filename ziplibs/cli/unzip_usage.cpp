/*
 * Writes the fixed tarnunzip help text to the given stream in one fputs of a raw string literal,
 * so the text appears exactly as laid out between its delimiters, line breaks and column alignment
 * included.
 */
#include "unzip_usage.h"

namespace tarn::cli {

void print_unzip_usage(FILE* out)
{
    // The switches listed here mirror those parse_unzip_command_line accepts: v, l, t, z, d, j, o,
    // n, f, u, x, !, P, q and h, plus -i after the archive; a switch added to the parser's letter
    // tables should be described here as well, in the same aligned columns, so the help stays
    // true.
    std::fputs(
        R"(Usage: tarnunzip [-P password] [-q] [switches] archive [names...] [-x patterns...] [-d folder]

Extracts, lists or tests the entries of a zip archive. Names and patterns choose
entries (none: all); * and ? match any characters, / included. Switches may be
grouped (-tq), -d folder may also come before the archive, -- ends the switches,
and an archive given without .zip is looked for with it.

Operations (one at most; none extracts):
  -v, -l      list the entries: sizes, space saved, date, attributes, name
  -t          test: read every chosen entry and check its CRC
  -z          print the archive comment
Extraction:
  -d folder   extract into folder (default: the current folder)
  -j          drop the stored folders
  -o          overwrite existing files without asking
  -n          never overwrite existing files
  -f          only refresh files that exist and are older
  -u          refresh older files and extract new ones
  -x pat...   leave out the entries matching the patterns
Split sets:
  -!          read a split set (name.z01, name.z02 ... name.zip) as one archive;
              a volume missing from its folder is asked for (Enter when it is there)
Program:
  -P password decrypt with this password (asked on the terminal when needed)
  -q          quiet: print only problems and the test verdict
  -h, --help  this text

When a file exists, the answer to "replace X? [y]es, [n]o, [A]ll, [N]one, [r]ename:"
comes from standard input; A and N hold for the rest of the run. Passwords are
read without echo from a terminal, or as lines from standard input otherwise; an
empty password skips the entry, the end of input skips all encrypted entries.
Ctrl-C stops the operation cleanly (a partly extracted file is removed).

Exit status: the library's result code divided by ten, so each code keeps a status
of its own below 128:
   0  done                               18  archive locked by another program
   1  nothing to do                      19  stopped (Ctrl-C)
   4  some entries were skipped          20  test: errors found (or a wrong password)
  10  archive not found                  21  test: no entries tested
  11  not a zip archive, or damaged,     40  no access, unknown switch, bad command line
      or a name matched no entry
  12  out of memory                      41  split archive
  15  disk full                          50  unsupported interface version
  16  corrupted data
)",
        out);
}

} // namespace tarn::cli
