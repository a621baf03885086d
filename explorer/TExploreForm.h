#pragma once
// The explorer's main window: tool bar, folder tree beside the file list, comment box and
// status bar. It owns the engine (MainZip), the contents model of the open archive and the
// private temporary folder, and offers its services to the feature folders through
// ExplorerServices.
//
// Handlers carry the names of the controls and events they serve (ExplorerButton1Click is
// Open, TreeView1Change a newly selected folder ...), so several controls may share one.
//
// Preferences are read once while the window is made and written when it goes (when "Save
// Settings on Exit" is checked) or on request, under the registry key named after the program
// file (ExplorerSettings).

#include "explorer/ExplorerServices.h"
#include "explorer/TypeNameCache.h"
#include "platform/Registry.h"
#include "viewers/TATShell.h"
#include "viewers/ViewCommand.h"
#include "zipengine/ZipEngine.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QUrl>
#include <functional>
#include <memory>

class FolderBoxModel;
class FolderNode;
class FolderTreeModel;
class HelpWindow;
class QAction;
class QButtonGroup;
class QMenu;
struct ExplorerSettings;
class TDetailListView;
class TMainFileList;

namespace Ui {
class TExploreForm;
}
namespace operations {
class ZipFeedback;
}
namespace shell {
class ExplorerClipboard;
class ExplorerDragDrop;
} // namespace shell

class TExploreForm : public QMainWindow, public ExplorerServices
{
    Q_OBJECT

public:
    // programFile: the program as it was started, which names the settings key and is what
    // zip archives are associated with; empty means the running program.
    explicit TExploreForm(QWidget* parent = nullptr, const QString& programFile = QString());
    ~TExploreForm() override;

    const QString& ProgramFile() const { return m_programFile; }
    // "SOFTWARE\<program name>" under LocalMachine.
    QString SettingsKey() const;
    void LoadSettings();
    void SaveSettings();
    bool SaveSettingsOnExit() const;
    void setSaveSettingsOnExit(bool save);

    // Parameters the program was started with; the first activation of the window hands them
    // to HandleCommandLine.
    void setCommandLine(const QStringList& parameters) { m_commandLine = parameters; }
    // Shows the window, or, when the command line names an action, runs it without the window.
    void Start();
    // Opens what the command line names and runs its action (shell/CommandLine.h).
    void HandleCommandLine();

    // --- ExplorerServices
    QWidget* mainWindow() override { return this; }
    TZipEngine& engine() override { return MainZip; }
    void SetBusy(bool Finished) override;
    bool Busy() const override { return m_busy; }
    bool Aborting() const override { return m_aborting; }
    void setAborting(bool aborting) override { m_aborting = aborting; }
    platform::BoxAnswer
    ShowMessageDlg(const QString& Text, platform::BoxKind Kind,
                   platform::BoxButtons Buttons = platform::BoxButtons::Ok) override;
    int ShowDialog(QDialog& dialog) override;
    QStringList ShowPicker(const platform::PickerRequest& request) override;
    int ReportResult(int Code, const QString& Operation) override;
    void SetArchive(const QString& Name) override;
    void RefreshContents() override;
    ArchiveTotals Totals() const override { return m_totals; }
    QString ArchiveDir() const override { return m_archiveDir; }
    void setArchiveDir(const QString& folder) override { m_archiveDir = folder; }
    QString TempDir() const override { return m_tempDir; }
    bool ForceAdd() const override { return m_forceAdd; }
    void setForceAdd(bool force) override { m_forceAdd = force; }
    void AddDroppedFiles(const QStringList& Files) override;
    QString formatSize(qint64 Size, int Decimals) const override;
    QList<ExplorerListItem> ListItems() const override;
    QList<ExplorerListItem> SelectedListItems() const override;
    ExplorerListItem FocusedListItem() const override;
    bool InstallFound() const override { return m_installFound; }
    bool CanCutCopy() const override;
    void setProgress(int percent) override;
    void setStatusText(const QString& text) override;
    bool OnlyFloppies() const override { return m_onlyFloppies; }
    ScannerSettings Scanner() const override { return m_scanner; }

