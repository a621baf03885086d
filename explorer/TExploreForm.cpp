/*
 * Runs the main window of a zip archive explorer: a folder tree on the left, the chosen folder's
 * entries on the right, a comment box, a tool bar and a status line. The constructor builds the
 * designer UI and calls FormCreate, which sets engine defaults, wires controls, menus and
 * commands, makes the temp folder and applies the stored settings. Opening an archive goes
 * SetArchive, then RefreshContents, then ReadContents; the engine's listing callbacks feed
 * fileEntry and EnsureFolderPath, which build a FolderNode tree that then moves into the tree
 * model. Choosing a tree node refills the list through TreeView1Change and UpdateListView. Work is
 * bracketed by SetBusy, which keeps a busy count, and IdleUpdate recomputes status texts and
 * enabled controls each time the event loop is about to wait. FormDestroy saves the settings if
 * asked and tears down the models, the file lists and the temp folder in a set order.
 */
#include "explorer/TExploreForm.h"

#include "explorer/ExplorerSettings.h"
#include "explorer/FolderBox.h"
#include "explorer/FolderBoxModel.h"
#include "explorer/FolderNode.h"
#include "explorer/FolderTreeModel.h"
#include "explorer/FormatSize.h"
#include "explorer/HelpFile.h"
#include "explorer/HelpWindow.h"
#include "explorer/ListNavigationKeys.h"
#include "explorer/PaneFocusMarker.h"
#include "explorer/PathLabel.h"
#include "explorer/StoredName.h"
#include "explorer/TDetailListView.h"
#include "explorer/TMainFileList.h"
#include "explorer/TOptionForm.h"
#include "explorer/ToolIcons.h"
#include "operations/AddCommand.h"
#include "operations/ArchiveCheckCommand.h"
#include "operations/ArchiveFileCommand.h"
#include "operations/ArchivePropertiesCommand.h"
#include "operations/DeleteCommand.h"
#include "operations/DroppedFiles.h"
#include "operations/ExtractCommand.h"
#include "operations/InstallCommand.h"
#include "operations/NewArchiveCommand.h"
#include "operations/PasswordCommand.h"
#include "operations/ScanCommand.h"
#include "operations/ZipFeedback.h"
#include "platform/Drives.h"
#include "platform/FileTypes.h"
#include "platform/Paths.h"
#include "platform/PrivateFolders.h"
#include "platform/ProfileFile.h"
#include "platform/SpecialFolders.h"
#include "platform/SystemIcons.h"
#include "shell/CommandLine.h"
#include "shell/ExplorerClipboard.h"
#include "shell/ExplorerDragDrop.h"
#include "templates/TTempManForm.h"
#include "templates/TemplatesMenu.h"
#include "ui_TExploreForm.h"
#include "viewers/SetupProgram.h"
#include "widgets/TAboutBox.h"
#include "zipengine/ZipResult.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontDatabase>
#include <QFontDialog>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <QUrl>
#include <QWindow>
#include <stdexcept>

using namespace Qt::StringLiterals;
using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxKind;
using platform::RegistryRoot;

namespace {

// Registry root that LoadSettings and SaveSettings read and write.
constexpr auto LocalMachine = RegistryRoot::LocalMachine;
const QString ProductName = u"Win Tarn ZIP Explorer"_s;
const QString ConfigurationTopic = u"hlp_Configuration"_s;
// Sort keys run from 0 (unsorted) to 6; ApplySettings replaces a stored key outside 0..SortKeys-1
// with 0.
constexpr int SortKeys = 7;

// The most characters limitCommentLength lets the user type into the comment box.
constexpr int CommentMaxLength = 240;
constexpr int CommentBoxMinimumHeight = 36;
constexpr int DefaultSplitter = 207;
// Box count and box width the progress bar is drawn with in wireControls.
constexpr int ProgressBoxes = 23;
constexpr int ProgressBoxWidth = 6;
// Hints this long or shorter stay tool tips and never reach the status bar.
constexpr int ShortHintLength = 13;
// A folder list this long shows the hourglass while the list is filled.
constexpr int ManyEntries = 10;
// Stored names nest at most this deep; deeper ones cannot be filed (no file system holds
// them, and every level costs the tree and the folder box room on screen).
constexpr int MaxFolderDepth = 256;
// How often the window gets to handle its messages while the engine calls back.
constexpr int PendingMessagesIntervalMs = 30;

// Operation name ReadContents gives ReportResult when a listing result is reported.
const QString ListingOperation = u"reading archive contents"_s;

// What the engine gives for a comment it could not read (the call's result code).
bool isCommentReadFailure(const QString& comment)
{
    // Compiled once; it matches only a whole string of "Error #" followed by digits and nothing
    // else.
    static const QRegularExpression failure(u"^Error #\\d+$"_s);
    return failure.match(comment).hasMatch();
}

// The win.ini that WriteProgramPath updates, under the user's generic configuration folder.
QString winIniPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           u"/wintarn/win.ini"_s;
}

// The private temporary folder's name: six pairs of a letter a..y and a digit 0..8.
QString randomTempName()
{
    // bounded(25) yields 0..24 and bounded(9) yields 0..8, so each pair is a letter a..y and a
    // digit 0..8, and the name is twelve characters long.
    QString name;
    auto* random = QRandomGenerator::global();
    for (int pair = 0; pair < 6; ++pair) {
        name += QChar(u'a' + random->bounded(25));
        name += QChar(u'0' + random->bounded(9));
    }
    return name;
}

} // namespace

// MainZip gets the form as its parent, and the folder box model is built on the tree model. An
// empty program file falls back to the running executable, which SettingsKey and the association
// then use.
TExploreForm::TExploreForm(QWidget* parent, const QString& programFile)
    : QMainWindow(parent), ui(std::make_unique<Ui::TExploreForm>()), MainZip(this),
      m_treeModel(new FolderTreeModel(this)),
      m_folderBoxModel(new FolderBoxModel(*m_treeModel, this)),
      m_programFile(programFile.isEmpty() ? QCoreApplication::applicationFilePath() : programFile),
      ATShell1(m_registry)
{
    // The designer's widgets exist only after setupUi, so m_list is taken from it and FormCreate
    // runs last.
    ui->setupUi(this);
    m_list = ui->ListView1;
    FormCreate();
}

TExploreForm::~TExploreForm()
{
    // Saving the settings and the teardown order both live in FormDestroy, which runs while ui and
    // the models still exist.
    FormDestroy();
}

void TExploreForm::FormCreate()
{
    // Engine defaults before any settings apply: compression level 6, no stored paths
    // (RefreshContents turns them on when the archive has folders) and no temp file (ApplySettings
    // may turn it on).
    m_forceAdd = false;
    MainZip.setCompression(6);
    MainZip.setUsePaths(false);
    MainZip.setUseTempFile(false);
    // The engine's listing and status callbacks lead to this form; FormDestroy resets both to null
    // before the engine goes.
    MainZip.OnListing = [this](TCustomZipEngine&, const TZipFileStats& stats) {
        MainZipListing(stats);
    };
    MainZip.OnStatus = [this](TCustomZipEngine&, const TZipFileStats& stats) {
        MainZipStatus(stats);
    };
    // The engine calls this during long work; processPendingMessages limits how often events are
    // actually handled.
    MainZip.setProcessPendingMessages([this] { processPendingMessages(); });
    m_feedback = std::make_unique<operations::ZipFeedback>(*this);

    ui->TreeView1->setModel(m_treeModel);
    ui->TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->ComboBox1->setModel(m_folderBoxModel);
    // Header dragging and full-row selection are the list's fixed extended styles.
    m_list->setExtendedStyles(TDetailListView::lvxHeaderDragDrop |
                              TDetailListView::lvxFullRowSelect);
    wireControls();
    wireMenus();
    wireCommands();
    createPopupMenus();

    // This runs before any settings or archive exist: it checks the "none" sort item and refreshes
    // an empty view inside a busy bracket; ApplySettings sets the stored key later.
    SetSortKey(0);
    WriteProgramPath();
    // A fresh file list store; clearContents replaces it at every refresh.
    MainFileList = std::make_unique<TMainFileList>();
    ui->Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ui->Memo1->setEnabled(false);
    // Two lines of the fixed-width font plus 8 pixels, never below 36: with a line spacing of 15
    // pixels the box is max(36, 38) = 38 pixels high.
    const int twoLines = 2 * QFontMetrics(ui->Memo1->font()).lineSpacing() + 8;
    ui->CommentBox->setFixedHeight(std::max(CommentBoxMinimumHeight, twoLines));

    // IdleUpdate then runs each time the event loop is about to wait, which keeps the status texts
    // and enabled states current without a timer.
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &TExploreForm::IdleUpdate);
    }
    setWindowTitle(u"Win Tarn"_s);
    QGuiApplication::setApplicationDisplayName(windowTitle());
    platform::FileTypes::instance(); // sets up the icon theme the icons below come from
    ToolIcons::apply(ui->ToolBar);
    m_list->SetupColumns();
    // The temp folder is made before the engine is given its path and before LoadSettings, which
    // may record it as this instance's Status.
    CreateTempDir();
    MainZip.setTempPath(m_tempDir);
    QDir::setCurrent(QDir::rootPath());
    PrepareAssociation();

    // Only the list pane grows with the window; the tree pane keeps its width, starting at 207
    // pixels.
    ui->CenterPanel->setStretchFactor(0, 0);
    ui->CenterPanel->setStretchFactor(1, 1);
    ui->CenterPanel->setSizes({DefaultSplitter, width() - DefaultSplitter});
    // LoadSettings may change the menu marks and m_sortDescending, so the visible state below is
    // applied from them afterwards.
    LoadSettings();
    ui->Desending1->setChecked(m_sortDescending);
    ui->Asending1->setChecked(!m_sortDescending);
    ui->CommentBox->setVisible(ui->Comments1->isChecked());
    ui->ToolBar->setVisible(ui->ToolBar1->isChecked());
    ui->StatusBar->setVisible(ui->Statusline1->isChecked());
    setStayOnTop(ui->StayonTop1->isChecked());
    // Re-applies the list's current style so the view buttons and menu marks match it.
    setViewStyle(m_list->viewStyle());
    ui->TreeView1->setFocus();
    // One update now, so the controls are right before the event loop first goes idle.
    IdleUpdate();
}

