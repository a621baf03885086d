#pragma once
// Turns the engine's events into what the person sees while an operation runs: the status
// line's "Extracting "name"." texts with the gauge reset, the replace and next-disk questions,
// the skip warnings and the password query. One instance per window, made once; it connects
// itself to the engine's events on creation and disconnects when it goes.
//
// Handlers keep no state between events. Testing is set only while the Test command runs and
// changes the skip warnings' wording.

#include "explorer/ExplorerServices.h"

#include <QString>

namespace operations {

class ZipFeedback
{
public:
    explicit ZipFeedback(ExplorerServices& services);
    ~ZipFeedback();
    ZipFeedback(const ZipFeedback&) = delete;
    ZipFeedback& operator=(const ZipFeedback&) = delete;

    bool Testing() const { return m_testing; }
    void setTesting(bool testing) { m_testing = testing; }

    void MainZipAdding(const TZipFileStats& FileStats);
    void MainZipUpdating(const TZipFileStats& FileStats);
    void MainZipDeleting(const QString& FileName);
    void MainZipExtracting(const TZipFileStats& FileStats);
    void MainZipFixing(const QString& FileName);
    void MainZipTesting(const TZipFileStats& FileStats);
    void MainZipReplace(TZipReplace& Replace);
    void MainZipNewdisk(int Disknumber);
    void MainZipSkippingFile(const TZipSkipping& Skipping);
    void MainZipPwdQuery(TZipPwdQuery& PwdQuery);

    // The text shown for a skip reason; empty for reasons without one.
    static QString SkipReasonText(int reason);
    // The entry's name without its folders: what follows its last '/'. The engine gives names
    // with '/' between folders; '\' and ':' are ordinary characters of a name here.
    static QString ShortName(const QString& FileName);

private:
    void showProgressText(const QString& verb, const QString& FileName);

    ExplorerServices& m_services;
    bool m_testing = false;
};

} // namespace operations
