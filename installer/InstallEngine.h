#pragma once
// The installer's work without its pages: the work folder, the setup library and script, the
// previous-installation test, counting install.lib, the destination and disk-space checks, the
// extraction of the three file lists with progress, the result texts and the clean-up.
//
// Everything runs on the calling thread. Messages go through platform::Dialogs, so tests answer
// them. The zip libraries are looked for only in the setup folder (beside the installer), so a
// missing libtarnunzip.so there gives result 240 and its text.
//
// Sizes and byte counters are 64-bit: products over 2 GiB (and file systems of any size) count
// and show right.

#include "installer/InstallSettings.h"
#include "zipengine/SetupZipEngine.h"

#include <QString>
#include <QStringList>
#include <functional>

// What the status window shows while files are extracted.
struct TInstallProgress
{
    QString CurrentFile; // Installing "name".
    int Status = 0;      // percent of the current entry
    int Complete = 0;    // percent of install.lib done, over all three lists
    int DiskUsed = 0;    // percent of the destination's file system in use
};

// The summary page's disk-space lines.
struct TDiskSpaceCheck
{
    QString Requirement; // "Installation reguires N Kb of disk space."
    QString FreeSpace;   // "There is N Kb of free disk space."
    qint64 FreeBytes = -1;
    bool Enough = false; // free bytes at least the size to install
};

class TInstallEngine
{
public:
    // setupFolder: the folder of the installer's program file, holding setup.inf, setup.lib,
    // install.lib and libtarnunzip.so.
    explicit TInstallEngine(const QString& setupFolder);
    ~TInstallEngine();
    TInstallEngine(const TInstallEngine&) = delete;
    TInstallEngine& operator=(const TInstallEngine&) = delete;

    TInstallSettings Settings;

    QString SetupFolder() const { return m_setupFolder; }
    QString WorkFolder() const { return m_workFolder; }
    QString WindowsFolder() const { return m_windowsFolder; }
    QString SystemFolder() const { return m_systemFolder; }
    QString ProgramsFolder() const { return m_programsFolder; }

    // The work folder: <temporary base>/qsdwiz.tmp. A folder of that name left by an aborted
    // run is reused (after "Trying to recover from aborted installation") only when it is a
    // real folder of this user that nobody else may enter; otherwise a fresh private folder is
    // made. False when the temporary base is not a folder ("Error determining temporary
    // directory"): the run cannot go on.
    bool PrepareWorkFolder();
    // Unpacks setup.lib, when present, into the work folder ("Preparing to run setup").
    void UnpackSetupLibrary();
    // Reads setup.inf from the setup folder; false after "Required file "setup.inf" not found"
    // (the built-in settings stay).
    bool ReadSetupScript();
    // The uninstall entry of a product of this name names a folder that holds the main program:
    // the destination becomes that folder and the setup type "Update".
    void DetectPreviousInstallation();
    // The main program's file lies in `folder`; an empty MainEXE never matches.
    bool PreviousInstallationIn(const QString& folder) const;
    // Marks the setup an update when a previous installation lies in DestDir.
    void NoteUpdateIn(const QString& folder);

    // Counts install.lib into InstallSize and EntryCount; false after an error box.
    bool ListInstallLibrary();
    // 0: the destination is ready; 1: a warning was shown, back to the directory page;
    // 2: a folder could not be made (two boxes were shown). Folders it makes are removed again
    // when it fails, and at the clean-up when nothing was installed.
    int CheckDestination();
    TDiskSpaceCheck CheckDiskSpace() const;

    // Extracts InstallFiles into DestDir, WindowsFiles into the Windows folder and SystemFiles
    // into the System folder, reporting each result; an error does not stop the next list.
    void ExtractFiles();
    // Fills FilesToProcess with field 1 of every entry of list 1, 2 or 3.
    void ExtractList(int Which);

    // Shows the box for an engine result; 0 success, 1 warning, 2 failure.
    int ReportInstallResult(int Code, const QString& Operation);

    // Deletes the plain files of the work folder and the folder itself (reporting failures);
    // before Finished, also the destination folders CheckDestination made, when still empty.
    void CleanUp();

    bool Finished = false;
    qint64 InstallSize = 1;
    qint64 EntryCount = 0;
    qint64 DoneBytes = 0;

    // Called with the status window's values at every extraction event.
    std::function<void(const TInstallProgress&)> OnProgress;
    // Called at every engine callback (the program passes QCoreApplication::processEvents).
    void setProcessPendingMessages(std::function<void()> hook);

    // The engine's events; public so the progress arithmetic can be fed directly.
    void SetupZipListing(const TZipFileStats& FileStats);
    void SetupZipExtracting(const TZipFileStats& FileStats);
    void SetupZipStatus(const TZipFileStats& FileStats);

    // "1,234,567".
    static QString GroupDigits(qint64 value);
    // 100 * a / b truncated, 0 when b is 0, without overflow for any 64-bit a <= b.
    static int Percent(qint64 a, qint64 b);

    static QString UninstallKey(const QString& name);

private:
    int DiskUsed() const;
    // Runs call (which sets the files to process and calls the engine); a setup library kept as
    // a split set (410) is read again in multidisk mode.
    int ReadingSplitSets(const std::function<int()>& call);
    void ShowProgress();
    bool MakeFolder(const QString& folder);

    QString m_setupFolder;
    QString m_workFolder;
    QString m_windowsFolder;
    QString m_systemFolder;
    QString m_programsFolder;
    TSetupZipEngine m_setupZip;
    bool m_listing = false;
    qint64 m_finishedBytes = 0;
    qint64 m_lastStatusBytes = 0;
    QString m_lastStatusName;
    TInstallProgress m_progress;
    bool m_extracting = false;    // the product's files are being extracted
    QStringList m_createdFolders; // by CheckDestination, parents first
};