void TExploreForm::wireControls()
{
    connect(ui->ExplorerButton1, &QToolButton::clicked, this, &TExploreForm::ExplorerButton1Click);
    connect(ui->UpBtn, &QToolButton::clicked, this, &TExploreForm::UpBtnClick);
    connect(ui->AbortBtn, &QToolButton::clicked, this, &TExploreForm::AbortBtnClick);
    // Each view button carries its view style as its id, so idClicked passes the style straight to
    // setViewStyle.
    m_viewButtons = new QButtonGroup(this);
    m_viewButtons->setExclusive(true);
    m_viewButtons->addButton(ui->LargeBtn, TDetailListView::vsIcon);
    m_viewButtons->addButton(ui->SmallBtn, TDetailListView::vsSmallIcon);
    m_viewButtons->addButton(ui->ListBtn, TDetailListView::vsList);
    m_viewButtons->addButton(ui->DetailsBtn, TDetailListView::vsReport);
    connect(m_viewButtons, &QButtonGroup::idClicked, this, &TExploreForm::setViewStyle);

    // The tree's current row, not its selection, drives the list: every change refills it through
    // TreeView1Change.
    connect(ui->TreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TExploreForm::TreeView1Change);
    connect(ui->TreeView1, &QTreeView::expanded, this, &TExploreForm::TreeView1Expanded);
    // activated fires only when the user picks a row, not when TreeView1Change or reselect set the
    // current index, so the box and the tree do not call each other back.
    connect(ui->ComboBox1, &QComboBox::activated, this, &TExploreForm::ComboBox1Change);

    connect(m_list, &TDetailListView::columnClicked, this, &TExploreForm::ListView1ColumnClick);
    connect(m_list, &TDetailListView::itemClicked, this, &TExploreForm::ListView1Click);
    connect(m_list, &TDetailListView::itemDoubleClicked, this, &TExploreForm::ListView1DblClick);

    // contentsChange reports where text changed and how much was added; limitCommentLength trims
    // typed excess from that range.
    connect(ui->Memo1->document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { limitCommentLength(position, added); });

    ui->ProgressGa->setRange(0, 100);
    // The width fits 23 boxes of 6 pixels, each with a 1-pixel margin on both sides, plus 4 for
    // the border: 23 * 8 + 4 = 188 pixels.
    ui->ProgressGa->setFixedSize(ProgressBoxes * (ProgressBoxWidth + 2) + 4, 16);
    ui->ProgressGa->setStyleSheet(
        u"QProgressBar { border: 1px solid palette(mid); background: palette(base); }"
        "QProgressBar::chunk { background: palette(highlight); width: %1px; margin: 1px; }"_s.arg(
            ProgressBoxWidth));

    // Tool tips of the tool buttons and the folder box are placed by eventFilter.
    // Tool buttons are for the mouse: Tab goes tree, list, comment box, folder box.
    for (QToolButton* button : ui->ToolBar->findChildren<QToolButton*>()) {
        button->installEventFilter(this);
        button->setFocusPolicy(Qt::NoFocus);
    }
    setTabOrder(ui->TreeView1, m_list);
    setTabOrder(m_list, ui->Memo1);
    setTabOrder(ui->Memo1, ui->ComboBox1);
    // Keys watched on the list and the tree come back as open and parent requests, handled like
    // Enter on an item and the Up button.
    auto* keys = new ListNavigationKeys(this);
    keys->watch(m_list, ui->TreeView1);
    connect(keys, &ListNavigationKeys::openRequested, this, &TExploreForm::openFocusedItem);
    connect(keys, &ListNavigationKeys::parentRequested, this, &TExploreForm::UpBtnClick);
    auto* marker = new PaneFocusMarker(this);
    marker->addPane(ui->LeftPanel, ui->LeftHdr);
    marker->addPane(ui->RightPanel, ui->RightHdr);
    ui->ComboBox1->installEventFilter(this);
    // Asking the clipboard can wait on another program, so it is asked only when it changes.
    m_clipboard = new shell::ExplorerClipboard(
        *this,
        [this](const QStringList& names) {
            // The callback deletes the named entries from the archive through DeleteEntries.
            operations::DeleteEntries(*this, names, platform::Drives());
        },
        this);
    // Drag and drop gets both inner views of the list, since either may be showing, and adds files
    // through the add command.
    shell::DragDropWidgets dragDrop;
    dragDrop.Tree = ui->TreeView1;
    dragDrop.List = m_list;
    dragDrop.ListViews = {m_list->iconView(), m_list->reportView()};
    dragDrop.AddCommand = [this] { ExplorerButton4Click(); };
    m_dragDrop = new shell::ExplorerDragDrop(*this, dragDrop, this);
    // Read once here and then on each clipboard change; IdleUpdate and the menus only read the
    // stored flag.
    m_clipboardHasFiles = clipboardHasFiles();
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        m_clipboardHasFiles = clipboardHasFiles();
        IdleUpdate();
    });
}

// A checkable action toggles its own check mark before it reports the trigger; the handlers
// below flip the marks themselves, so that mark is put back first.
void TExploreForm::wireMenus()
{
    auto on = [this](QAction* action, void (TExploreForm::*handler)()) {
        connect(action, &QAction::triggered, this, handler);
    };
    auto toggling = [this](QAction* action, void (TExploreForm::*handler)()) {
        connect(action, &QAction::triggered, this, [this, action, handler] {
            // Example: Desending1 unchecked and clicked: Qt checks it, this line unchecks it
            // again, and Desending1Click flips it, so it ends checked once.
            action->setChecked(!action->isChecked());
            (this->*handler)();
        });
    };
    on(ui->OpenArchive1, &TExploreForm::ExplorerButton1Click);
    on(ui->OpenArchive2, &TExploreForm::ExplorerButton1Click);
    on(ui->CloseArchive1, &TExploreForm::CloseArchive1Click);
    on(ui->CloseArchive2, &TExploreForm::CloseArchive1Click);
    // Exit closes the window, so closeEvent's busy question still applies.
    for (QAction* action : {ui->Exit1, ui->Exit2})
        connect(action, &QAction::triggered, this, &QWidget::close);
    on(ui->Refresh1, &TExploreForm::Refresh1Click);
    on(ui->Expand1, &TExploreForm::Expand1Click);
    on(ui->Collapse1, &TExploreForm::Collapse1Click);
    for (QAction* action : {ui->Selectall1, ui->Selectall2})
        on(action, &TExploreForm::Selectall1Click);
    for (QAction* action : {ui->Invertselections1, ui->Invertselection1})
        on(action, &TExploreForm::Invertselections1Click);
    for (QAction* action : {ui->UnselectAll1, ui->Unselectall2})
        on(action, &TExploreForm::UnselectAll1Click);
    on(ui->LargeIcons1, &TExploreForm::LargeIcons1Click);
    on(ui->SmallIcons1, &TExploreForm::SmallIcons1Click);
    on(ui->List1, &TExploreForm::List1Click);
    on(ui->Detail1, &TExploreForm::Detail1Click);
    on(ui->ToolBar1, &TExploreForm::ToolBar1Click);
    on(ui->Statusline1, &TExploreForm::Statusline1Click);
    on(ui->Comments1, &TExploreForm::Comments1Click);
    on(ui->byNone1, &TExploreForm::byNone1Click);
    on(ui->byName1, &TExploreForm::byName1Click);
    on(ui->bySize1, &TExploreForm::bySize1Click);
    on(ui->Extension1, &TExploreForm::Extension1Click);
    on(ui->byPacked1, &TExploreForm::byPacked1Click);
    on(ui->byRatio1, &TExploreForm::byRatio1Click);
    on(ui->ByDate1, &TExploreForm::ByDate1Click);
    // These handlers flip their own marks and so are wired with toggling.
    toggling(ui->Desending1, &TExploreForm::Desending1Click);
    toggling(ui->Asending1, &TExploreForm::Asending1Click);

    on(ui->Configuration1, &TExploreForm::Configuration1Click);
    on(ui->Font1, &TExploreForm::Font1Click);
    on(ui->Password1, &TExploreForm::Password1Click);
    toggling(ui->StayonTop1, &TExploreForm::StayonTop1Click);
    toggling(ui->SaveSettingsonExit1, &TExploreForm::SaveSettingsonExit1Click);
    on(ui->SaveSetingsNow1, &TExploreForm::SaveSetingsNow1Click);
    on(ui->ManageTemplates1, &TExploreForm::ManageTemplates1Click);
    on(ui->Topics1, &TExploreForm::Topics1Click);
    on(ui->Options2, &TExploreForm::Options2Click);
    on(ui->About1, &TExploreForm::About1Click);

    // File, Action and View recompute enabled states or marks just before they open; the Tools
    // menu is handed to Templates1Click each time.
    connect(ui->File1, &QMenu::aboutToShow, this, &TExploreForm::File1Click);
    connect(ui->Action1, &QMenu::aboutToShow, this, &TExploreForm::Action1Click);
    connect(ui->View1, &QMenu::aboutToShow, this, &TExploreForm::View1Click);
    connect(ui->Tools1, &QMenu::aboutToShow, this, &TExploreForm::Templates1Click);
}

