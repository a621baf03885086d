#pragma once
// What a result code of the zip libraries means to the explorer: the one table of texts, the
// kind of box and the verdict its callers act on.

#include "platform/Dialogs.h"

#include <QString>
#include <functional>

// Codes the engine component produces itself; every other code comes from the libraries.
inline constexpr int ZipResultAborted = 190;        // after Abort was set
inline constexpr int ZipResultLibraryMissing = 240; // library or entry not loadable
inline constexpr int ZipResultMultidiskRefused = 430;

enum class ZipVerdict { Success = 0, Warning = 1, Failed = 2 };

struct ZipResultMessage
{
    QString text; // empty: nothing to show
    platform::BoxKind kind = platform::BoxKind::Information;
    ZipVerdict verdict = ZipVerdict::Success;
};

// The message for Code, Operation being the words the caller uses ("adding", "extracting" ...).
ZipResultMessage DescribeZipResult(int Code, const QString& Operation);

// Shows one box with an OK button; the explorer passes its ShowMessageDlg.
using ZipMessageFunction = std::function<void(platform::BoxKind kind, const QString& text)>;

// Shows the message of Code (if any) through showMessage, or platform::Dialogs::message when
// none is given, and returns 0 (success), 1 (warning or nothing to report) or 2 (failed).
int ReportZipResult(int Code, const QString& Operation,
                    const ZipMessageFunction& showMessage = ZipMessageFunction());
