#pragma once
// The engine component shared by the explorer (TZipEngine) and the installer (TSetupZipEngine).
//
// It holds the options of the next operation, turns them into the argument list the zip
// libraries read, calls libtarnzip.so or libtarnunzip.so (loaded at the first call that needs
// it, see ZipLibrary) and turns the library's callbacks into the events below. The operations
// are protected here; each variant publishes the ones it offers.
//
// Calling order: set ZipFileName, the options and FilesToProcess, then call one operation.
// Events arrive synchronously inside the call, on the caller's thread. When an operation
// returns, FilesToProcess is empty (SetZipComment leaves it alone) and Abort is false; the
// other options keep their values, so callers reset what they changed. An operation must not
// be started from inside an event or from the pending-messages hook: the owner blocks that
// (the explorer's busy state).
//
// Operations return the library's 16-bit result code (0 success), 240 when the library or its
// entry cannot be loaded (nothing is called and no event is raised; the next operation tries to
// load again) and 430 when multidisk mode refuses the operation (no library call).
//
// An exception thrown by an event handler stops the library (the callback answers 1) and is
// rethrown from the operation once the library has returned; it never crosses the library.

#include "zipengine/ZipLibrary.h"
#include "zipengine/ZipRecords.h"

#include <QDate>
#include <QObject>
#include <QStringList>
#include <exception>
#include <functional>

class TCustomZipEngine;

using TZipFileStatsEvent =
    std::function<void(TCustomZipEngine& ZipEngine, const TZipFileStats& FileStats)>;
using TZipFileNameEvent = std::function<void(TCustomZipEngine& ZipEngine, const QString& FileName)>;
using TZipFileCommentEvent =
    std::function<void(TCustomZipEngine& ZipEngine, TZipFileComment& FileComment)>;
using TZipReplaceEvent = std::function<void(TCustomZipEngine& ZipEngine, TZipReplace& Replace)>;
using TZipPwdQueryEvent = std::function<void(TCustomZipEngine& ZipEngine, TZipPwdQuery& PwdQuery)>;
using TZipSkippingEvent =
    std::function<void(TCustomZipEngine& ZipEngine, const TZipSkipping& Skipping)>;
using TZipNewdiskEvent = std::function<void(TCustomZipEngine& ZipEngine, int Disknumber)>;

class TCustomZipEngine : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList FilesToProcess READ FilesToProcess WRITE setFilesToProcess)
    Q_PROPERTY(int Compression READ Compression WRITE setCompression)
    Q_PROPERTY(bool ClearDisks READ ClearDisks WRITE setClearDisks)
    Q_PROPERTY(bool MoveFiles READ MoveFiles WRITE setMoveFiles)
    Q_PROPERTY(bool MultidiskMode READ MultidiskMode WRITE setMultidiskMode)
    Q_PROPERTY(QString ExtractDirectory READ ExtractDirectory WRITE setExtractDirectory)
    Q_PROPERTY(bool IncludeHiddenFiles READ IncludeHiddenFiles WRITE setIncludeHiddenFiles)
    Q_PROPERTY(
        bool IncludeDirectoryEntries READ IncludeDirectoryEntries WRITE setIncludeDirectoryEntries)
    Q_PROPERTY(bool IncludeVolumeLabel READ IncludeVolumeLabel WRITE setIncludeVolumeLabel)
    Q_PROPERTY(TZipOverwrite Overwrite READ Overwrite WRITE setOverwrite)
    Q_PROPERTY(bool Recurse READ Recurse WRITE setRecurse)
    Q_PROPERTY(QString Password READ Password WRITE setPassword)
    Q_PROPERTY(QString StoredExtensions READ StoredExtensions WRITE setStoredExtensions)
    Q_PROPERTY(QString TempPath READ TempPath WRITE setTempPath)
    Q_PROPERTY(bool UsePaths READ UsePaths WRITE setUsePaths)
    Q_PROPERTY(bool UseTempFile READ UseTempFile WRITE setUseTempFile)
    Q_PROPERTY(QString ZipFileName READ ZipFileName WRITE setZipFileName)

