#pragma once
// What the main window offers the feature folders (operations, viewers, shell, templates).
//
// Features never include the main window: they are handed this interface, which the window
// implements. Everything runs on the window's thread. A command that works on the archive
// follows one pattern: SetBusy(false); set the engine's options and FilesToProcess; call one
// engine operation; ReportResult(code, words); RefreshContents() if the archive changed; set
// back the options it changed; SetBusy(true).

#include "platform/Dialogs.h"
#include "zipengine/ZipEngine.h"

#include <QList>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

// One row of the file list as features read it. A folder item has no detail texts; a file
// item has eight: Size, Type, Packed, Ratio, Modified (as shown), the full stored name, the
// raw decimal size and the raw decimal packed size.
struct ExplorerListItem
{
    enum { dtFullName = 5, dtRawSize = 6, dtRawPacked = 7 };

    QString caption;
    QStringList details;

    bool isFile() const { return !details.isEmpty(); }
    QString fullName() const
    {
        return details.size() > dtFullName ? details[dtFullName] : QString();
    }
};

// The virus scanner the Virus Scan command runs. Parameters may hold "%f" (the report file) and
// "%d" (the folder to scan), filled in when the scanner runs; an empty Program means none is set.
struct ScannerSettings
{
    QString Program;
    QString Parameters;
    bool Minimized = false;

    friend bool operator==(const ScannerSettings&, const ScannerSettings&) = default;
};

// Totals of the open archive, gathered while it was listed.
struct ArchiveTotals
{
    quint64 TotalSize = 0;
    quint64 TotalPacked = 0;
    quint64 RatioSum = 0;
    qint64 FileCount = 0;
    qint64 FolderCount = 0; // folder nodes below the archive node
};

class ExplorerServices
{
public:
    virtual ~ExplorerServices() = default;

    // The main window: the parent of every window a command opens.
    virtual QWidget* mainWindow() = 0;
    // The engine (MainZip). Its ZipFileName is the open archive, empty when none is open.
    virtual TZipEngine& engine() = 0;

    // --- Busy state: matched pairs, SetBusy(false) before engine work, SetBusy(true) after.
    virtual void SetBusy(bool Finished) = 0;
    virtual bool Busy() const = 0;
    // The user confirmed Abort during the running operation.
    virtual bool Aborting() const = 0;
    virtual void setAborting(bool aborting) = 0;

    // --- Windows over the main window; each keeps a stay-on-top main window from covering it.
    virtual platform::BoxAnswer
    ShowMessageDlg(const QString& Text, platform::BoxKind Kind,
                   platform::BoxButtons Buttons = platform::BoxButtons::Ok) = 0;
    virtual int ShowDialog(QDialog& dialog) = 0;
    virtual QStringList ShowPicker(const platform::PickerRequest& request) = 0;
    // Reports an engine result with the explorer's texts (ReportZipResult through
    // ShowMessageDlg); returns the verdict 0 success, 1 warning, 2 failure.
    virtual int ReportResult(int Code, const QString& Operation) = 0;

    // --- The archive.
    // Makes Name the open archive without listing it (an edited comment of the previous one is
    // saved first); an empty name closes it.
    virtual void SetArchive(const QString& Name) = 0;
    // Lists the open archive again and rebuilds tree, list, folder box and totals.
    virtual void RefreshContents() = 0;
    virtual ArchiveTotals Totals() const = 0;
    // Folder of the last opened archive (no trailing separator); the open and new dialogs
    // start there.
    virtual QString ArchiveDir() const = 0;
    virtual void setArchiveDir(const QString& folder) = 0;
    // The private temporary folder of this run (made safely at start, removed at exit).
    virtual QString TempDir() const = 0;
    // Files handed to the drop handling go into the open archive even when the first of them
    // is itself an archive.
    virtual bool ForceAdd() const = 0;
    virtual void setForceAdd(bool force) = 0;
    // Files from outside (dropped, pasted, named on the command line), full paths: a zip
    // archive among them is opened, other files are offered for adding in the drop window.
    virtual void AddDroppedFiles(const QStringList& Files) = 0;
    // A size as the status bar writes it ("2KB"); empty for a negative size.
    virtual QString formatSize(qint64 Size, int Decimals) const = 0;

    // --- Preferences the commands follow.
    // Add and delete work on a temporary copy only for archives on removable drives.
    virtual bool OnlyFloppies() const = 0;
    virtual ScannerSettings Scanner() const = 0;

    // --- The file list (the folder on show).
    virtual QList<ExplorerListItem> ListItems() const = 0;
    virtual QList<ExplorerListItem> SelectedListItems() const = 0;
    // The item with the keyboard focus (an empty item when none).
    virtual ExplorerListItem FocusedListItem() const = 0;
    // The folder on show holds "SETUP.EXE" or "INSTALL.EXE".
    virtual bool InstallFound() const = 0;
    // An item is selected and the focused item is a file item.
    virtual bool CanCutCopy() const = 0;

    // --- Progress of the running operation: the gauge, 0..100, and the status line's text.
    virtual void setProgress(int percent) = 0;
    virtual void setStatusText(const QString& text) = 0;

    // Opens a topic of the user's guide ("hlp_Extract"; empty: its contents page).
    virtual void ShowHelpTopic(const QString& topic) = 0;
};
