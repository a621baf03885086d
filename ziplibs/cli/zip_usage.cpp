/*
 * Prints the help text of the zip command-line tool to a given stream. The text covers the syntax,
 * the adding switches, the other operations, how a change reaches the disk, and the exit statuses.
 */
#include "zip_usage.h"

namespace tarn::cli {

// The caller supplies an open stream, such as stdout or stderr. The text goes out in a single
// fputs call with no formatting, so nothing in it is interpreted, and nothing is flushed or
// checked here.
void print_zip_usage(FILE* out)
{
    // The raw string ends with a newline before its closing delimiter, so the printed text ends
    // with a line break. The exit table gives each library result code divided by ten. For
    // example, the lock's 180 (another program holds the archive) appears as 18, its 100 (archive
    // missing) as 10, and 400 (no access) as 40.
    std::fputs(
        R"(Usage: tarnzip [-P password] [-q] [switches] archive [names...] [-i patterns...] [-x patterns...]

Adds files to a zip archive (creating it), or with one of -d, -F, -FF, -o, -z
changes the archive otherwise. Names are files, folders or masks; * and ? match
any characters, / included. Switches may be grouped (-rq, -r9) and may follow the
archive and the names; -- ends the switches. A new archive named without a
suffix gets .zip.

Adding (no operation switch):
  -f          freshen: replace only entries whose file is newer, add nothing new
  -u          update: replace newer entries and add new files
  -0 ... -9   compression level (0 stores; default 6)
  -r          walk the folders named or met by a mask
  -j          store the names only, without their folders
  -D          add entries for folders too
  -S          include hidden files (names beginning with .) met by masks or walks
  -e          encrypt with the password of -P (traditional PKWARE encryption)
  -m          move: delete the added files once the archive is complete
  -n .a;.b    store files with these suffixes without compressing them
  -t mmddyy   leave out files modified before that date
  -$          add the volume label of the first file's file system
  -b folder   write the new archive there when the archive's disk has no room
  -s size     write the archive as a split set of volumes of that size
              (name.z01, name.z02 ... name.zip; k, m, g suffixes; at least 64k)
  -i pat...   only files matching the patterns;  -x pat...  leave those out
Other operations:
  -d          delete the named entries (patterns allowed)
  -F          fix: rebuild the directory from local headers that follow each other
  -FF         fix thoroughly: salvage every intact entry found anywhere in the file
  -o          give the archive file the date of its newest entry
  -z          write the archive comment, read from standard input (empty removes it)
Program:
  -P password the password for -e (asked on the terminal when not given)
  -q          quiet: print only problems
  -h, --help  this text

A change that only adds entries or only sets the comment is written in place,
journaled; any other change writes a new archive that replaces the old one only
when complete. Ctrl-C, a full disk or an error leave the archive as it was.

Exit status: the library's result code divided by ten:
   0  done                               18  archive locked by another program
   1  nothing to do                      19  stopped (Ctrl-C)
   4  some files were skipped            28  cannot create the temporary archive
  10  archive not found                  35  -m would remove the archive's folder
  11  not a zip archive, or too damaged, 37  names repeated after dropping paths
      or (-d) a name matched no entry
  12  out of memory                      38  no file entries to date the archive by
  15  disk full                          40  no access, unknown switch, bad command line
  16  corrupted data in an entry to copy 41  split archive
)",
        out);
}

} // namespace tarn::cli
