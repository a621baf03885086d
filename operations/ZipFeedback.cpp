/*
 * Installs a handler on each of the engine's ten event callbacks and clears them all in the
 * destructor, so the engine holds no handler into a destroyed ZipFeedback. Progress events go
 * through showProgressText, which shows the entry's last name part in the status line and resets
 * the gauge. Replace, new-disk and skip events ask or warn through ExplorerServices' message
 * dialogs; the password event runs a TPassQueryForm. Answers flow back by writing into the event's
 * record or by setting the engine's abort flag.
 */
#include "operations/ZipFeedback.h"

#include "operations/DialogHelp.h"
#include "operations/TPassQueryForm.h"

using namespace Qt::StringLiterals;
using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxKind;

namespace operations {
namespace {

// Limit applied to the password typed in the query form before it goes to the engine.
constexpr qsizetype MaxPasswordCharacters = 80;

QString quoted(const QString& text)
{
    return u'"' + text + u'"';
}

} // namespace

ZipFeedback::ZipFeedback(ExplorerServices& services) : m_services(services)
{
    TZipEngine& engine = m_services.engine();
    // Each lambda captures this and ignores the engine argument, which is always the engine
    // reached through m_services.
    engine.OnAdding = [this](TCustomZipEngine&, const TZipFileStats& s) { MainZipAdding(s); };
    engine.OnUpdating = [this](TCustomZipEngine&, const TZipFileStats& s) { MainZipUpdating(s); };
    engine.OnDeleting = [this](TCustomZipEngine&, const QString& name) { MainZipDeleting(name); };
    engine.OnExtracting = [this](TCustomZipEngine&, const TZipFileStats& s) {
        MainZipExtracting(s);
    };
    engine.OnFixing = [this](TCustomZipEngine&, const QString& name) { MainZipFixing(name); };
    engine.OnTesting = [this](TCustomZipEngine&, const TZipFileStats& s) { MainZipTesting(s); };
    engine.OnReplace = [this](TCustomZipEngine&, TZipReplace& r) { MainZipReplace(r); };
    engine.OnNewdisk = [this](TCustomZipEngine&, int disk) { MainZipNewdisk(disk); };
    engine.OnSkippingFile = [this](TCustomZipEngine&, const TZipSkipping& s) {
        MainZipSkippingFile(s);
    };
    engine.OnPwdQuery = [this](TCustomZipEngine&, TZipPwdQuery& q) { MainZipPwdQuery(q); };
}

ZipFeedback::~ZipFeedback()
{
    TZipEngine& engine = m_services.engine();
    engine.OnAdding = nullptr;
    engine.OnUpdating = nullptr;
    engine.OnDeleting = nullptr;
    engine.OnExtracting = nullptr;
    engine.OnFixing = nullptr;
    engine.OnTesting = nullptr;
    engine.OnReplace = nullptr;
    engine.OnNewdisk = nullptr;
    engine.OnSkippingFile = nullptr;
    engine.OnPwdQuery = nullptr;
}

QString ZipFeedback::ShortName(const QString& FileName)
{
    // "docs/old/report.txt" has its last '/' at 8 and gives "report.txt". A name without '/' gives
    // lastIndexOf -1, so mid(0) returns it whole.
    return FileName.mid(FileName.lastIndexOf(u'/') + 1);
}

QString ZipFeedback::SkipReasonText(int reason)
{
    switch (reason) {
    case zsrNotFound:
        return u"file not found."_s;
    case zsrUnknownCompression:
        return u"unknown compression."_s;
    case zsrBadCrc:
        return u"CRC does not check out."_s;
    case zsrUpToDate:
        return u"file is already up to date."_s;
    case zsrCannotOpen:
        return u"unable to open file."_s;
    case zsrPassword:
        return u"invalid or no password to decrypt file."_s;
    case zsrCorrupted:
        return u"file's compressed data is corrupted."_s;
    default:
        // An empty text tells MainZipSkippingFile that there is nothing to add for this reason.
        return QString();
    }
}

void ZipFeedback::showProgressText(const QString& verb, const QString& FileName)
{
    // For example: Extracting "report.txt".
    m_services.setStatusText(verb + u' ' + quoted(ShortName(FileName)) + u'.');
    m_services.setProgress(0);
}

void ZipFeedback::MainZipAdding(const TZipFileStats& FileStats)
{
    showProgressText(u"Adding"_s, FileStats.FileName);
}

void ZipFeedback::MainZipUpdating(const TZipFileStats& FileStats)
{
    showProgressText(u"Updating"_s, FileStats.FileName);
}

void ZipFeedback::MainZipDeleting(const QString& FileName)
{
    showProgressText(u"Deleting"_s, FileName);
}

void ZipFeedback::MainZipExtracting(const TZipFileStats& FileStats)
{
    showProgressText(u"Extracting"_s, FileStats.FileName);
}

void ZipFeedback::MainZipFixing(const QString& FileName)
{
    showProgressText(u"Fixing"_s, FileName);
}

void ZipFeedback::MainZipTesting(const TZipFileStats& FileStats)
{
    showProgressText(u"Testing"_s, FileStats.FileName);
}

// There is no answer for all files at once: every existing file is asked about.
void ZipFeedback::MainZipReplace(TZipReplace& Replace)
{
    const BoxAnswer answer =
        m_services.ShowMessageDlg(u"The file "_s + quoted(Replace.FileName) +
                                      u" already exists. Do you want to replace this file?"_s,
                                  BoxKind::Confirmation, BoxButtons::YesNoCancel);
    // Yes stores 1 and No stores 0. Cancel or closing the box aborts the operation without setting
    // Replace.
    if (answer == BoxAnswer::Yes)
        Replace.Replace = 1;
    else if (answer == BoxAnswer::No)
        Replace.Replace = 0;
    else
        m_services.engine().setAbort(true);
}

void ZipFeedback::MainZipNewdisk(int Disknumber)
{
    // Disk number 0 stands for the last disk of the set.
    const QString text = Disknumber != 0 ? u"Please insert disk #"_s + QString::number(Disknumber) +
                                               u" of the set."_s
                                         : u"Please insert the last disk of the set."_s;
    // Any answer other than Ok, closing the box included, aborts the operation.
    if (m_services.ShowMessageDlg(text, BoxKind::Confirmation, BoxButtons::OkCancel) !=
        BoxAnswer::Ok)
        m_services.engine().setAbort(true);
}

// With Recurse on (and not testing) only the bare reason is shown; a reason without a text then
// shows nothing at all.
void ZipFeedback::MainZipSkippingFile(const TZipSkipping& Skipping)
{
    QString text;
    // Testing takes precedence over Recurse. With Testing on and zsrBadCrc the text reads: File
    // "a.txt" failed test: CRC does not check out.
    if (m_testing)
        text = u"File "_s + quoted(ShortName(Skipping.FileName)) + u" failed test: "_s;
    else if (!m_services.engine().Recurse())
        text = u"Skipping "_s + quoted(ShortName(Skipping.FileName)) + u", "_s;
    text += SkipReasonText(Skipping.Reason);
    if (!text.isEmpty()) m_services.ShowMessageDlg(text, BoxKind::Warning);
    // The gauge is reset whether or not a warning was shown.
    m_services.setProgress(0);
}

// The password typed here is for this entry only; the engine's own Password stays as it is.
void ZipFeedback::MainZipPwdQuery(TZipPwdQuery& PwdQuery)
{
    TPassQueryForm form(m_services.mainWindow());
    OfferHelp(form, m_services, PasswordHelpTopic);
    form.setPrompt(u"The file "_s + quoted(PwdQuery.FileName) +
                   u" requires a different password than the one set in the options."_s);
    // The field starts with the engine's password, so Apply without typing retries that one.
    form.setPassword(m_services.engine().Password());
    switch (m_services.ShowDialog(form)) {
    case TPassQueryForm::Apply:
        PwdQuery.Password = form.password().left(MaxPasswordCharacters);
        PwdQuery.Action = zpaTry;
        break;
    case TPassQueryForm::SkipAll:
        PwdQuery.Action = zpaSkipAll;
        break;
    // Skip, closing the form and any other result all skip only this entry.
    default:
        PwdQuery.Action = zpaSkip;
        break;
    }
}

} // namespace operations