// Menu items, their pop-up twins and the tool buttons that run one command share its handler.
void TExploreForm::wireCommands()
{
    using Handler = void (TExploreForm::*)();
    auto run = [this](std::initializer_list<QAction*> actions,
                      std::initializer_list<QAbstractButton*> buttons, Handler handler) {
        for (QAction* action : actions)
            connect(action, &QAction::triggered, this, handler);
        for (QAbstractButton* button : buttons)
            connect(button, &QAbstractButton::clicked, this, handler);
    };
    run({ui->NewZipfile1, ui->NewArchive1}, {ui->ExplorerButton3},
        &TExploreForm::ExplorerButton3Click);
    run({ui->CopyArchive1}, {ui->CopyBtn}, &TExploreForm::CopyArchive1Click);
    run({ui->MoveArchive1}, {ui->MoveBtn}, &TExploreForm::MoveArchive1Click);
    run({ui->DeleteZipfile1}, {ui->DeleteBtn}, &TExploreForm::DeleteZipfile1Click);
    run({ui->RenameArchive1}, {ui->RenameBtn}, &TExploreForm::RenameArchive1Click);
    run({ui->UpdateDate1}, {}, &TExploreForm::UpdateDate1Click);
    run({ui->TestZipfile1}, {}, &TExploreForm::TestZipfile1Click);
    run({ui->Normal1}, {}, &TExploreForm::Normal1Click);
    run({ui->Agressive1}, {}, &TExploreForm::Agressive1Click);
    run({ui->Properties1, ui->Properties2}, {ui->PropertiesBtn}, &TExploreForm::Properties1Click);
    run({ui->Cut1}, {ui->ClipCutBtn}, &TExploreForm::ClipCutBtnClick);
    run({ui->Copy1}, {ui->ClipCopyBtn}, &TExploreForm::ClipCopyBtnClick);
    run({ui->Paste1}, {ui->ClipPasteBtn}, &TExploreForm::ClipPasteBtnClick);
    run({ui->Add1, ui->Add2}, {ui->ExplorerButton4}, &TExploreForm::ExplorerButton4Click);
    run({ui->Delete1, ui->Delete2}, {ui->ExplorerButton5}, &TExploreForm::ExplorerButton5Click);
    run({ui->View3, ui->View2}, {ui->ExplorerButton8}, &TExploreForm::View2Click);
    run({ui->Extract1, ui->Extract2}, {ui->ExplorerButton2}, &TExploreForm::ExplorerButton2Click);
    run({ui->Install2, ui->Install1}, {ui->ExplorerButton7}, &TExploreForm::ExplorerButton7Click);
    run({ui->VirusScan1, ui->VirusScan2}, {ui->ExplorerButton6},
        &TExploreForm::ExplorerButton6Click);
}

// The list's commands take their keys only while the list has the focus: elsewhere (the
// comment box) the same keys paste, delete and select text.
void TExploreForm::createPopupMenus()
{
    for (QAction* action : {ui->Add1, ui->Delete1, ui->View3, ui->Extract1, ui->Selectall1,
                            ui->Invertselections1, ui->UnselectAll1}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_list->addAction(action);
    }
    // The list's context menu holds the second copies of the commands; PopupMenu1Popup sets their
    // enabled states as it opens.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    PopupMenu1->addActions({ui->Add2, ui->Delete2, ui->View2, ui->Extract2});
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({ui->Selectall2, ui->Invertselection1, ui->Unselectall2});
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({ui->Install1, ui->VirusScan2});
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TExploreForm::PopupMenu1Popup);
    // The list's signal already carries a global position.
    connect(m_list, &TDetailListView::contextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(pos); });

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(u"PopupMenu2"_s);
    PopupMenu2->addActions({ui->NewArchive1, ui->OpenArchive2, ui->CloseArchive2});
    PopupMenu2->addSeparator();
    PopupMenu2->addActions({ui->Expand1, ui->Collapse1});
    PopupMenu2->addSeparator();
    PopupMenu2->addAction(ui->Properties2);
    PopupMenu2->addSeparator();
    PopupMenu2->addAction(ui->Exit2);
    connect(PopupMenu2, &QMenu::aboutToShow, this, &TExploreForm::PopupMenu2Popup);
    // The tree's request gives viewport coordinates, mapped to the screen here.
    connect(ui->TreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        PopupMenu2->popup(ui->TreeView1->viewport()->mapToGlobal(pos));
    });
}

// WIN.INI's "Path" tells other programs where the explorer lives; written at every start.
void TExploreForm::WriteProgramPath()
{
    // The stored folder ends without a separator.
    const QString folder =
        platform::RemoveTrailingSeparator(QCoreApplication::applicationDirPath());
    platform::ProfileFile::writeString(winIniPath(), u"WINTARN"_s, u"Path"_s, folder);
}

void TExploreForm::CreateTempDir()
{
    // A random name under the temporary base; createPrivateTempDir returns empty on failure, which
    // leaves m_tempDir empty and gives the engine an empty temp path.
    const QString base = platform::SpecialFolders::temporaryBase();
    const QString name = randomTempName();
    m_tempDir = platform::SpecialFolders::createPrivateTempDir(base, name);
    if (m_tempDir.isEmpty()) {
        ShowMessageDlg(u"Could not create directory "_s + base + u'/' + name, BoxKind::Error);
    }
}

void TExploreForm::FormDestroy()
{
    // Settings are saved first, while the widgets still hold the state CurrentSettings reads.
    if (SaveSettingsOnExit()) SaveSettings();
    // The views go after the contents model: they must not show entries that are gone.
    m_list->model().clear();
    m_treeModel->clear();
    // MainFileList is released only after both models are empty.
    MainFileList.reset();
    // Removes this instance's temp folder.
    platform::RemovePrivateFolders(m_tempDir);
    MainZip.OnListing = nullptr;
    MainZip.OnStatus = nullptr;
    MainZip.setProcessPendingMessages(nullptr);
    m_feedback.reset();
}

void TExploreForm::closeEvent(QCloseEvent* event)
{
    // While busy the user must confirm; on that path SetArchive is not called, so the comment box
    // is not written back.
    if (m_busy) {
        const BoxAnswer answer = ShowMessageDlg(
            u"Currently performing a task on a archive. Do you still wish to close \"Win Tarn\"?"_s,
            BoxKind::Confirmation, BoxButtons::YesNo);
        if (answer != BoxAnswer::Yes) {
            event->ignore();
            return;
        }
    } else {
        // Closing the archive here writes a changed comment back before the window goes.
        SetArchive(QString());
    }
    event->accept();
}

void TExploreForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Platforms without a window manager may never activate the window.
    if (!m_commandLineHandled) QTimer::singleShot(0, this, &TExploreForm::FormActivate);
}

void TExploreForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

// Only the first activation hands the command line over, so closing one of the window's own
// dialogs does not open the archive again.
void TExploreForm::FormActivate()
{
    if (m_commandLineHandled) return;
    m_commandLineHandled = true;
    HandleCommandLine();
}

void TExploreForm::Start()
{
    // With no action on the command line the window simply shows, and its first activation or
    // showEvent hands the command line over.
    if (shell::ParseCommandLine(m_commandLine).Action.isEmpty()) {
        show();
        return;
    }
    // The action's own windows (the drop window, questions) close before it ends.
    QApplication::setQuitOnLastWindowClosed(false);
    // A window never shown never activates, so the handover is queued directly.
    QTimer::singleShot(0, this, &TExploreForm::FormActivate);
}

void TExploreForm::HandleCommandLine()
{
    shell::CommandLineActions actions;
    // Hooks handed to shell::HandleCommandLine; each calls the same operation as the matching menu
    // command.
    actions.AddFiles = [this] { return operations::ExplorerButton4Click(*this, {}); };
    actions.Test = [this] { return operations::TestArchive(*this, *m_feedback); };
    actions.Fix = [this] { return operations::FixArchive(*this, false); };
    actions.UpdateDate = [this] { return operations::UpdateArchiveDate(*this); };
    // Showing the window makes closing it end the program again; hiding it keeps the program
    // running with no window visible.
    actions.ShowWindow = [this] {
        QApplication::setQuitOnLastWindowClosed(true);
        show();
    };
    actions.HideWindow = [this] {
        QApplication::setQuitOnLastWindowClosed(false);
        hide();
    };
    // Each SetBusy(true) takes one off the busy count, so the loop closes every open busy bracket
    // before the program exits with the verdict.
    actions.Quit = [this](int verdict) {
        while (m_busy)
            SetBusy(true);
        QCoreApplication::exit(verdict);
    };
    // Only a program started with parameters has anything to hand over.
    if (!m_commandLine.isEmpty()) shell::HandleCommandLine(*this, m_commandLine, actions);
    // Emitted whether or not there was anything to hand over.
    Q_EMIT commandLineHandled();
}

