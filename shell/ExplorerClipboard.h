#pragma once
// Cut, Copy and Paste of the explorer's main window. Copy extracts the selected file entries
// into the run's private folder and puts those files on the clipboard, where file managers paste
// them from; Cut does the same, marked as a cut, and the entries leave the archive once a paste
// has taken their files (CutWatcher). Paste hands the clipboard's files to AddDroppedFiles.

#include "shell/CutWatcher.h"
#include "shell/TDCClipboard.h"

#include <QObject>
#include <functional>

class ExplorerServices;

namespace shell {

class ExplorerClipboard : public QObject
{
public:
    // deleteEntries: as CutWatcher's.
    ExplorerClipboard(ExplorerServices& services,
                      std::function<void(const QStringList&)> deleteEntries,
                      QObject* parent = nullptr);

    void ClipCopyBtnClick();
    void ClipCutBtnClick();
    void ClipPasteBtnClick();

    // Paste has something to take.
    bool HoldsFiles() const { return DCClipboard1.FileCount() > 0; }
    const CutWatcher& cut() const { return m_cut; }

    TDCClipboard DCClipboard1;

private:
    struct Extracted
    {
        QStringList Files;                  // in list order, each once
        QHash<QString, QStringList> ByFile; // the stored names extracted into each file
    };
    // Extracts the selected file entries (nothing on failure).
    Extracted extractSelected();

    ExplorerServices& m_services;
    CutWatcher m_cut;
};

} // namespace shell