public:
    ~TCustomZipEngine() override;

    // Names and masks of the next operation. A line beginning with '>' is an include pattern
    // and one beginning with '<' an exclude pattern (Add and Delete honour both marks; Extract,
    // List and Test only '<', passing a '>' line as a plain name). Marked lines only take effect
    // when at least one plain line is present.
    QStringList& FilesToProcess() { return m_filesToProcess; }
    const QStringList& FilesToProcess() const { return m_filesToProcess; }
    void setFilesToProcess(const QStringList& files) { m_filesToProcess = files; }

    // 0 (store) to 9; values outside are clamped.
    TZipCompressionLevel Compression() const { return m_compression; }
    void setCompression(TZipCompressionLevel level) { m_compression = qBound(0, level, 9); }
    bool ClearDisks() const { return m_clearDisks; }
    void setClearDisks(bool on) { m_clearDisks = on; }
    bool MoveFiles() const { return m_moveFiles; }
    void setMoveFiles(bool on) { m_moveFiles = on; }
    bool MultidiskMode() const { return m_multidiskMode; }
    void setMultidiskMode(bool on) { m_multidiskMode = on; }
    QString ExtractDirectory() const { return m_extractDirectory; }
    void setExtractDirectory(const QString& directory) { m_extractDirectory = directory; }
    bool IncludeHiddenFiles() const { return m_includeHiddenFiles; }
    void setIncludeHiddenFiles(bool on) { m_includeHiddenFiles = on; }
    bool IncludeDirectoryEntries() const { return m_includeDirectoryEntries; }
    void setIncludeDirectoryEntries(bool on) { m_includeDirectoryEntries = on; }
    bool IncludeVolumeLabel() const { return m_includeVolumeLabel; }
    void setIncludeVolumeLabel(bool on) { m_includeVolumeLabel = on; }
    TZipOverwrite Overwrite() const { return m_overwrite; }
    void setOverwrite(TZipOverwrite mode) { m_overwrite = mode; }
    bool Recurse() const { return m_recurse; }
    void setRecurse(bool on) { m_recurse = on; }
    // Passed whole as the first argument of every call but the comment calls; password
    // questions from the library are answered with its first 80 bytes (UTF-8) when no
    // OnPwdQuery handler is assigned.
    QString Password() const { return m_password; }
    void setPassword(const QString& password) { m_password = password; }
    QString StoredExtensions() const { return m_storedExtensions; }
    void setStoredExtensions(const QString& extensions) { m_storedExtensions = extensions; }
    QString TempPath() const { return m_tempPath; }
    void setTempPath(const QString& path) { m_tempPath = path; }
    bool UsePaths() const { return m_usePaths; }
    void setUsePaths(bool on) { m_usePaths = on; }
    bool UseTempFile() const { return m_useTempFile; }
    void setUseTempFile(bool on) { m_useTempFile = on; }
    QString ZipFileName() const { return m_zipFileName; }
    void setZipFileName(const QString& fileName) { m_zipFileName = fileName; }

    // Set by the owner while an operation runs (from a window handler reached through the
    // pending-messages hook) to stop it; cleared right before and right after each library call.
    bool Abort() const { return m_abort; }
    void setAbort(bool on) { m_abort = on; }

    // Files modified before this date are not added ("-t mmddyy"); 1 January 1980 unless changed.
    QDate FromDate() const { return m_fromDate; }
    void setFromDate(QDate date) { m_fromDate = date; }

    // Called first thing in every library callback so the owner's windows stay responsive (and
    // its Abort button can be pressed); the explorer sets QCoreApplication::processEvents.
    void setProcessPendingMessages(std::function<void()> hook)
    {
        m_processPendingMessages = std::move(hook);
    }

    // Events, raised only when assigned.
    TZipFileStatsEvent OnAdding;
    TZipFileNameEvent OnDeleting;
    TZipFileStatsEvent OnExtracting;
    TZipFileCommentEvent OnFileComment;
    TZipFileNameEvent OnFixing;
    TZipFileStatsEvent OnListing;
    TZipReplaceEvent OnReplace;
    // An entry needs a password the library has not tried yet (Password failed or is empty).
    TZipPwdQueryEvent OnPwdQuery;
    TZipFileStatsEvent OnTesting;
    TZipFileStatsEvent OnUpdating;
    TZipSkippingEvent OnSkippingFile;
    TZipFileStatsEvent OnStatus;
    TZipNewdiskEvent OnNewdisk;

    // Where the libraries are loaded from, for every instance; see ZipLibrary.
    static void setLibraryDirectory(const QString& directory)
    {
        ZipLibrary::setLibraryDirectory(directory);
    }

