/*
 * Maps each library result code to the phrase printed after the archive name on failure.
 */
#include "result_text.h"

namespace tarn::cli {

const char* result_text(uint32_t code)
{
    switch (code) {
    case 0:
        return "done";
    case 10:
        return "nothing to do";
    case 40:
        return "some entries were skipped";
    case 100:
        return "cannot find the archive";
    case 110:
        return "not a zip archive, or its central directory is damaged";
    case 120:
        return "out of memory";
    case 150:
        return "the disk is full";
    case 160:
        return "an entry's compressed data is corrupted";
    case 180:
        return "another program is changing the archive";
    case 190:
        return "stopped";
    case 200:
        return "errors found in the archive";
    case 210:
        return "no entries were tested";
    case 280:
        return "cannot create the temporary archive";
    case 350:
        return "that would remove the folder holding the archive";
    case 370:
        return "names repeated in the archive after dropping their paths";
    case 380:
        return "the archive holds no file entries";
    case 400:
        // 400 has several causes, so both programs look for a specific access problem first and
        // use this text only when none is found.
        return "no access to the archive or to a file, or an unknown switch";
    case 410:
        return "a split archive";
    case 500:
        return "unsupported interface version";
    default:
        // Unlisted codes, including values between the listed ones, give the generic word.
        return "failed";
    }
}

} // namespace tarn::cli