    // --- Contents model
    // Files one listed entry into the tree and the folder lists (the engine's OnListing).
    void MainZipListing(const TZipFileStats& FileStats);
    // The tree node of a stored folder path (ending in a separator), made when missing.
    FolderNode* EnsureFolderPath(const QString& Path);
    // The first direct child of Parent whose text is exactly Text; none when there is none.
    static FolderNode* FindChildNode(const QString& Text, const FolderNode* Parent);
    // Fills the file list from a tree node: its sub-folders, then its files.
    void UpdateListView(FolderNode* Node);
    FolderNode* selectedNode() const;
    void selectNode(const FolderNode* node);

    int SortKey() const { return m_sortKey; }
    bool SortDescending() const { return m_sortDescending; }
    void SetSortKey(int Key);

    // The scanner the Scan command runs (an empty program leaves Scan disabled).
    QString ScannerProgram() const { return m_scanner.Program; }
    void setScanner(const ScannerSettings& scanner) { m_scanner = scanner; }
    // The window stays above other windows; boxes and dialogs lift it while they show.
    bool StayOnTop() const { return m_stayOnTop; }
    void setStayOnTop(bool on);
    // Shows the file list in a TDetailListView::ViewStyle; the view buttons and items follow.
    void setViewStyle(int style);

    // Opens a topic of the user's guide ("hlp_Configuration"; empty: its contents page) in the
    // help window.
    void ShowHelpTopic(const QString& topic) override;
    HelpWindow* helpWindow() const { return m_help; }

public Q_SLOTS:
    // --- Menus opening: each sets its items' enabled and check states.
    void File1Click();
    void Action1Click(); // the Edit menu
    void View1Click();
    void Templates1Click();
    void PopupMenu1Popup(); // the file list's
    void PopupMenu2Popup(); // the tree's

    // --- Commands whose work belongs to the feature folders. Each is wired to its menu items
    // and tool buttons already; its body is the call into the folder that does the work
    // (operations/, viewers/, shell/, templates/), and stays empty until that folder exists.
    void ExplorerButton3Click(); // New Archive (operations: archive commands)
    void CopyArchive1Click();    // operations: archive commands
    void MoveArchive1Click();
    void DeleteZipfile1Click();
    void RenameArchive1Click();
    void UpdateDate1Click();
    void TestZipfile1Click();
    void Normal1Click(); // Fix Archive, normal strength
    void Agressive1Click();
    void Properties1Click();
    void ExplorerButton4Click(); // Add (operations: adding)
    void ExplorerButton5Click(); // Delete (operations: deleting)
    void ExplorerButton2Click(); // Extract (operations: extracting)
    void View2Click();           // View (viewers)
    void ExplorerButton7Click(); // Install (viewers: install and scan)
    void ExplorerButton6Click(); // Virus Scan (viewers: install and scan)
    void ClipCutBtnClick();      // shell: clipboard
    void ClipCopyBtnClick();
    void ClipPasteBtnClick();
    void Password1Click();        // operations: deleting and feedback
    void ManageTemplates1Click(); // templates

    // --- Preferences and help.
    void Configuration1Click();
    void Font1Click();
    // The font dialog's Apply button: the list takes the font at once.
    void FontDialog1Apply(const QFont& font);
    void StayonTop1Click();
    void SaveSettingsonExit1Click();
    void SaveSetingsNow1Click();
    void Topics1Click();
    void Options2Click();
    void About1Click();

