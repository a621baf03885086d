/*
 * Builds the extract dialog: the constructor puts a folders-only QFileSystemModel in the
 * SelectDir1 tree, connects each control to a slot, and fills the Picked combo from the registry
 * history. Typing in Picked, clicking in the tree and switching the radio buttons all end in
 * updateButtons, which enables OK and Create from the current text and mask. m_followedFolder,
 * m_revealQueued and m_revealing work together to keep a chosen folder scrolled into view while
 * the model loads folders in the background. They also stop the tree's programmatic moves from
 * rewriting the typed text. The history is written back only by the destructor, and only after an
 * accepted close; choices() reads the controls meanwhile.
 */
#include "operations/TExtractForm.h"

#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "ui_TExtractForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

using namespace Qt::StringLiterals;
using platform::RegistryRoot;

namespace operations {

TExtractForm::TExtractForm(const platform::Registry& registry, const QString& historyKey,
                           QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TExtractForm>()),
      m_folders(new QFileSystemModel(this)), m_registry(registry), m_historyKey(historyKey)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The file system's folders, hidden ones left out.
    m_folders->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_folders->setReadOnly(true);
    // Setting the root path starts the model gathering folders from the file system root in the
    // background.
    m_folders->setRootPath(QDir::rootPath());
    ui->SelectDir1->setModel(m_folders);
    // Only column 0, the name, stays visible; the model's other columns are hidden one by one.
    for (int column = 1; column < m_folders->columnCount(); ++column)
        ui->SelectDir1->hideColumn(column);
    ui->SelectDir1->setHeaderHidden(true);
    // Folders load and sort in the background, moving the chosen one: it is kept in view until
    // the person moves in the tree.
    connect(m_folders, &QFileSystemModel::layoutChanged, this, &TExtractForm::followChosenFolder);
    // Rows arrive in batches as folders load, so each batch asks for a reveal; followChosenFolder
    // merges them into one.
    connect(m_folders, &QFileSystemModel::rowsInserted, this, &TExtractForm::followChosenFolder);
    // Expanding, collapsing or scrolling by the person stops the following. The m_revealing guard
    // keeps moves made inside selectInTree from counting as the person's.
    auto leave = [this] {
        if (!m_revealing) m_followedFolder.clear();
    };
    connect(ui->SelectDir1, &QTreeView::expanded, this, leave);
    connect(ui->SelectDir1, &QTreeView::collapsed, this, leave);
    connect(ui->SelectDir1->verticalScrollBar(), &QScrollBar::actionTriggered, this, leave);

