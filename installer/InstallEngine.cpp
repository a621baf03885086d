/*
 * Carries out an installation from a setup folder through one shared zip engine. setup.inf fills
 * Settings, setup.lib is unpacked into a private work folder, install.lib is listed to total its
 * sizes, and its three file groups are extracted into the destination, windows and system folders.
 * The engine's callbacks fire on every call, and the m_listing and m_extracting flags decide
 * whether an entry is counted or shown as progress. The methods depend on state set earlier:
 * m_workFolder from PrepareWorkFolder before unpacking, Settings from the script before the
 * destination checks, and InstallSize from the listing before space and progress figures.
 * ReportInstallResult turns engine codes into message boxes and a 0/1/2 verdict, and CleanUp
 * removes the work folder and, unless Finished is set, the folders the run created.
 */
#include "installer/InstallEngine.h"

#include "installer/SetupScript.h"
#include "platform/Dialogs.h"
#include "platform/Drives.h"
#include "platform/Registry.h"
#include "platform/SpecialFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

using platform::BoxKind;
using platform::Dialogs;
using platform::Drives;
using platform::Registry;
using platform::RegistryRoot;
using platform::SpecialFolders;

namespace {

// Used both as the folder reused from an earlier run and as the name handed to
// createPrivateTempDir for a fresh one.
const QString kWorkFolderName = QStringLiteral("qsdwiz.tmp");

QString Joined(const QString& folder, const QString& name)
{
    // Avoids a doubled slash: "/tmp/" and "/tmp" both give "/tmp/qsdwiz.tmp".
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// A folder left by an earlier run may be reused only when it cannot have been planted or
// watched by someone else: a real folder (not a link) of this user, closed to others.
bool IsOwnPrivateFolder(const QString& path)
{
    struct stat info = {};
    // lstat rather than stat, so a link to a directory is reported as a link and fails the S_ISDIR
    // test.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return false;
    // The folder must have no group or other permission bits: 0700 passes, 0755 fails.
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

} // namespace

// A trailing slash is dropped from every path except "/" itself, so "/mnt/cd/" becomes "/mnt/cd"
// and later joins and comparisons with cleaned paths line up.
TInstallEngine::TInstallEngine(const QString& setupFolder)
    : m_setupFolder(setupFolder.size() > 1 && setupFolder.endsWith(u'/') ? setupFolder.chopped(1)
                                                                         : setupFolder),
      m_windowsFolder(SpecialFolders::windowsFolder()),
      m_systemFolder(SpecialFolders::systemFolder()),
      m_programsFolder(SpecialFolders::programsFolder())
{
    m_setupZip.setCompression(6);
    m_setupZip.setStoredExtensions(QStringLiteral(".ZIP;.LZH;.ARC;.ARJ;.ZOO"));
    // Entries are written without their stored folder paths, so every file of a group lands
    // directly in its target folder.
    m_setupZip.setUsePaths(false);
    m_setupZip.setUseTempFile(false);
    // Listing events are always forwarded; SetupZipListing itself ignores any entry outside
    // ListInstallLibrary.
    m_setupZip.OnListing = [this](TCustomZipEngine&, const TZipFileStats& s) {
        SetupZipListing(s);
    };
    // Progress is only shown for the product's files, not for unpacking setup.lib.
    m_setupZip.OnExtracting = [this](TCustomZipEngine&, const TZipFileStats& s) {
        if (m_extracting) SetupZipExtracting(s);
    };
    m_setupZip.OnStatus = [this](TCustomZipEngine&, const TZipFileStats& s) {
        if (m_extracting) SetupZipStatus(s);
    };
    // The installer's own copy of the reading library, shipped beside it, and no other.
    TCustomZipEngine::setLibraryDirectory(m_setupFolder);
}

TInstallEngine::~TInstallEngine() = default;

void TInstallEngine::setProcessPendingMessages(std::function<void()> hook)
{
    m_setupZip.setProcessPendingMessages(std::move(hook));
}

QString TInstallEngine::UninstallKey(const QString& name)
{
    // The product name is appended unchanged, so Settings.Name alone decides which key
    // DetectPreviousInstallation reads.
    return QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + name;
}

bool TInstallEngine::PrepareWorkFolder()
{
    const QString base = SpecialFolders::temporaryBase();
    // This is the only failure that stops the run, because without a temporary base there is
    // nowhere to unpack.
    if (!QFileInfo(base).isDir()) {
        Dialogs::message(BoxKind::Plain, QStringLiteral("Error determining temporary directory"));
        return false;
    }
    const QString preferred = Joined(base, kWorkFolderName);
    // A leftover folder of the same name is reused, along with its contents, only when it passes
    // the ownership and permission test.
    if (IsOwnPrivateFolder(preferred)) {
        Dialogs::message(BoxKind::Plain,
                         QStringLiteral("Trying to recover from aborted installation"));
        m_workFolder = preferred;
        return true;
    }
    m_workFolder = SpecialFolders::createPrivateTempDir(base, kWorkFolderName);
    if (m_workFolder.isEmpty()) {
        // The run goes on; extracting into the folder then fails and is reported.
        Dialogs::message(BoxKind::Plain, QStringLiteral("Error creating temporary directory"));
        m_workFolder = preferred;
    }
    return true;
}

void TInstallEngine::UnpackSetupLibrary()
{
    const QString library = Joined(m_setupFolder, QStringLiteral("setup.lib"));
    // A setup folder without setup.lib is not an error: nothing is unpacked and nothing is
    // reported.
    if (!QFileInfo::exists(library)) return;
    m_setupZip.setZipFileName(library);
    m_setupZip.setExtractDirectory(m_workFolder);
    m_setupZip.setOverwrite(zowAlways);
    // The file list is set inside the call, so a retry in multidisk mode starts with it again.
    const int result = ReadingSplitSets([this] {
        m_setupZip.setFilesToProcess({QStringLiteral("*.*")});
        return m_setupZip.Extract(0);
    });
    // m_extracting is false here, so this extraction shows no progress, but its result still
    // reaches a box.
    ReportInstallResult(result, QStringLiteral("Preparing to run setup"));
}

int TInstallEngine::ReadingSplitSets(const std::function<int()>& call)
{
    // There is one retry at most. When the first attempt returns 410 (reported by
    // ReportInstallResult as a multiple-disk set outside multidisk mode) while multidisk mode is
    // off, the mode is switched on and the call repeated. The mode then stays on for later calls,
    // and a 410 returned while already in multidisk mode passes through as is.
    int result = call();
    if (result == 410 && !m_setupZip.MultidiskMode()) {
        m_setupZip.setMultidiskMode(true);
        result = call();
    }
    return result;
}

bool TInstallEngine::ReadSetupScript()
{
    if (!SetupScript::Read(Joined(m_setupFolder, QStringLiteral("setup.inf")), Settings)) {
        Dialogs::message(BoxKind::Error, QStringLiteral("Required file \"setup.inf\" not found"));
        return false;
    }
    return true;
}

bool TInstallEngine::PreviousInstallationIn(const QString& folder) const
{
    // False for an empty folder or an empty program name; true only when the program is a regular
    // file in that folder.
    const QString program = MainProgramName(Settings.MainEXE);
    if (folder.isEmpty() || program.isEmpty()) return false;
    return QFileInfo(Joined(folder, program)).isFile();
}

void TInstallEngine::NoteUpdateIn(const QString& folder)
{
    // Only ever raises SetupType to Update; a folder without the program leaves the earlier value
    // in place.
    if (PreviousInstallationIn(folder)) Settings.SetupType = QStringLiteral("Update");
}

void TInstallEngine::DetectPreviousInstallation()
{
    const Registry registry;
    const QString key = UninstallKey(Settings.Name);
    // Only looked at when it exists: a run that installs nothing leaves no empty key behind.
    if (!QFileInfo::exists(registry.path()) || !registry.keyExists(RegistryRoot::LocalMachine, key))
        return;
    // The key must belong to this very product: its DisplayName has to equal Settings.Name
    // exactly.
    if (registry.readString(RegistryRoot::LocalMachine, key, QStringLiteral("DisplayName")) !=
        Settings.Name)
        return;
    const QString path =
        registry.readString(RegistryRoot::LocalMachine, key, QStringLiteral("Path"));
    // The recorded path is used only when the program is still there. It then replaces any
    // destination taken from the script, and ForeignDestDir is cleared.
    if (PreviousInstallationIn(path)) {
        Settings.DestDir = path;
        Settings.ForeignDestDir.clear();
        Settings.SetupType = QStringLiteral("Update");
    }
}

bool TInstallEngine::ListInstallLibrary()
{
    const QString library = Joined(m_setupFolder, QStringLiteral("install.lib"));
    if (!QFileInfo(library).isFile()) {
        Dialogs::message(BoxKind::Error,
                         QStringLiteral("Required installation file INSTALL.LIB not found"));
        return false;
    }
    // The totals restart at zero, so listing twice does not double them.
    InstallSize = 0;
    EntryCount = 0;
    // The flag is set only around List, so SetupZipListing counts these entries and no others.
    m_listing = true;
    m_setupZip.setZipFileName(library);
    const int result = ReadingSplitSets([this] {
        m_setupZip.setFilesToProcess({QStringLiteral("*.*")});
        return m_setupZip.List();
    });
    m_listing = false;
    // Any result below 100 counts as success, including the codes ReportInstallResult treats as
    // warnings (10, 30, 40).
    if (result < 100) return true;
    // A missing reading library says so, rather than blaming install.lib.
    if (result == 240)
        ReportInstallResult(result, QStringLiteral("reading INSTALL.LIB"));
    else
        Dialogs::message(BoxKind::Error,
                         QStringLiteral("A Error occurred while reading INSTALL.LIB"));
    return false;
}

bool TInstallEngine::MakeFolder(const QString& folder)
{
    const QFileInfo info(folder);
    // An existing folder succeeds without being recorded, so undoing never removes a folder that
    // was already there.
    if (info.isDir()) return true;
    // isSymLink catches a dangling link, which exists() reports as missing.
    if (info.exists() || info.isSymLink()) return false;
    if (!QDir().mkdir(folder)) return false;
    // m_createdFolders lists made folders in creation order. CheckDestination and CleanUp remove
    // them from the end, deepest first, because rmdir needs each folder empty.
    m_createdFolders.append(folder);
    return true;
}

// Returns 0 when the destination is usable, 1 when it is rejected before anything is made, and 2
// when a level cannot be made or written to.
int TInstallEngine::CheckDestination()
{
    const QString destination = Settings.DestDir.trimmed();
    // Only absolute paths are accepted; a relative one would depend on the current folder.
    if (destination.isEmpty() || !destination.startsWith(u'/')) {
        Dialogs::message(BoxKind::Warning, QStringLiteral("You must enter a valid directory path"));
        return 1;
    }
    const QString clean = QDir::cleanPath(destination);
    const QString setupCanonical = QFileInfo(m_setupFolder).canonicalFilePath();
    // The setup folder is caught by its text after cleaning and, when the destination exists, by
    // canonical path, so a link leading to the setup folder is refused as well.
    if (clean == QDir::cleanPath(m_setupFolder) ||
        (!setupCanonical.isEmpty() && Drives::existingCanonicalPath(clean) == setupCanonical &&
         QFileInfo(clean).exists())) {
        Dialogs::message(
            BoxKind::Warning,
            QStringLiteral(
                "This temporary directory will be removed when installation is complete."));
        return 1;
    }
    // Every level from the root down, so the box names the folder that could not be made.
    const QStringList parts = clean.split(u'/', Qt::SkipEmptyParts);
    const qsizetype madeBefore = m_createdFolders.size();
    QString folder;
    bool made = true;
    // For example, "/opt//app/" cleans to "/opt/app" and gives the levels "/opt" and then
    // "/opt/app"; levels that already exist are passed over.
    for (const QString& part : parts) {
        folder += u'/' + part;
        made = MakeFolder(folder);
        if (!made) break;
    }
    // A folder that exists but takes no files (a read-only mount stops root too) fails the same
    // way, before anything is written.
    if (made && ::access(QFile::encodeName(clean).constData(), W_OK) != 0) made = false;
    if (!made) {
        // Undo what this check made, so a failed destination leaves nothing behind.
        while (m_createdFolders.size() > madeBefore)
            QDir().rmdir(m_createdFolders.takeLast());
        // folder holds the level that failed, or the whole destination when only the write test
        // failed.
        Dialogs::message(BoxKind::Error, QStringLiteral("Could not create directory ") + folder);
        Dialogs::message(BoxKind::Warning,
                         QStringLiteral("Cannot create directory. Please check syntax") + folder);
        return 2;
    }
    // The cleaned path replaces the typed one, which drops surrounding spaces and doubled or
    // trailing slashes.
    Settings.DestDir = clean;
    return 0;
}

TDiskSpaceCheck TInstallEngine::CheckDiskSpace() const
{
    TDiskSpaceCheck check;
    // Kilobytes are bytes divided by 1024 and truncated, so 5,000,000 bytes show as "4,882".
    check.Requirement = QStringLiteral("Installation reguires ") + GroupDigits(InstallSize / 1024) +
                        QStringLiteral(" Kb of disk space.");
    check.FreeBytes = Drives::diskSpace(Settings.DestDir).freeBytes;
    // The comparison is in bytes, not in the truncated kilobyte figures shown.
    check.Enough = check.FreeBytes >= InstallSize;
    check.FreeSpace = QStringLiteral("There is ") + GroupDigits(check.FreeBytes / 1024) +
                      QStringLiteral(" Kb of free disk space.");
    return check;
}

void TInstallEngine::ExtractList(int Which)
{
    // 1 and 2 pick the destination and windows groups; any other value picks the system group.
    const QStringList& list = Which == 1   ? Settings.InstallFiles
                              : Which == 2 ? Settings.WindowsFiles
                                           : Settings.SystemFiles;
    // Field 1 of each script entry is the name handed to the engine.
    QStringList names;
    for (const QString& entry : list)
        names.append(EntryField(entry, 1));
    m_setupZip.setFilesToProcess(names);
}

void TInstallEngine::ExtractFiles()
{
    const struct
    {
        // files is a reference, so the steps see Settings' lists as they are when extraction runs,
        // while folder is held as its own QString.
        const QStringList& files;
        QString folder;
        int which;
    } steps[] = {{Settings.InstallFiles, Settings.DestDir, 1},
                 {Settings.WindowsFiles, m_windowsFolder, 2},
                 {Settings.SystemFiles, m_systemFolder, 3}};
    m_extracting = true;
    for (const auto& step : steps) {
        if (step.files.isEmpty()) continue;
        // The windows and system folders are made along with all their parents; the destination is
        // not made here.
        if (step.which != 1) QDir().mkpath(step.folder);
        m_setupZip.setExtractDirectory(step.folder);
        m_setupZip.setOverwrite(zowAlways);
        // Every group is extracted and reported, even after an earlier group has failed.
        const int result = ReadingSplitSets([&] {
            ExtractList(step.which);
            return m_setupZip.Extract(0);
        });
        ReportInstallResult(result, QStringLiteral("extracting "));
    }
    m_extracting = false;
}

int TInstallEngine::ReportInstallResult(int Code, const QString& Operation)
{
    // Returns 0 for success (zero or below), 1 for codes passed quietly or with a note, and 2 for
    // an error shown in a box.
    if (Code <= 0) return 0;
    // These three codes pass without any box.
    if (Code == 10 || Code == 30 || Code == 140) return 1;
    if (Code == 40) {
        Dialogs::message(BoxKind::Information,
                         QStringLiteral("Some files were skipped while ") + Operation + u'.');
        return 1;
    }
    QString text;
    BoxKind kind = BoxKind::Error;
    switch (Code) {
    case 100:
        text = QStringLiteral("Could not find required file \"QSDWIZ.LIB\" for ") + Settings.Name +
               QStringLiteral(" setup.");
        break;
    case 110:
    case 160:
        text = QStringLiteral("Required file \"QSDWIZ.lib is corrupted.");
        break;
    case 120:
        text = QStringLiteral("Ran out of memory while ") + Operation + u'.';
        break;
    case 150:
        text = QStringLiteral("Disk full while ") + Operation + u'.';
        break;
    case 180:
        text = QStringLiteral("Another application is currently performing a similar task. Wait "
                              "until the other application has completed its operation.");
        break;
    case 190:
        // An aborted operation is shown as information rather than as an error.
        kind = BoxKind::Information;
        text = QStringLiteral("The ") + Operation + QStringLiteral(" operation was aborted.");
        break;
    case 200:
        text = QStringLiteral("Test failed - Errors in the \"QSDWIZ.LIB\".");
        break;
    case 210:
        text = QStringLiteral("No files ended up being tested in the archive.");
        break;
    case 240:
        text =
            QStringLiteral("The TARNUNZIP library file could not be found.\r\n\r\nSetup requires "
                           "this file to be in the same directory");
        break;
    case 280:
        text = QStringLiteral("Problem with the temporary file.");
        break;
    case 350:
        text = QStringLiteral("Attempt to remove parent directory.");
        break;
    case 370:
        text = QStringLiteral("Names repeated in archive after discarding pathnames.");
        break;
    case 400:
        text = QStringLiteral("Could not access a required file while ") + Operation +
               QStringLiteral(" the specified files.");
        break;
    case 410:
        text = QStringLiteral(
            "Attempt to work with a multiple-disk setup, but not in multidisk mode.");
        break;
    // Any other positive code gets the generic message.
    default:
        text = QStringLiteral("An unknown error occured while ") + Operation +
               QStringLiteral(" the specified files.");
    }
    Dialogs::message(kind, text);
    return 2;
}

void TInstallEngine::CleanUp()
{
    if (!m_workFolder.isEmpty() && QFileInfo(m_workFolder).isDir()) {
        const QDir work(m_workFolder);
        // Only plain files are removed; a subfolder left inside makes the rmdir below fail and
        // brings up its box.
        for (const QFileInfo& file : work.entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
            if (!QFile::remove(file.absoluteFilePath()))
                Dialogs::message(BoxKind::Error,
                                 QStringLiteral("File I/O error deleting ") + file.fileName());
        }
        if (!QDir().rmdir(m_workFolder))
            Dialogs::message(BoxKind::Plain, QStringLiteral("Error removing temporary directory"));
    }
    // Folders the run made are removed only when the installation did not finish, deepest first;
    // rmdir leaves any folder that still holds files.
    if (!Finished)
        while (!m_createdFolders.isEmpty())
            QDir().rmdir(m_createdFolders.takeLast());
}

void TInstallEngine::SetupZipListing(const TZipFileStats& FileStats)
{
    // OnListing fires for every List call, so entries are counted only while ListInstallLibrary
    // has m_listing set.
    if (!m_listing) return;
    InstallSize += qint64(FileStats.Size);
    ++EntryCount;
}

int TInstallEngine::DiskUsed() const
{
    const platform::DiskSpace space = Drives::diskSpace(Settings.DestDir);
    // An unknown total or a negative free figure yields 0 instead of a percentage.
    if (space.totalBytes <= 0 || space.freeBytes < 0) return 0;
    // This is the used share of the filesystem, computed in kilobytes: 100 GiB total with 25 GiB
    // free gives 75.
    return Percent((space.totalBytes - space.freeBytes) / 1024, space.totalBytes / 1024);
}

void TInstallEngine::ShowProgress()
{
    if (OnProgress) OnProgress(m_progress);
}

void TInstallEngine::SetupZipExtracting(const TZipFileStats& FileStats)
{
    // Only the part after the last slash is kept: "docs/readme.txt" shows as "readme.txt", and a
    // name without a slash stays whole because -1 + 1 is 0.
    const QString name = FileStats.FileName.mid(FileStats.FileName.lastIndexOf(u'/') + 1);
    m_progress.CurrentFile = QStringLiteral("Installing \"") + name + QStringLiteral("\".");
    // A new file starts its own status at zero, while Complete still uses the bytes counted so
    // far.
    m_progress.Status = 0;
    m_progress.Complete = Percent(DoneBytes, InstallSize);
    m_progress.DiskUsed = DiskUsed();
    ShowProgress();
}

void TInstallEngine::SetupZipStatus(const TZipFileStats& FileStats)
{
    // Processed counts within the current file, so its last figure is folded into m_finishedBytes
    // when a new name arrives. For example, a.txt at 400 and then 1000 gives 1000, and b.txt at
    // 200 then gives 1200.
    if (FileStats.FileName != m_lastStatusName) m_finishedBytes += m_lastStatusBytes;
    m_lastStatusName = FileStats.FileName;
    m_lastStatusBytes = qint64(FileStats.Processed);
    DoneBytes = m_finishedBytes + m_lastStatusBytes;
    m_progress.Status = FileStats.Progress;
    m_progress.Complete = Percent(DoneBytes, InstallSize);
    m_progress.DiskUsed = DiskUsed();
    ShowProgress();
}

QString TInstallEngine::GroupDigits(qint64 value)
{
    const bool negative = value < 0;
    // -(value + 1) + 1 reaches the magnitude without overflow: for the lowest qint64 it yields
    // 2^63 as an unsigned value, which plain negation cannot hold.
    QString digits = QString::number(negative ? -(value + 1) + 1ULL : quint64(value));
    // Commas go in from the right every three digits: "1234567" gets one at index 4 and then at
    // index 1, giving "1,234,567".
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return negative ? u'-' + digits : digits;
}

int TInstallEngine::Percent(qint64 a, qint64 b)
{
    // A zero or negative whole gives 0, so an empty install shows 0% instead of dividing by zero.
    // The result is truncated toward zero: 512 of 2048 gives 25, and 2047 of 2048 gives 99.
    if (b <= 0) return 0;
    // a * 100 could overflow 64 bits only beyond 92 PB; long double keeps every such size.
    return int(static_cast<long double>(a) * 100 / static_cast<long double>(b));
}