bool TExploreForm::event(QEvent* event)
{
    // Status tips of menus and tool buttons go to ShowHintInStatus instead of the main window's
    // default status message.
    if (event->type() == QEvent::StatusTip) {
        ShowHintInStatus(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

// Tool tips of the tool bar's buttons and the folder box open just below the pointer.
bool TExploreForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only widgets with a non-empty tip are handled here; returning true skips the default
    // placement.
    if (event->type() == QEvent::ToolTip) {
        auto* widget = qobject_cast<QWidget*>(watched);
        const QString tip = widget != nullptr ? widget->toolTip() : QString();
        if (!tip.isEmpty()) {
            const QPoint pointer = static_cast<QHelpEvent*>(event)->globalPos();
            // The tip opens 4 pixels below the pointer.
            QToolTip::showText(pointer + QPoint(0, 4), tip, widget);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- Busy state, messages -----------------------------------------------------------------

void TExploreForm::SetBusy(bool Finished)
{
    // false opens a busy bracket and true closes one; the count is held at zero or above, so an
    // unmatched close leaves it at zero. Example: SetSortKey raises it to 1, refreshes, then
    // lowers it back to 0.
    BusyCount += Finished ? -1 : 1;
    if (BusyCount < 0) BusyCount = 0;
    const bool busy = BusyCount != 0;
    m_busy = busy; // the rules below read it through their helpers
    // The tool buttons get their states here at once rather than at the next IdleUpdate.
    const bool selected = m_list->selectedCount() > 0;
    const bool listed = m_list->count() > 0;
    ui->ExplorerButton7->setEnabled(!busy && m_installFound);
    ui->ExplorerButton8->setEnabled(!busy && selected);
    ui->ExplorerButton6->setEnabled(!busy && listed);
    ui->ExplorerButton5->setEnabled(!busy && selected && !MainZip.MultidiskMode());
    ui->ExplorerButton4->setEnabled(!busy && archiveOpen() && !MainZip.MultidiskMode());
    ui->ExplorerButton3->setEnabled(!busy);
    ui->ExplorerButton1->setEnabled(!busy);
    ui->ExplorerButton2->setEnabled(!busy && listed);
    // Abort is offered only while busy and with a temp file in use.
    ui->AbortBtn->setEnabled(busy && MainZip.UseTempFile());
    // Every top-level menu is disabled while busy, and the options submenu is switched separately.
    for (QAction* menu : ui->MainMenu1->actions())
        menu->setEnabled(!busy);
    ui->options1->menuAction()->setEnabled(!busy);
    for (QWidget* control :
         std::initializer_list<QWidget*>{ui->ComboBox1, ui->TreeView1, m_list, ui->ToolBar})
        control->setEnabled(!busy);
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
    // Only a closing bracket resets the progress bar; any hint goes and the status text returns.
    if (Finished) ui->ProgressGa->setValue(0);
    ui->HintLb->clear();
    ui->HintLb->hide();
    ui->StatusLb->show();
    // Leaving the busy state clears the aborting flag for the next task.
    if (!busy) m_aborting = false;
}

template <typename Action> auto TExploreForm::withTopMostLifted(Action action)
{
    // The stay-on-top flag is lifted only when it is set and the native window exists, so a dialog
    // opened meanwhile can come above the form; it is set again after the action returns.
    const bool lift = m_stayOnTop && windowHandle() != nullptr;
    if (lift) windowHandle()->setFlag(Qt::WindowStaysOnTopHint, false);
    auto result = action();
    if (lift) windowHandle()->setFlag(Qt::WindowStaysOnTopHint, true);
    return result;
}

void TExploreForm::setStayOnTop(bool on)
{
    // The wish is kept in m_stayOnTop, which withTopMostLifted reads to restore it.
    m_stayOnTop = on;
    if (windowHandle() != nullptr) {
        windowHandle()->setFlag(Qt::WindowStaysOnTopHint, on);
        return;
    }
    // Changing the flags of a window not made yet moves it as if by its frame; the bounds
    // given so far are those of its inside and stay so.
    const QRect bounds = geometry();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    setGeometry(bounds);
}

BoxAnswer TExploreForm::ShowMessageDlg(const QString& Text, BoxKind Kind, BoxButtons Buttons)
{
    // Every message box goes through the lift, so it can appear above a stay-on-top window.
    return withTopMostLifted(
        [&] { return platform::Dialogs::message(Kind, Text, Buttons, QString(), this); });
}

int TExploreForm::ShowDialog(QDialog& dialog)
{
    return withTopMostLifted([&] { return platform::Dialogs::exec(dialog); });
}

QStringList TExploreForm::ShowPicker(const platform::PickerRequest& request)
{
    return withTopMostLifted([&] { return platform::Dialogs::pick(request, this); });
}

int TExploreForm::ReportResult(int Code, const QString& Operation)
{
    // ReportZipResult decides text and kind from the code and shows them through ShowMessageDlg;
    // its return value is passed on.
    return ReportZipResult(
        Code, Operation, [this](BoxKind kind, const QString& text) { ShowMessageDlg(text, kind); });
}

void TExploreForm::setProgress(int percent)
{
    // The percentage is clamped to 0..100, the bar's range.
    ui->ProgressGa->setValue(std::clamp(percent, 0, 100));
}
void TExploreForm::setStatusText(const QString& text)
{
    ui->StatusLb->setText(text);
}

void TExploreForm::MainZipStatus(const TZipFileStats& FileStats)
{
    setProgress(FileStats.Progress);
}

// The engine calls back for every entry; the window handles its messages every few
// milliseconds instead, which keeps it as responsive at a fraction of the cost. A listing runs
// outside the busy state, so user input waits until it is done.
void TExploreForm::processPendingMessages()
{
    // Example: after events were handled at 0 ms, calls at 10 and 20 ms return at once and the
    // call at 35 ms handles events and restarts the timer.
    if (m_sincePendingMessages.isValid() &&
        m_sincePendingMessages.elapsed() < PendingMessagesIntervalMs)
        return;
    // While busy all events run, so the Abort button still responds.
    QCoreApplication::processEvents(m_busy ? QEventLoop::AllEvents
                                           : QEventLoop::ExcludeUserInputEvents);
    m_sincePendingMessages.start();
}

void TExploreForm::AbortBtnClick()
{
    // Nothing stops until the user confirms; the engine is then told to abort, and m_aborting
    // stays set until the busy state ends.
    const BoxAnswer answer =
        ShowMessageDlg(u"Are you sure you want to abort the current process?"_s, BoxKind::Warning,
                       BoxButtons::OkCancel);
    if (answer != BoxAnswer::Ok) return;
    m_aborting = true;
    MainZip.setAbort(true);
}

// --- Opening, closing and listing ---------------------------------------------------------

void TExploreForm::ExplorerButton1Click()
{
    platform::PickerRequest request;
    request.kind = platform::PickerKind::OpenFile;
    request.title = u"Open Archive"_s;
    request.startPath = m_archiveDir;
    request.filter = u"Zip files (*.zip *.ZIP);;All files (*)"_s;
    const QStringList picked = ShowPicker(request);
    // A cancelled picker gives nothing or an empty name, and the archive stays as it was.
    if (picked.isEmpty() || picked.first().isEmpty()) return;
    repaint();
    // SetArchive only points the engine at the file; RefreshContents lists it.
    SetArchive(picked.first());
    RefreshContents();
}

// The archive's name is kept as given: names are case-sensitive on this platform, so only the
// tree shows it in upper case.
void TExploreForm::SetArchive(const QString& Name)
{
    // A comment edited in the box is written to the archive being left, before the engine's file
    // name changes; an emptied box writes nothing.
    if (archiveOpen() && ui->Memo1->document()->isModified()) {
        const QString comment = ui->Memo1->toPlainText();
        if (!comment.isEmpty()) MainZip.SetZipComment(comment);
    }
    // Each archive starts outside multidisk mode and with no password; ReadContents turns
    // multidisk on if the first listing returns 410.
    MainZip.setMultidiskMode(false);
    MainZip.setPassword(QString());
    MainZip.setZipFileName(Name);
    setWindowTitle(Name.isEmpty() ? u"Win Tarn"_s
                                  : u"Win Tarn - "_s + platform::FileNamePart(Name));
    ui->Memo1->setEnabled(!Name.isEmpty()); // a comment typed with no archive would be lost
}

void TExploreForm::CloseArchive1Click()
{
    // Unlike a refresh, this keeps MainFileList and the type names; only the views and the install
    // flag are reset.
    SetArchive(QString());
    m_treeModel->clear();
    m_list->model().clear();
    m_installFound = false;
}

void TExploreForm::Refresh1Click()
{
    RefreshContents();
}

void TExploreForm::clearContents()
{
    // Both views are emptied before the file lists they show are replaced.
    m_treeModel->clear();
    m_list->model().clear();
    MainFileList = std::make_unique<TMainFileList>();
    m_typeNames.clear();
}

void TExploreForm::RefreshContents()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The selected folder's absolute index survives the rebuild; 0, for the archive node or no
    // selection, reselects the archive node.
    const FolderNode* selected = selectedNode();
    const int remembered = selected != nullptr ? selected->AbsoluteIndex : 0;
    clearContents();
    // Only the panes being rebuilt are frozen: the listing lets messages run, and a whole window
    // frozen meanwhile missed its repaints (exposures included) until it was next resized.
    for (QWidget* pane : std::initializer_list<QWidget*>{ui->CenterPanel, ui->ComboBox1})
        pane->setUpdatesEnabled(false);
    if (archiveOpen()) {
        const QString archive = MainZip.ZipFileName();
        m_archiveDir = platform::RemoveTrailingSeparator(platform::FolderPart(archive));
        // The root takes the archive's file name in upper case; it stays owned here while
        // fileEntry and EnsureFolderPath add to it.
        m_listingRoot =
            std::make_unique<FolderNode>(platform::FileNamePart(archive).toUpper(), nullptr);
        // The root passes itself as its own parent, where EnsureFolderPath passes each folder's
        // parent.
        m_listingRoot->Data = MainFileList->NewList(m_listingRoot.get(), m_listingRoot.get(), true);
        m_installFound = false;
        ReadContents();
        // ReadContents resets m_listingRoot when it closes the archive on result 180, so only a
        // surviving tree moves into the model.
        if (m_listingRoot) {
            MainFileList->Compact();
            m_treeModel->setTree(std::move(m_listingRoot));
            // Paths are stored only when the archive already has folders: more than one node means
            // folders beyond the root.
            MainZip.setUsePaths(m_treeModel->nodeCount() > 1);
            // The root shows an expand mark only if the listing made folders.
            ui->TreeView1->setRootIsDecorated(m_totals.FolderCount > 0);
            if (m_treeModel->nodeCount() > 1) {
                ui->TreeView1->expand(m_treeModel->indexOf(m_treeModel->archiveNode()));
                TreeView1Expanded();
            }
            reselect(remembered);
        }
    }
    for (QWidget* pane : std::initializer_list<QWidget*>{ui->CenterPanel, ui->ComboBox1})
        pane->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
}

void TExploreForm::reselect(int absoluteIndex)
{
    // Example: with 5 nodes, index 3 is kept, while 0, 5 or more fall back to the archive node.
    // Folder box rows match absolute indexes, as ComboBox1Change maps them back with nodeAt.
    const bool keep = absoluteIndex > 0 && absoluteIndex < m_treeModel->nodeCount();
    selectNode(keep ? m_treeModel->nodeAt(absoluteIndex) : m_treeModel->archiveNode());
    if (const FolderNode* node = selectedNode())
        ui->ComboBox1->setCurrentIndex(node->AbsoluteIndex);
}

void TExploreForm::ReadContents()
{
    // m_updatingComment keeps limitCommentLength out of this edit; the box starts unmodified so
    // SetArchive writes nothing back unless the user types.
    m_updatingComment = true;
    ui->Memo1->clear();
    ui->Memo1->document()->setModified(false);
    m_updatingComment = false;
    // Totals and the folder cache start empty for each listing.
    m_totals = ArchiveTotals();
    m_listingFolders.clear();
    m_lastFolderNode = nullptr;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Starting the timer here means the engine's callbacks in the first 30 ms handle no events.
    m_sincePendingMessages.start();
    int result = MainZip.List();
    // A split set is read in multidisk mode, whose rules then hold while it stays open.
    if (result == 410 && !MainZip.MultidiskMode()) {
        MainZip.setMultidiskMode(true);
        result = MainZip.List();
    }
    QApplication::restoreOverrideCursor();
    // The folder cache and the last-folder shortcut are emptied after the listing, so nothing from
    // it is reused by the next one.
    m_listingFolders = QHash<QString, FolderNode*>();
    m_lastFolderNode = nullptr;
    m_lastFolderPath.clear();

    // Any result but 100 is reported; 180 also closes the archive and empties the views and the
    // tree being built.
    if (result != 100) ReportResult(result, ListingOperation);
    if (result == 180) {
        SetArchive(QString());
        m_listingRoot.reset();
        m_treeModel->clear();
        m_list->model().clear();
    }
    // The comment is read only if the archive is still open.
    if (archiveOpen()) readComment();
}

// A comment holding a NUL character is damage, not text: it is removed from the archive. A
// comment the engine could not read at all stays in the archive (the listing has reported what
// is wrong with the file) and the box stays empty.
void TExploreForm::readComment()
{
    const QString comment = MainZip.GetZipComment();
    if (isCommentReadFailure(comment)) return;
    if (comment.contains(QChar(u'\0'))) {
        ShowMessageDlg(u"Zip comment is corrupted. It has been removed."_s, BoxKind::Error);
        MainZip.SetZipComment(QString());
        return;
    }
    // Guarded as in ReadContents; the box is marked unmodified so SetArchive does not write the
    // read comment back.
    m_updatingComment = true;
    ui->Memo1->setPlainText(comment);
    ui->Memo1->document()->setModified(false);
    m_updatingComment = false;
}

// Typing stops at the box's limit; a longer comment read from an archive is shown whole.
void TExploreForm::limitCommentLength(int position, int added)
{
    // Only user additions are trimmed; deletions and text set by the program pass untouched.
    if (m_updatingComment || added <= 0) return;
    QTextDocument* document = ui->Memo1->document();
    // characterCount includes the document's final paragraph separator, hence the -1. Example: 238
    // characters and 5 pasted at position 10: excess 243 - 240 = 3, removed min(3, 5) = 3, and the
    // range 12..15 drops the last three pasted characters.
    const int excess = document->characterCount() - 1 - CommentMaxLength;
    if (excess <= 0) return;
    // Set so that the removal's own contentsChange returns at once.
    m_updatingComment = true;
    QTextCursor cursor(document);
    const int removed = std::min(excess, added);
    cursor.setPosition(position + added - removed);
    cursor.setPosition(position + added, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    m_updatingComment = false;
}

void TExploreForm::MainZipListing(const TZipFileStats& FileStats)
{
    // Abort is switched off for each entry the listing reports.
    ui->AbortBtn->setEnabled(false);
    // Errors from filing an entry, such as no root or too deep a path, are reported here and do
    // not leave the callback.
    try {
        fileEntry(FileStats);
    } catch (const std::exception&) {
        ShowMessageDlg(u"error adding item"_s, BoxKind::Error);
    }
}

void TExploreForm::fileEntry(const TZipFileStats& FileStats)
{
    // The root exists only between RefreshContents making it and the tree moving into the model.
    if (!m_listingRoot) throw std::logic_error("no archive node");
    const QString& name = FileStats.FileName;
    // Example: "DOCS/A.TXT" has its last separator at 4 and the folder "DOCS/"; "README" has none
    // and goes into the root.
    const qsizetype separator = StoredName::lastSeparator(name);
    FolderNode* target = m_listingRoot.get();
    if (separator >= 0) {
        // Entries of one folder mostly come one after another: the last folder is kept at hand.
        const QStringView folder = QStringView(name).left(separator + 1);
        // The compared folder includes its trailing separator, matching the keys EnsureFolderPath
        // caches.
        if (m_lastFolderNode == nullptr || folder != m_lastFolderPath) {
            m_lastFolderNode = EnsureFolderPath(folder.toString());
            m_lastFolderPath = folder.toString();
        }
        target = m_lastFolderNode;
    }
    // An entry that only stands for a folder ("DOCS/") is filed as that folder alone.
    if (separator == name.size() - 1) return;

    // Size, packed size, date and ratio are copied into the folder's list; the totals add up files
    // only, folder entries excluded.
    WTFileRec rec;
    rec.FileName = name;
    rec.Size = FileStats.Size;
    rec.Packed = FileStats.CompressedSize;
    rec.DateTime = FileStats.DateTime;
    rec.Ratio = FileStats.Ratio;
    target->Data->Add(std::move(rec));

    m_totals.TotalSize += FileStats.Size;
    m_totals.TotalPacked += FileStats.CompressedSize;
    m_totals.RatioSum += FileStats.Ratio;
    ++m_totals.FileCount;
}

// Every folder made during a listing is remembered by its path, so
// each stored path is walked once however many entries it holds.
FolderNode* TExploreForm::EnsureFolderPath(const QString& Path)
{
    // Null when no listing is running.
    if (!m_listingRoot) return nullptr;
    const QString& key = Path;
    // A whole path seen before returns its node at once.
    if (FolderNode* known = m_listingFolders.value(key)) return known;
    // Depth is the count of '/': "A/B/" is 2, and more than 256 throws, which MainZipListing
    // reports.
    if (key.count(u'/') > MaxFolderDepth) throw std::length_error("folders nested too deep");

    // Walks each level: for "A/B/" the prefixes are "A/" then "A/B/"; a missing level is added
    // under the node before it, given a new file list, counted as a folder and cached under its
    // prefix.
    FolderNode* node = m_listingRoot.get();
    qsizetype start = 0;
    while (start < key.size()) {
        qsizetype end = key.indexOf(u'/', start);
        // A path without a trailing separator ends its last level at the string's end, and that
        // prefix is the whole path.
        if (end < 0) end = key.size();
        const QString prefix = key.left(end + 1);
        FolderNode* child = m_listingFolders.value(prefix);
        if (child == nullptr) {
            child = node->AddChild(Path.mid(start, end - start));
            child->Data = MainFileList->NewList(child, node, true);
            ++m_totals.FolderCount;
            m_listingFolders.insert(prefix, child);
        }
        node = child;
        start = end + 1;
    }
    return node;
}

FolderNode* TExploreForm::FindChildNode(const QString& Text, const FolderNode* Parent)
{
    // Linear search of the direct children by exact, case-sensitive text; null for no parent or no
    // match.
    if (Parent == nullptr) return nullptr;
    for (int i = 0; i < Parent->ChildCount(); ++i) {
        if (Parent->Child(i)->Text == Text) return Parent->Child(i);
    }
    return nullptr;
}

// --- Tree and folder box -----------------------------------------------------------------

FolderNode* TExploreForm::selectedNode() const
{
    // Null when the tree has no current index.
    return FolderTreeModel::nodeOf(ui->TreeView1->currentIndex());
}

void TExploreForm::selectNode(const FolderNode* node)
{
    const QModelIndex index = m_treeModel->indexOf(node);
    // A node not in the tree model is ignored.
    if (!index.isValid()) return;
    // Setting the current index fires TreeView1Change, which refills the list.
    ui->TreeView1->setCurrentIndex(index);
    ui->TreeView1->scrollTo(index);
}

void TExploreForm::TreeView1Change()
{
    FolderNode* node = selectedNode();
    // No current folder leaves the list empty.
    if (node == nullptr) {
        m_list->model().clear();
        return;
    }
    // Example: a folder of 11 files shows the hourglass and one of 10 does not; subfolders are not
    // counted.
    const bool many = node->Data != nullptr && node->Data->Count() > ManyEntries;
    if (many) QApplication::setOverrideCursor(Qt::WaitCursor);
    UpdateListView(node);
    // Keeps the folder box on the same node; this call does not reach ComboBox1Change.
    ui->ComboBox1->setCurrentIndex(node->AbsoluteIndex);
    m_folderBoxModel->setSelectedText(node->Text);
    if (many) QApplication::restoreOverrideCursor();
}

void TExploreForm::TreeView1Expanded()
{
    // The tree is sorted again on every expansion.
    m_treeModel->sortTree();
}

// The folder left becomes the list's current item, as a file manager does.
void TExploreForm::UpBtnClick()
{
    const FolderNode* node = selectedNode();
    // Nothing happens with an empty tree, no selection or at the root.
    if (m_treeModel->nodeCount() == 0 || node == nullptr || node->Parent == nullptr) return;
    const QString left = node->Text;
    // Selecting the parent refills the list before this returns, so the rows scanned next are the
    // parent's.
    selectNode(node->Parent);
    // UpdateListView adds folder rows before files; the scan stops at the first file row.
    for (int row = 0; row < m_list->count() && !m_list->model().item(row).isFile(); ++row) {
        if (m_list->model().item(row).caption == left) return m_list->makeCurrent(row);
    }
}

// Enter on the list: the item with the focus alone is selected and opened as by a double-click.
void TExploreForm::openFocusedItem()
{
    // Without a focused row nothing opens.
    if (m_list->focusedRow() < 0) return;
    m_list->makeCurrent(m_list->focusedRow());
    ListView1DblClick();
}

void TExploreForm::Expand1Click()
{
    const QModelIndex index = ui->TreeView1->currentIndex();
    if (index.isValid()) ui->TreeView1->expand(index);
}

void TExploreForm::Collapse1Click()
{
    const QModelIndex index = ui->TreeView1->currentIndex();
    if (index.isValid()) ui->TreeView1->collapse(index);
}

void TExploreForm::ComboBox1Change(int index)
{
    // The folder box row is an absolute node index; selectNode ignores a node not in the tree.
    selectNode(m_treeModel->nodeAt(index));
}

// --- File list ------------------------------------------------------------------------------

void TExploreForm::UpdateListView(FolderNode* Node)
{
    // Rows are rebuilt from scratch, the child folders first in tree order and then the folder's
    // files; the install flag is worked out again for this folder alone.
    std::vector<FileListItem> items;
    m_installFound = false;
    const TWTFilelist* files = Node->Data;
    // Room for the subfolders plus the files, the file list being optional.
    items.reserve(static_cast<size_t>(Node->ChildCount() + (files ? files->Count() : 0)));
    for (int i = 0; i < Node->ChildCount(); ++i) {
        const FolderNode* child = Node->Child(i);
        FileListItem item;
        // A folder row holds the child's file list as its folder and no file; the double-click and
        // the size total tell rows apart by these.
        item.folder = child->Data;
        item.caption = child->Text;
        items.push_back(std::move(item));
    }
    for (int i = 0; files != nullptr && i < files->Count(); ++i) {
        const TWTFileItem& entry = files->Item(i);
        FileListItem item;
        item.file = &entry;
        item.caption = entry.Name();
        // Any file named as a setup program makes Install available.
        if (viewers::IsSetupProgramName(item.caption)) m_installFound = true;
        // Type names are looked up through m_typeNames, which clearContents empties at each
        // refresh.
        item.typeName = m_typeNames.typeName(platform::ExtensionPart(item.caption));
        items.push_back(std::move(item));
    }
    m_list->model().setItems(std::move(items));
    // Key 0 keeps the built order; the header's sort mark is updated either way.
    if (m_sortKey != 0) m_list->model().sortItems(m_sortKey, m_sortDescending);
    m_list->showSortKey(m_sortKey, m_sortDescending);
}

void TExploreForm::checkSortItem()
{
    // An item's index in this array equals its sort key, 0 for none through 6 for date.
    QAction* const items[] = {ui->byNone1,   ui->byName1,  ui->bySize1, ui->Extension1,
                              ui->byPacked1, ui->byRatio1, ui->ByDate1};
    for (int key = 0; key < 7; ++key)
        items[key]->setChecked(key == m_sortKey);
}

void TExploreForm::SetSortKey(int Key)
{
    // The busy bracket disables the controls during the refresh, which sorts the rebuilt list by
    // the new key.
    SetBusy(false);
    m_sortKey = Key;
    checkSortItem();
    RefreshContents();
    SetBusy(true);
}

void TExploreForm::Desending1Click()
{
    SetBusy(false);
    // The mark is flipped here, toggling having put it back, and the other direction item is set
    // opposite, so exactly one of the two is checked.
    ui->Desending1->setChecked(!ui->Desending1->isChecked());
    ui->Asending1->setChecked(!ui->Desending1->isChecked());
    m_sortDescending = ui->Desending1->isChecked();
    RefreshContents();
    SetBusy(true);
}

void TExploreForm::Asending1Click()
{
    SetBusy(false);
    // Mirrors Desending1Click from the ascending side.
    ui->Asending1->setChecked(!ui->Asending1->isChecked());
    ui->Desending1->setChecked(!ui->Asending1->isChecked());
    m_sortDescending = ui->Desending1->isChecked();
    RefreshContents();
    SetBusy(true);
}

// The clicked column's place in the model decides the key, wherever it has been dragged to.
void TExploreForm::ListView1ColumnClick(int column)
{
    // Example: model column 0 gives key 1; clicking the column of the current key only reverses
    // the direction, while another column sorts by it keeping the direction.
    const int key = column + 1;
    if (key == m_sortKey) {
        m_sortDescending = !m_sortDescending;
        RefreshContents();
    } else {
        SetSortKey(key);
    }
}

void TExploreForm::Selectall1Click()
{
    m_list->SelectAll();
}

void TExploreForm::Invertselections1Click()
{
    m_list->InvertSelection();
}

void TExploreForm::UnselectAll1Click()
{
    m_list->UnselectAll();
}

void TExploreForm::ListView1Click()
{
    updateViewAndDelete();
}

void TExploreForm::updateViewAndDelete()
{
    // View needs a selection whose first row is a file and no task running; delete also needs an
    // archive outside multidisk mode.
    const bool view = m_list->selectedCount() > 0 && firstSelectedIsFile() && !m_busy;
    ui->ExplorerButton8->setEnabled(view);
    ui->ExplorerButton5->setEnabled(view && !MainZip.MultidiskMode());
}

void TExploreForm::ListView1DblClick()
{
    // Only the first selected row counts.
    const int first = m_list->firstSelectedRow();
    if (first < 0) return;
    const FileListItem& item = m_list->model().item(first);
    // Files open in a viewer; folder rows step into the matching child of the current tree node.
    if (item.isFile()) return viewers::OpenListFile(*this, viewerSetup(), listItem(first));
    // A row whose list is not marked as a folder is ignored.
    if (item.folder == nullptr || !item.folder->IsFolder) return;
    if (FolderNode* child = FindChildNode(item.caption, selectedNode())) selectNode(child);
}

bool TExploreForm::firstSelectedIsFile() const
{
    const int first = m_list->firstSelectedRow();
    return first >= 0 && m_list->model().item(first).isFile();
}

ExplorerListItem TExploreForm::listItem(int row) const
{
    const FileListItem& item = m_list->model().item(row);
    // An item is its caption plus the model's detail texts for that row.
    return ExplorerListItem{item.caption, item.details()};
}

QList<ExplorerListItem> TExploreForm::ListItems() const
{
    QList<ExplorerListItem> items;
    items.reserve(m_list->count());
    for (int row = 0; row < m_list->count(); ++row)
        items << listItem(row);
    return items;
}

QList<ExplorerListItem> TExploreForm::SelectedListItems() const
{
    QList<ExplorerListItem> items;
    // In the order the list reports its selected rows.
    for (int row : m_list->selectedRows())
        items << listItem(row);
    return items;
}

ExplorerListItem TExploreForm::FocusedListItem() const
{
    const int focused = m_list->focusedRow();
    // An empty item when no row has the focus.
    return focused >= 0 ? listItem(focused) : ExplorerListItem{};
}

bool TExploreForm::CanCutCopy() const
{
    // Cut and copy need a selection and a focused row that is a file; the focused row itself need
    // not be selected.
    const int focused = m_list->focusedRow();
    return m_list->selectedCount() > 0 && focused >= 0 && m_list->model().item(focused).isFile();
}

// --- Layout commands ----------------------------------------------------------------------

void TExploreForm::setViewStyle(int style)
{
    // The style also serves as the view button's id and as the index into the menu items below.
    m_list->setViewStyle(static_cast<TDetailListView::ViewStyle>(style));
    if (QAbstractButton* button = m_viewButtons->button(style)) button->setChecked(true);
    QAction* const items[] = {ui->LargeIcons1, ui->SmallIcons1, ui->List1, ui->Detail1};
    for (int i = 0; i < 4; ++i)
        items[i]->setChecked(i == style);
}

void TExploreForm::LargeIcons1Click()
{
    setViewStyle(TDetailListView::vsIcon);
}

void TExploreForm::SmallIcons1Click()
{
    setViewStyle(TDetailListView::vsSmallIcon);
}

void TExploreForm::List1Click()
{
    setViewStyle(TDetailListView::vsList);
}

void TExploreForm::Detail1Click()
{
    setViewStyle(TDetailListView::vsReport);
}

void TExploreForm::ToolBar1Click()
{
    // Each of these three toggles the widget and then sets the mark from the result, so the mark
    // follows the widget.
    ui->ToolBar->setVisible(ui->ToolBar->isHidden());
    ui->ToolBar1->setChecked(!ui->ToolBar->isHidden());
}

void TExploreForm::Statusline1Click()
{
    ui->StatusBar->setVisible(ui->StatusBar->isHidden());
    ui->Statusline1->setChecked(!ui->StatusBar->isHidden());
}

void TExploreForm::Comments1Click()
{
    ui->CommentBox->setVisible(ui->CommentBox->isHidden());
    ui->Comments1->setChecked(!ui->CommentBox->isHidden());
}

// --- Idle update and hints ------------------------------------------------------------------

void TExploreForm::IdleUpdate()
{
    // This runs at every idle moment and after clipboard changes, so it relies on the list's
    // selected rows being worked out once per change and on the stored clipboard flag.
    updateStatusTexts();
    updateIdleButtons();
    m_dragDrop->IdleUpdate();
    // Keeps the view button in step with a style set elsewhere.
    if (QAbstractButton* button = m_viewButtons->button(m_list->viewStyle()))
        button->setChecked(true);
    // updateHeaders may select the archive node when nothing is selected.
    updateHeaders();
}

void TExploreForm::updateStatusTexts()
{
    const int selected = m_list->selectedCount();
    // Example: with 3 rows selected it reads "3 object(s) selected"; with none it gives the row
    // count.
    ui->StatusLine->setText(selected > 0 ? u"  %1 object(s) selected"_s.arg(selected)
                                         : u"  %1 object(s)"_s.arg(m_list->count()));
    ui->StatusLb->setText(statusSizeText());
}

QString TExploreForm::statusSizeText() const
{
    const QList<int>& selected = m_list->selectedRows();
    // With neither a selection nor an open archive the size text is empty.
    if (selected.isEmpty() && !archiveOpen()) return QString();
    quint64 sum = 0;
    auto add = [&](int row) {
        // Folder rows have no file and add nothing.
        if (const TWTFileItem* file = m_list->model().item(row).file) sum += file->Size();
    };
    if (!selected.isEmpty()) {
        for (int row : selected)
            add(row);
    } else {
        for (int row = 0; row < m_list->count(); ++row)
            add(row);
    }
    const QString text = u' ' + FormatSize(sum, 0);
    // Example: with nothing selected in an archive without folders only the sum shows; with a
    // selection, or when the archive has folders, the archive's total size follows in brackets.
    if (selected.isEmpty() && m_totals.FolderCount == 0) return text;
    return text + u" ( "_s + FormatSize(m_totals.TotalSize, 0) + u" )"_s;
}

void TExploreForm::updateIdleButtons()
{
    const bool open = archiveOpen();
    const bool idle = !m_busy;
    const bool listed = m_list->count() > 0;
    // Unlike SetBusy, the scan button here also needs a scanner program, and the archive and
    // clipboard buttons are set as well.
    const bool view = m_list->selectedCount() > 0 && firstSelectedIsFile() && idle;
    const bool multidisk = MainZip.MultidiskMode();
    ui->ComboBox1->setEnabled(open && idle);
    ui->ExplorerButton7->setEnabled(m_installFound && idle);
    ui->ExplorerButton8->setEnabled(view);
    ui->ExplorerButton5->setEnabled(view && !multidisk);
    ui->ExplorerButton4->setEnabled(open && idle && !multidisk);
    ui->ExplorerButton2->setEnabled(listed && idle);
    ui->ExplorerButton6->setEnabled(listed && idle && !m_scanner.Program.isEmpty());
    for (QWidget* button : std::initializer_list<QWidget*>{
             ui->DeleteBtn, ui->UpBtn, ui->CopyBtn, ui->MoveBtn, ui->RenameBtn, ui->PropertiesBtn})
        button->setEnabled(open && idle);
    ui->ClipCutBtn->setEnabled(open && idle && CanCutCopy());
    ui->ClipCopyBtn->setEnabled(open && idle && CanCutCopy());
    ui->ClipPasteBtn->setEnabled(open && idle && m_clipboardHasFiles);
}

void TExploreForm::updateHeaders()
{
    if (!archiveOpen()) {
        ui->LeftHdrText->setPath(QString());
        ui->RightHdr->clear();
        return;
    }
    // Once a tree exists, a current folder is always put in place here.
    if (selectedNode() == nullptr && m_treeModel->nodeCount() > 0)
        selectNode(m_treeModel->archiveNode());
    // The left header shows the folder holding the archive, without a trailing separator.
    ui->LeftHdrText->setPath(
        platform::RemoveTrailingSeparator(platform::FolderPart(MainZip.ZipFileName())));
    const FolderNode* node = selectedNode();
    ui->RightHdr->setText(node != nullptr ? u" Contents of \""_s + node->Text + u'"' : QString());
}

bool TExploreForm::clipboardHasFiles()
{
    // Asks the clipboard itself; called only at start and on clipboard changes.
    return shell::TDCClipboard().FileCount() > 0;
}

void TExploreForm::ShowHintInStatus(const QString& hint)
{
    // Example: a 10-character hint stays a tool tip; an empty hint brings the status text back,
    // and a longer one replaces it.
    if (hint.size() >= 1 && hint.size() <= ShortHintLength) return;
    ui->StatusLb->setVisible(hint.isEmpty());
    ui->HintLb->setVisible(!hint.isEmpty());
    ui->HintLb->setText(hint);
}

// --- Menus opening ----------------------------------------------------------------------------

void TExploreForm::File1Click()
{
    const bool open = archiveOpen();
    // listed means an open archive whose current folder has rows; single also requires it to be
    // outside multidisk mode.
    const bool listed = open && m_list->count() > 0;
    const bool single = listed && !MainZip.MultidiskMode();
    ui->CloseArchive1->setEnabled(open);
    for (QAction* item : {ui->CopyArchive1, ui->MoveArchive1, ui->DeleteZipfile1,
                          ui->RenameArchive1, ui->Properties1})
        item->setEnabled(listed);
    for (QAction* item : {ui->UpdateDate1, ui->TestZipfile1, ui->FixArchive1->menuAction()})
        item->setEnabled(single);
}

// The commands the tool bar also offers are enabled as their buttons are.
void TExploreForm::Action1Click()
{
    ui->Install2->setEnabled(m_installFound);
    ui->Cut1->setEnabled(CanCutCopy());
    ui->Copy1->setEnabled(CanCutCopy());
    ui->Paste1->setEnabled(m_clipboardHasFiles);
    ui->Extract1->setEnabled(m_list->count() > 0);
    ui->View3->setEnabled(ui->ExplorerButton8->isEnabled());
    ui->Delete1->setEnabled(ui->ExplorerButton5->isEnabled());
    ui->Add1->setEnabled(ui->ExplorerButton4->isEnabled());
    ui->VirusScan1->setEnabled(ui->ExplorerButton6->isEnabled());
    ui->Selectall1->setEnabled(archiveOpen());
    ui->Invertselections1->setEnabled(archiveOpen());
    ui->UnselectAll1->setEnabled(m_list->selectedCount() > 0);
}

void TExploreForm::View1Click()
{
    QAction* const items[] = {ui->LargeIcons1, ui->SmallIcons1, ui->List1, ui->Detail1};
    // The style value is the index into the menu items.
    for (int style = 0; style < 4; ++style)
        items[style]->setChecked(style == m_list->viewStyle());
}

void TExploreForm::Templates1Click()
{
    // The template store is made from the settings key each time the Tools menu opens.
    templates::Templates1Click(*this, *ui->Tools1, templates::TemplateStore(SettingsKey()));
}

void TExploreForm::PopupMenu1Popup()
{
    // The view and delete buttons are brought up to date first, since View2 and Delete2 copy their
    // states.
    updateViewAndDelete();
    ui->Install1->setEnabled(ui->ExplorerButton7->isEnabled());
    ui->Delete2->setEnabled(ui->ExplorerButton5->isEnabled());
    ui->View2->setEnabled(ui->ExplorerButton8->isEnabled());
    ui->Add2->setEnabled(ui->ExplorerButton4->isEnabled());
    ui->Extract2->setEnabled(ui->ExplorerButton2->isEnabled());
    ui->VirusScan2->setEnabled(ui->ExplorerButton6->isEnabled());
    ui->Selectall2->setEnabled(m_list->count() > 0);
    ui->Invertselection1->setEnabled(m_list->count() > 0);
    ui->Unselectall2->setEnabled(m_list->selectedCount() > 0);
}

void TExploreForm::PopupMenu2Popup()
{
    const bool open = archiveOpen();
    const QModelIndex node = ui->TreeView1->currentIndex();
    // parent means the current node has child rows; expand and collapse are then offered one at a
    // time by its state.
    const bool parent = open && node.isValid() && m_treeModel->rowCount(node) > 0;
    const bool expanded = parent && ui->TreeView1->isExpanded(node);
    ui->CloseArchive2->setEnabled(open);
    ui->Properties2->setEnabled(open);
    ui->Expand1->setEnabled(parent && !expanded);
    ui->Collapse1->setEnabled(parent && expanded);
}

// --- Commands of the feature folders ---------------------------------------------------------
// Wired and enabled by the rules above; the feature folders put their calls here.

void TExploreForm::ExplorerButton3Click()
{
    operations::NewArchiveCommand command(*this);
    // After a new archive is made the command can call back to add files through the add command.
    command.AddFilesToNewArchive = [this] { ExplorerButton4Click(); };
    command.ExplorerButton3Click();
}
void TExploreForm::CopyArchive1Click()
{
    operations::CopyOrMoveArchive(*this, false);
}
void TExploreForm::MoveArchive1Click()
{
    operations::CopyOrMoveArchive(*this, true);
}
void TExploreForm::DeleteZipfile1Click()
{
    operations::DeleteArchive(*this);
}
void TExploreForm::RenameArchive1Click()
{
    operations::RenameArchive(*this);
}
void TExploreForm::UpdateDate1Click()
{
    operations::UpdateArchiveDate(*this);
}
void TExploreForm::TestZipfile1Click()
{
    operations::TestArchive(*this, *m_feedback);
}
void TExploreForm::Normal1Click()
{
    operations::FixArchive(*this, false);
}
void TExploreForm::Agressive1Click()
{
    operations::FixArchive(*this, true);
}
void TExploreForm::Properties1Click()
{
    // The properties get the association's icon and a size formatter.
    operations::ShowArchiveProperties(*this, ATShell1.GetIcon(),
                                      [](quint64 size, int d) { return FormatSize(size, d); });
}
void TExploreForm::ExplorerButton4Click()
{
    operations::ExplorerButton4Click(*this, {});
}
void TExploreForm::AddDroppedFiles(const QStringList& Files)
{
    operations::AddDroppedFiles(*this, Files);
}
QString TExploreForm::formatSize(qint64 Size, int Decimals) const
{
    return FormatSize(QString::number(Size), Decimals);
}
void TExploreForm::ExplorerButton5Click()
{
    operations::ExplorerButton5Click(*this, platform::Drives());
}
void TExploreForm::ExplorerButton2Click()
{
    // The extract command keeps its settings under the Extract subkey and can open help topics.
    operations::ExplorerButton2Click(
        *this,
        {SettingsKey() + u"\\Extract"_s, [this](const QString& topic) { ShowHelpTopic(topic); }});
}
void TExploreForm::View2Click()
{
    viewers::View2Click(*this, viewerSetup());
}
void TExploreForm::ExplorerButton7Click()
{
    operations::ExplorerButton7Click(*this);
}
void TExploreForm::ExplorerButton6Click()
{
    operations::ExplorerButton6Click(*this, viewerSetup().SettingsKey);
}
viewers::ViewerSetup TExploreForm::viewerSetup()
{
    // The settings key and a help callback, shared by the viewers and the scan command.
    return {SettingsKey(), [this](const QString& topic) { ShowHelpTopic(topic); }};
}
void TExploreForm::ClipCutBtnClick()
{
    m_clipboard->ClipCutBtnClick();
}
void TExploreForm::ClipCopyBtnClick()
{
    m_clipboard->ClipCopyBtnClick();
}
void TExploreForm::ClipPasteBtnClick()
{
    m_clipboard->ClipPasteBtnClick();
}
void TExploreForm::Password1Click()
{
    operations::Password1Click(*this);
}
void TExploreForm::ManageTemplates1Click()
{
    templates::ManageTemplates1Click(*this, templates::TemplateStore(SettingsKey()));
}

// --- Settings -------------------------------------------------------------------------------

QString TExploreForm::SettingsKey() const
{
    // The key comes from the program file, so separate program files keep separate settings.
    return ExplorerSettings::KeyFor(m_programFile);
}

bool TExploreForm::SaveSettingsOnExit() const
{
    return ui->SaveSettingsonExit1->isChecked();
}

void TExploreForm::setSaveSettingsOnExit(bool save)
{
    ui->SaveSettingsonExit1->setChecked(save);
}

// "Status" names the temporary folder of the instance that found it free; that instance frees
// it again when it saves.
void TExploreForm::LoadSettings()
{
    const QString key = SettingsKey();
    // A missing version marks a first run, which offers the association before the settings are
    // read.
    const QString version = m_registry.readString(LocalMachine, key, u"Current Version"_s);
    if (version.isEmpty()) AskFirstRun();
    const QString defaults = ExplorerSettings::DefaultsKey(key);
    if (m_registry.readString(LocalMachine, defaults, u"Status"_s).isEmpty())
        m_registry.writeString(LocalMachine, defaults, u"Status"_s, m_tempDir);
    ApplySettings(ExplorerSettings::Read(m_registry, key));
}

void TExploreForm::SaveSettings()
{
    const QString key = SettingsKey();
    const platform::RegistryBatch batch(m_registry); // one store transaction for the lot
    m_registry.writeString(LocalMachine, key, u"Current Version"_s, ProgramVersion);
    const QString defaults = ExplorerSettings::DefaultsKey(key);
    // Status is cleared only while it still names this instance's temp folder, so another
    // instance's entry stays.
    if (m_registry.readString(LocalMachine, defaults, u"Status"_s) == m_tempDir)
        m_registry.writeString(LocalMachine, defaults, u"Status"_s, QString());
    CurrentSettings().Write(m_registry, key);
}

// The bounds are those of the window's inside: the frame around it is the window manager's,
// and its size is not known before the window is shown.
void TExploreForm::ApplySettings(const ExplorerSettings& settings)
{
    // Bounds first, then the splitter against the new width: with width 800 and splitter 207 the
    // panes get 207 and 593.
    setGeometry(settings.Bounds());
    ui->CenterPanel->setSizes({settings.Splitter, std::max(0, width() - settings.Splitter)});
    // 0 restores, 1 maximises and 2 minimises; other values leave the state alone.
    switch (settings.WindowState) {
    case 0:
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
        break;
    case 1:
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        break;
    case 2:
        setWindowState(windowState() | Qt::WindowMinimized);
        break;
    default:
        break;
    }
    QFont font = m_list->font();
    // The family is always taken; the size only if positive, and bold only for 1, a stored 0
    // leaving the current boldness.
    font.setFamilies({settings.FontName});
    if (settings.FontSize > 0) font.setPointSize(settings.FontSize);
    if (settings.FontBold == 1) font.setBold(true);
    m_list->setFont(font);

    ui->Comments1->setChecked(settings.Comments);
    ui->ToolBar1->setChecked(settings.Toolbar);
    ui->Statusline1->setChecked(settings.Statusline);
    ui->SaveSettingsonExit1->setChecked(settings.SaveOnExit);
    ui->StayonTop1->setChecked(settings.StayOnTop);
    m_sortDescending = settings.DesendingOrder;
    // A key out of range would sort by no column at all; it leaves the order unsorted.
    SetSortKey(settings.DisplaySort >= 0 && settings.DisplaySort < SortKeys ? settings.DisplaySort
                                                                            : 0);
    MainZip.setUseTempFile(settings.UseTempFile);
    m_onlyFloppies = settings.OnlyFloppies;
    // DisplayType 1..4 maps to vsIcon..vsReport, the inverse of viewStyle() + 1 in
    // CurrentSettings; other values keep the current style.
    if (settings.DisplayType >= 1 && settings.DisplayType <= 4)
        setViewStyle(TDetailListView::vsIcon + settings.DisplayType - 1);
    m_list->restoreColumnState(settings.ListColumns);
    m_archiveDir = settings.ArchiveDirectory;
    m_scanner = settings.Scanner;
}

// A maximised or minimised window gives the bounds it will have again when restored.
ExplorerSettings TExploreForm::CurrentSettings() const
{
    ExplorerSettings settings;
    // normalGeometry can be invalid, and then the current geometry is stored.
    QRect bounds = normalGeometry();
    if (!bounds.isValid()) bounds = geometry();
    settings.Left = bounds.x();
    settings.Top = bounds.y();
    settings.Width = bounds.width();
    settings.Height = bounds.height();
    settings.Splitter = ui->CenterPanel->sizes().value(0, DefaultSplitter);
    settings.WindowState = isMaximized() ? 1 : isMinimized() ? 2 : 0;
    const QFont font = m_list->font();
    settings.FontName = font.family();
    // A font sized in pixels has no point size; its fractional size is rounded instead, and is at
    // least 1.
    settings.FontSize =
        font.pointSize() > 0 ? font.pointSize() : qRound(std::max(font.pointSizeF(), 1.0));
    // Any of bold, italic, underline or strike-out is stored as 1, which ApplySettings reads back
    // as bold.
    const bool styled = font.bold() || font.italic() || font.underline() || font.strikeOut();
    settings.FontBold = styled ? 1 : 0;
    settings.Comments = ui->Comments1->isChecked();
    settings.Toolbar = ui->ToolBar1->isChecked();
    settings.Statusline = ui->Statusline1->isChecked();
    settings.SaveOnExit = ui->SaveSettingsonExit1->isChecked();
    settings.StayOnTop = ui->StayonTop1->isChecked();
    settings.DesendingOrder = m_sortDescending;
    settings.DisplaySort = m_sortKey;
    settings.UseTempFile = MainZip.UseTempFile();
    settings.OnlyFloppies = m_onlyFloppies;
    settings.DisplayType = m_list->viewStyle() + 1;
    settings.ListColumns = m_list->columnState();
    settings.ArchiveDirectory = m_archiveDir;
    settings.Scanner = m_scanner;
    return settings;
}

// --- Association with zip archives ----------------------------------------------------------

void TExploreForm::PrepareAssociation()
{
    // The shell commands are entries separated by ',', each a caption and a switch separated by
    // '|'.
    ATShell1.setExtension(u".zip"_s);
    ATShell1.KeyName = u"Win Tarn Zip Explorer"_s;
    ATShell1.TypeName = u"Win Tarn File"_s;
    ATShell1.PathToApp = m_programFile;
    ATShell1.IconPath = m_programFile;
    ATShell1.ShowInNew = true;
    ATShell1.QuickView = false;
    ATShell1.ParamPos = viewers::TParamPos::ppAfter;
    ATShell1.ShellCommands = u"Extract to ...|/WT_EXTRACT,Add Files ...|/WT_ADDFILES,"
                             "Test Archive|/WT_TEST,Fix Archive|/WT_FIX,"
                             "Update Date|/WT_UPDATEDATE,"_s;
}

void TExploreForm::AskFirstRun()
{
    // Yes associates; any other answer leaves the associations as they are.
    if (ShowMessageDlg(FirstRunQuestion, BoxKind::Confirmation, BoxButtons::YesNo) ==
        BoxAnswer::Yes)
        AssociateExplorer();
}

// ".zip" stops pointing at the type of the program that had it before it points at ours.
void TExploreForm::AssociateExplorer()
{
    if (!ATShell1.GetAssociatedProgram().isEmpty()) ATShell1.Unassociate(false, false);
    // Pending non-input events run between dropping the old association and adding this program's.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    ATShell1.Associate();
}

bool TExploreForm::IsAssociated()
{
    // Compared case-insensitively by upper-casing both paths.
    return ATShell1.GetAssociatedProgram().toUpper() == m_programFile.toUpper();
}

// --- Preferences ----------------------------------------------------------------------------

void TExploreForm::Configuration1Click()
{
    ConfigurationChoices current;
    current.UseTempFile = MainZip.UseTempFile();
    current.OnlyFloppies = m_onlyFloppies;
    current.Associated = IsAssociated();
    current.Scanner = m_scanner;
    TOptionForm form(current, this);
    connect(&form, &TOptionForm::helpRequested, this,
            [this] { ShowHelpTopic(ConfigurationTopic); });
    // Nothing changes unless the dialog is accepted.
    if (ShowDialog(form) != QDialog::Accepted) return;

    const ConfigurationChoices chosen = form.choices();
    // The choices are applied inside a busy bracket; the association is touched only when its
    // choice changed.
    SetBusy(false);
    MainZip.setUseTempFile(chosen.UseTempFile);
    m_onlyFloppies = chosen.OnlyFloppies;
    m_scanner = chosen.Scanner;
    if (chosen.Associated != current.Associated) {
        if (chosen.Associated)
            AssociateExplorer();
        else
            ATShell1.Unassociate(true, true);
    }
    SetBusy(true);
}

void TExploreForm::Font1Click()
{
    QFontDialog dialog(m_list->font(), this);
    dialog.setObjectName(u"FontDialog1"_s);
    // The Qt dialog rather than the native one, so an Apply button can be added to its button box.
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
        QPushButton* apply = buttons->addButton(QDialogButtonBox::Apply);
        // Apply sets the list font at once; a font applied and then cancelled stays on the list.
        connect(apply, &QPushButton::clicked, this,
                [this, &dialog] { FontDialog1Apply(dialog.currentFont()); });
    }
    if (ShowDialog(dialog) == QDialog::Accepted) m_list->setFont(dialog.selectedFont());
}

void TExploreForm::FontDialog1Apply(const QFont& font)
{
    m_list->setFont(font);
}

void TExploreForm::StayonTop1Click()
{
    // The mark is flipped here, toggling having put it back, and the window follows it.
    ui->StayonTop1->setChecked(!ui->StayonTop1->isChecked());
    setStayOnTop(ui->StayonTop1->isChecked());
}

void TExploreForm::SaveSettingsonExit1Click()
{
    ui->SaveSettingsonExit1->setChecked(!ui->SaveSettingsonExit1->isChecked());
}

void TExploreForm::SaveSetingsNow1Click()
{
    SaveSettings();
}

// --- Help -----------------------------------------------------------------------------------

void TExploreForm::ShowHelpTopic(const QString& topic)
{
    const QUrl url = HelpFile::topicUrl(topic);
    if (url.isEmpty()) {
        ShowMessageDlg(u"The help file could not be found."_s, BoxKind::Error);
        return;
    }
    // The help window is made on first use and reused after that.
    if (m_help == nullptr) m_help = new HelpWindow(this);
    m_help->showTopic(url);
}

void TExploreForm::Topics1Click()
{
    ShowHelpTopic(QString());
}

void TExploreForm::Options2Click()
{
    ShowHelpTopic(ConfigurationTopic);
}

void TExploreForm::About1Click()
{
    TAboutBox box(this);
    box.setProductName(ProductName);
    box.setVersion(ProgramVersion);
    box.setComments(u"Shows a zip archive the way a file manager shows a disk."_s);
    // Shown through ShowDialog, so stay-on-top is lifted while the box is open.
    ShowDialog(box);
}