    connect(ui->Picked, &QComboBox::editTextChanged, this, &TExtractForm::pickedChange);
    // The selection model exists only after setModel above, so this connection must come after it.
    connect(ui->SelectDir1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TExtractForm::SelectDir1Change);
    connect(ui->CreateBtn, &QPushButton::clicked, this, &TExtractForm::CreateBtnClick);
    connect(ui->MaskEdit, &QLineEdit::textChanged, this, &TExtractForm::MaskEditChange);
    connect(ui->MaskBtn, &QRadioButton::clicked, this, &TExtractForm::MaskBtnClick);
    connect(ui->SelBtn, &QRadioButton::clicked, this, &TExtractForm::SelBtnClick);
    connect(ui->OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // An empty std::function tests false, so Help does nothing until setHelp is called.
    connect(ui->NewButton1, &QPushButton::clicked, this, [this] {
        if (m_help) m_help();
    });
    // Runs last so the connections above already react to the loaded text. SelectDir1Change
    // ignores the tree move because the dialog is not yet visible.
    loadHistory();
}

TExtractForm::~TExtractForm()
{
    // result() is Accepted only after OK, so a cancelled or closed dialog leaves the stored
    // history untouched.
    if (result() == QDialog::Accepted) saveHistory();
}

bool TExtractForm::ValidDestination(const QString& path)
{
    // A relative path is rejected even if it names a folder under the working directory. For
    // example "/tmp" can pass, but "tmp" never does.
    if (path.isEmpty() || QDir::isRelativePath(path)) return false;
    return QFileInfo(path).isDir();
}

bool TExtractForm::UsableMask(const QString& mask)
{
    const qsizetype dot = mask.lastIndexOf(u'.');
    // "*.txt": the dot is at 1 and 5 - 1 = 4 > 1, so it is usable. "*." gives 2 - 1 = 1, so it is
    // not, and "*" has no dot. lastIndexOf makes "*.tar.gz" judged by ".gz".
    return mask.contains(u'*') && dot >= 0 && mask.size() - dot > 1;
}

ExtractChoices TExtractForm::choices() const
{
    ExtractChoices chosen;
    // The raw combo text, neither trimmed nor checked again here.
    chosen.Destination = ui->Picked->currentText();
    chosen.SelectedOnly = ui->SelBtn->isChecked();
    chosen.Mask = ui->MaskEdit->text();
    chosen.UsePaths = ui->DirBox->isChecked();
    chosen.Overwrite = ui->OverwriteBox->isChecked();
    return chosen;
}

void TExtractForm::forceMask()
{
    // Syncs SelBtn and the mask field to MaskBtn's current state before both radio buttons are
    // locked.
    MaskBtnClick();
    ui->MaskBtn->setEnabled(false);
    ui->SelBtn->setEnabled(false);
}

void TExtractForm::allowPaths(bool allow)
{
    ui->DirBox->setEnabled(allow);
    // Unchecked as well as disabled, so choices() cannot report UsePaths for a box the person
    // could not reach.
    if (!allow) ui->DirBox->setChecked(false);
}

void TExtractForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ui->Picked->setFocus();
}

void TExtractForm::loadHistory()
{
    constexpr auto HKLM = RegistryRoot::LocalMachine;
    // A missing or non-numeric count reads as 0, and a negative one also reads no folders.
    const int count = m_registry.readDefault(HKLM, m_historyKey).trimmed().toInt();
    QStringList folders;
    for (int i = 1; i <= count; ++i) {
        const QString folder =
            m_registry.readString(HKLM, m_historyKey, u"Dir"_s + QString::number(i));
        // Folders that are missing or relative are dropped here.
        if (!ValidDestination(folder)) continue;
        // Duplicates are compared case-insensitively; the first spelling read is kept.
        const bool known = std::any_of(folders.cbegin(), folders.cend(), [&](const QString& f) {
            return f.compare(folder, Qt::CaseInsensitive) == 0;
        });
        if (!known) folders << folder;
    }
    // The combo lists folders alphabetically, not in the stored order.
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    if (!folders.isEmpty()) ui->Picked->addItems(folders);

    QString picked = m_registry.readString(HKLM, m_historyKey, u"LastDir"_s);
    // Falls back to the working directory when LastDir is missing or no longer a folder.
    if (!ValidDestination(picked)) picked = QDir::currentPath();
    ui->Picked->setEditText(picked);
    if (ValidDestination(picked)) selectInTree(picked);
    updateButtons();
}

void TExtractForm::saveHistory() const
{
    constexpr auto HKLM = RegistryRoot::LocalMachine;
    // The current text goes first and may appear again among the combo items, so Dir1 and LastDir
    // both hold it.
    QStringList history{ui->Picked->currentText()};
    for (int i = 0; i < ui->Picked->count(); ++i)
        history << ui->Picked->itemText(i);
    // With 25 entries, count is 20 and entries 21 to 25 are not written. Older DirN values past
    // count stay stored but loadHistory never reads them.
    const qsizetype count = std::min<qsizetype>(history.size(), MaxHistory);
    const platform::RegistryBatch batch(m_registry);
    // history always holds at least the current text, so the stored count is at least 1.
    m_registry.writeDefault(HKLM, m_historyKey, QString::number(count));
    m_registry.writeString(HKLM, m_historyKey, u"LastDir"_s, history.first());
    for (qsizetype i = 0; i < count; ++i)
        m_registry.writeString(HKLM, m_historyKey, u"Dir"_s + QString::number(i + 1), history[i]);
}

