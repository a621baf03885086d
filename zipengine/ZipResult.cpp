/*
 * Maps a result code to the box text, box kind and verdict the explorer shows and acts on.
 * DescribeZipResult finds the code's row by a linear search of the table, falls back to a generic
 * failure row, and fills %1 with the operation words. ReportZipResult shows that text through the
 * given function or the platform dialog and returns the verdict as a number.
 */
#include "zipengine/ZipResult.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

using platform::BoxKind;

// One table row; the rows with a null text are all warnings, and they count as such without
// showing anything.
struct Row
{
    int code;
    ZipVerdict verdict;
    BoxKind kind;
    const char16_t* text; // %1 stands for the operation; nullptr: no box
};

// clang-format off
constexpr std::array rows{
    Row{10,  ZipVerdict::Warning, BoxKind::Information, nullptr},
    Row{30,  ZipVerdict::Warning, BoxKind::Information, nullptr},
    Row{40,  ZipVerdict::Warning, BoxKind::Information, u"Some files were skipped while %1."},
    Row{100, ZipVerdict::Failed,  BoxKind::Error, u"Could not find the archive file."},
    Row{110, ZipVerdict::Failed,  BoxKind::Error, u"The archive file is corrupted. Try using the Fix option on it."},
    Row{120, ZipVerdict::Failed,  BoxKind::Error, u"Ran out of memory while %1."},
    Row{140, ZipVerdict::Warning, BoxKind::Information, nullptr},
    Row{150, ZipVerdict::Failed,  BoxKind::Error, u"Disk full while %1."},
    Row{160, ZipVerdict::Failed,  BoxKind::Error, u"The archive file is corrupted. Try using the Fix option on it."},
    Row{180, ZipVerdict::Failed,  BoxKind::Error, u"Another application is currently performing a similar task. Wait until the other application has completed its operation."},
    Row{ZipResultAborted, ZipVerdict::Failed, BoxKind::Information, u"The %1 operation was aborted."},
    Row{200, ZipVerdict::Failed,  BoxKind::Error, u"Test failed - Errors in the archive."},
    Row{210, ZipVerdict::Failed,  BoxKind::Error, u"No files ended up being tested in the archive."},
    Row{ZipResultLibraryMissing, ZipVerdict::Failed, BoxKind::Error, u"The TARNZIP or the TARNUNZIP library file could not be found."},
    Row{280, ZipVerdict::Failed,  BoxKind::Error, u"Problem with the temporary file."},
    Row{350, ZipVerdict::Failed,  BoxKind::Error, u"Attempt to remove parent directory."},
    Row{370, ZipVerdict::Failed,  BoxKind::Error, u"Names repeated in archive after discarding pathnames."},
    Row{380, ZipVerdict::Failed,  BoxKind::Error, u"Could not update the Zip archive date. Archive only contains directories or is empty."},
    Row{400, ZipVerdict::Failed,  BoxKind::Error, u"Could not access the Zip file or one of the files to process."},
    Row{410, ZipVerdict::Failed,  BoxKind::Error, u"Attempt to work with a multiple-disk Zip archive, but not in multidisk mode."},
};
// clang-format on

// Every other positive code, 430 (refused in multidisk mode) included.
constexpr Row otherCode{0, ZipVerdict::Failed, BoxKind::Error,
                        u"An error occured while %1 the specified files."};

// Linear search; codes not in the table, such as 430, get otherCode.
const Row& rowFor(int code)
{
    for (const Row& row : rows) {
        if (row.code == code) return row;
    }
    return otherCode;
}

} // namespace

ZipResultMessage DescribeZipResult(int Code, const QString& Operation)
{
    // Zero and negative codes give an empty message with verdict Success, so ReportZipResult shows
    // nothing and returns 0.
    if (Code <= 0) return {};
    const Row& row = rowFor(Code);
    ZipResultMessage message;
    message.kind = row.kind;
    message.verdict = row.verdict;
    // Every occurrence of %1 is replaced; for code 40 and "adding" the text becomes "Some files
    // were skipped while adding."
    if (row.text != nullptr)
        message.text = QString::fromUtf16(row.text).replace(u"%1"_s, Operation);
    return message;
}

int ReportZipResult(int Code, const QString& Operation, const ZipMessageFunction& showMessage)
{
    const ZipResultMessage message = DescribeZipResult(Code, Operation);
    // Rows without text show no box: code 10 shows nothing yet returns 1.
    if (!message.text.isEmpty()) {
        if (showMessage)
            showMessage(message.kind, message.text);
        else
            platform::Dialogs::message(message.kind, message.text);
    }
    // The enum values are the returned numbers: Success 0, Warning 1, Failed 2.
    return static_cast<int>(message.verdict);
}