    void ExplorerButton1Click(); // Open
    void CloseArchive1Click();
    void Refresh1Click();
    void UpBtnClick();
    void openFocusedItem();
    void Expand1Click();
    void Collapse1Click();
    void ComboBox1Change(int index);
    void TreeView1Change();
    void TreeView1Expanded();
    void byNone1Click() { SetSortKey(0); }
    void byName1Click() { SetSortKey(1); }
    void bySize1Click() { SetSortKey(2); }
    void Extension1Click() { SetSortKey(3); }
    void byPacked1Click() { SetSortKey(4); }
    void byRatio1Click() { SetSortKey(5); }
    void ByDate1Click() { SetSortKey(6); }
    void Desending1Click();
    void Asending1Click();
    void ListView1ColumnClick(int column);
    void Selectall1Click();
    void Invertselections1Click();
    void UnselectAll1Click();
    void ListView1Click();
    void ListView1DblClick();
    void LargeIcons1Click();
    void SmallIcons1Click();
    void List1Click();
    void Detail1Click();
    void ToolBar1Click();
    void Statusline1Click();
    void Comments1Click();
    void AbortBtnClick();
    // Brings status texts, headers and buttons up to date; runs once per idle period.
    void IdleUpdate();
    void ShowHintInStatus(const QString& hint);

Q_SIGNALS:
    // HandleCommandLine has done its work (the archive named there is shown).
    void commandLineHandled();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void PrepareAssociation();
    void AskFirstRun();
    void AssociateExplorer();
    bool IsAssociated();
    void ApplySettings(const ExplorerSettings& settings);
    ExplorerSettings CurrentSettings() const;
    void FormActivate();
    void FormDestroy();
    void wireControls();
    void wireMenus();
    void wireCommands();
    void createPopupMenus();
    void CreateTempDir();
    void WriteProgramPath();
    void MainZipStatus(const TZipFileStats& FileStats);
    void processPendingMessages();
    void ReadContents();
    void readComment();
    void fileEntry(const TZipFileStats& FileStats);
    void clearContents();
    void reselect(int absoluteIndex);
    void checkSortItem();
    void limitCommentLength(int position, int added);
    void updateViewAndDelete();
    void updateStatusTexts();
    void updateHeaders();
    void updateIdleButtons();
    QString statusSizeText() const;
    bool archiveOpen() const { return !MainZip.ZipFileName().isEmpty(); }
    bool firstSelectedIsFile() const;
    static bool clipboardHasFiles();
    ExplorerListItem listItem(int row) const;
    template <typename Action> auto withTopMostLifted(Action action);
    viewers::ViewerSetup viewerSetup();

    std::unique_ptr<Ui::TExploreForm> ui;
    TDetailListView* m_list = nullptr; // ListView1
    TZipEngine MainZip;
    std::unique_ptr<operations::ZipFeedback> m_feedback; // the engine's events, shown
    std::unique_ptr<TMainFileList> MainFileList;
    FolderTreeModel* m_treeModel;
    FolderBoxModel* m_folderBoxModel;
    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QButtonGroup* m_viewButtons = nullptr;
    TypeNameCache m_typeNames;
    QString m_programFile;
    platform::Registry m_registry;
    viewers::TATShell ATShell1; // the explorer's own association with zip archives
    HelpWindow* m_help = nullptr;
    shell::ExplorerClipboard* m_clipboard = nullptr; // Cut, Copy, Paste
    shell::ExplorerDragDrop* m_dragDrop = nullptr;   // drags out of the list, drops on the window

    // The tree being built while the archive is listed, and its folders by normalised path.
    std::unique_ptr<FolderNode> m_listingRoot;
    QHash<QString, FolderNode*> m_listingFolders;
    QString m_lastFolderPath;
    FolderNode* m_lastFolderNode = nullptr;

    int BusyCount = 0;
    bool m_busy = false;
    bool m_aborting = false;
    bool m_forceAdd = false;
    bool m_installFound = false;
    bool m_stayOnTop = false;
    bool m_clipboardHasFiles = false;
    bool m_updatingComment = false;
    int m_sortKey = 0;
    bool m_sortDescending = false;
    QString m_archiveDir;
    QString m_tempDir;
    ScannerSettings m_scanner;
    bool m_onlyFloppies = false;
    ArchiveTotals m_totals;
    QStringList m_commandLine;
    bool m_commandLineHandled = false;
    QElapsedTimer m_sincePendingMessages;
};