void TExtractForm::selectInTree(const QString& folder)
{
    const QModelIndex index = m_folders->index(folder);
    // A path the model cannot resolve leaves the tree and the followed folder as they were.
    if (!index.isValid()) return;
    m_followedFolder = folder;
    // The flag brackets both calls so SelectDir1Change and the leave handler ignore this move.
    m_revealing = true;
    ui->SelectDir1->setCurrentIndex(index);
    ui->SelectDir1->scrollTo(index, QAbstractItemView::PositionAtCenter);
    m_revealing = false;
}

void TExtractForm::followChosenFolder()
{
    // Several model signals in one pass of the event loop schedule a single reveal.
    if (m_followedFolder.isEmpty() || m_revealQueued) return;
    m_revealQueued = true;
    // A zero timeout runs the reveal after the model has finished its current change.
    QTimer::singleShot(0, this, [this] {
        m_revealQueued = false;
        // Checked again because the person may have moved in the tree before the timer fired.
        if (!m_followedFolder.isEmpty()) selectInTree(m_followedFolder);
    });
}

// OK needs a folder to extract into and, when the mask is used, a mask that names entries.
void TExtractForm::updateButtons()
{
    const QString destination = ui->Picked->currentText();
    const bool valid = ValidDestination(destination);
    const bool maskUsable = ui->SelBtn->isChecked() || UsableMask(ui->MaskEdit->text());
    ui->OKBtn->setEnabled(valid && maskUsable);
    // "/tmp/new" that does not exist yet turns Create on and OK off. An existing file, or any
    // valid folder, turns Create off.
    ui->CreateBtn->setEnabled(!valid && !QDir::isRelativePath(destination) &&
                              !destination.isEmpty() && !QFileInfo::exists(destination));
}

void TExtractForm::pickedChange()
{
    updateButtons();
}

void TExtractForm::SelectDir1Change()
{
    // Ignores the tree moves made by loadHistory before showing and those made during reveals.
    if (!isVisible() || m_revealing) return;
    const QString folder = m_folders->filePath(ui->SelectDir1->currentIndex());
    m_followedFolder.clear();
    // Only an existing absolute folder replaces the typed text.
    if (folder != ui->Picked->currentText() && ValidDestination(folder)) {
        ui->Picked->setEditText(folder);
        QCoreApplication::processEvents();
        // Selecting all the text lets the next keystroke replace the whole path.
        ui->Picked->lineEdit()->selectAll();
    }
    updateButtons();
}

void TExtractForm::CreateBtnClick()
{
    // A trailing separator is removed before the folder is made and checked.
    const QString folder = platform::RemoveTrailingSeparator(ui->Picked->currentText());
    QDir().mkpath(folder);
    // mkpath's result is not used; success is judged by whether the folder exists afterwards.
    if (!QFileInfo(folder).isDir()) {
        platform::Dialogs::message(platform::BoxKind::Error,
                                   u"Could not create directory "_s + folder,
                                   platform::BoxButtons::Ok, QString(), this);
        return;
    }
    // Reveals the new folder; updateButtons then enables OK and disables Create.
    selectInTree(folder);
    updateButtons();
}

void TExtractForm::MaskEditChange()
{
    updateButtons();
}

void TExtractForm::MaskBtnClick()
{
    // The two radio buttons are kept opposite by hand, and the mask field is editable only while
    // the mask is used.
    ui->SelBtn->setChecked(!ui->MaskBtn->isChecked());
    ui->MaskEdit->setEnabled(ui->MaskBtn->isChecked());
    updateButtons();
}

void TExtractForm::SelBtnClick()
{
    // Mirror of MaskBtnClick with the roles swapped.
    ui->MaskBtn->setChecked(!ui->SelBtn->isChecked());
    ui->MaskEdit->setEnabled(ui->MaskBtn->isChecked());
    updateButtons();
}

} // namespace operations