protected:
    enum class NameCase {
        AsGiven,
        // Entry names in stats and skipping records get A..Z lowered (nothing else): the
        // installer compares them with its own lower-case lists.
        LowerAsciiLetters,
    };

    TCustomZipEngine(QObject* owner, NameCase names);

    // Action 0 adds (replacing entries of the same name), 1 freshens, 2 updates.
    int Add(int Action);
    int Delete();
    // Action 0 extracts, 1 freshens, 2 updates.
    int Extract(int Action);
    int Fix(bool Aggressive);
    int List();
    int Test();
    int UpdateZipDate();
    // Writes the archive comment (cut to 255 characters). The result is returned for callers
    // that want it; in multidisk mode nothing happens and the result is 430.
    int SetZipComment(const QString& Comment);
    // The archive comment, or "Error #" and the result code when the call fails.
    QString GetZipComment();

private:
    class Operation;
    enum class Marks { IncludeAndExclude, ExcludeOnly };

    void appendFiles(QStringList& args, Marks marks) const;
    int callLibrary(ZipLibrary& library, const QStringList& args);
    static int32_t callback(int32_t message, void* data, void* user);
    int32_t handleMessage(int32_t message, void* data);
    void dispatch(int32_t message, void* data);
    const TZipFileStatsEvent* statsEvent(int32_t message) const;
    TZipFileStats convertStats(const tarn_stats& stats) const;
    QString entryName(const char* name) const;
    void answerReplace(tarn_replace& replace);
    void answerPassword(tarn_password& query);
    void answerFileComment(tarn_entry_comment& request);
    static void takeComment(const tarn_comment_delivered& delivered);
    static void giveComment(tarn_comment_wanted& wanted);

    // The archive comment on its way to or from the library; shared by all instances and
    // emptied whenever one is created. At most 255 characters.
    static QString s_commentBuffer;

    QStringList m_filesToProcess;
    TZipCompressionLevel m_compression = 6;
    bool m_clearDisks = false;
    bool m_moveFiles = false;
    bool m_multidiskMode = false;
    QString m_extractDirectory;
    bool m_includeHiddenFiles = false;
    bool m_includeDirectoryEntries = false;
    bool m_includeVolumeLabel = false;
    TZipOverwrite m_overwrite = zowAsk;
    bool m_recurse = false;
    QString m_password;
    QString m_storedExtensions = QStringLiteral(".ZIP;.LZH;.ARC;.ARJ;.ZOO");
    QString m_tempPath;
    bool m_usePaths = true;
    bool m_useTempFile = true;
    QString m_zipFileName;

    bool m_abort = false;
    QDate m_fromDate{1980, 1, 1};
    std::function<void()> m_processPendingMessages;
    NameCase m_nameCase;
    std::exception_ptr m_handlerException;

    ZipLibrary m_zipLibrary{"tarnzip"};
    ZipLibrary m_unzipLibrary{"tarnunzip"};
};
