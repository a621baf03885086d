/*
 * Runs the folder picker's window, where the tree and the editable text keep each other in step. A
 * tree click copies the selected folder into the text through takeTreeSelection. Each text change
 * runs pickedChange, which selects an existing folder back in the tree or offers to create a
 * missing one. m_shownFolder remembers which folder to keep in view while the model's thread reads
 * folders in, so it ends selected and centred even when its parents load late.
 */
#include "widgets/TPickDir.h"

#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "ui_TPickDir.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;
using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxKind;

TPickDir::TPickDir(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::TPickDir>()), m_model(new QFileSystemModel(this))
{
    ui->setupUi(this);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_model->setReadOnly(false); // Insert and Delete change folders through the model
    m_model->setRootPath(QDir::rootPath());
    ui->SystemTreeView1->setModel(m_model);
    for (int column = 1; column < m_model->columnCount(); ++column)
        ui->SystemTreeView1->hideColumn(column);
    ui->picked->clear();
    ui->BitBtn1->setEnabled(false);
    ui->CreateBtn->setEnabled(false);
    connect(ui->SystemTreeView1, &QTreeView::clicked, this, &TPickDir::takeTreeSelection);
    // Folders are read by the model's own thread: keep the selected one in view as they come.
    connect(m_model, &QFileSystemModel::directoryLoaded, this, [this] {
        if (!m_shownFolder.isEmpty()) showInTree(m_shownFolder);
    });
    connect(ui->picked, &QLineEdit::textChanged, this, &TPickDir::pickedChange);
    connect(ui->CreateBtn, &QPushButton::clicked, this, &TPickDir::CreateBtnClick);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
}

TPickDir::~TPickDir() = default;

void TPickDir::setPrompt(const QString& text)
{
    ui->prompt->setText(text);
}

void TPickDir::selectFolder(const QString& folder)
{
    // Only a folder that the model can index is copied into the text; otherwise the text stays as
    // it was.
    if (showInTree(folder)) takeTreeSelection();
}

bool TPickDir::showInTree(const QString& folder)
{
    const QModelIndex index = m_model->index(QDir::cleanPath(folder));
    // An invalid index means the model cannot resolve the path, for example because it does not
    // exist; m_shownFolder then keeps its previous folder.
    if (!index.isValid()) return false;
    m_shownFolder = folder;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        ui->SystemTreeView1->expand(parent);
    if (index != ui->SystemTreeView1->currentIndex()) ui->SystemTreeView1->setCurrentIndex(index);
    ui->SystemTreeView1->scrollTo(index, QAbstractItemView::PositionAtCenter);
    return true;
}

QString TPickDir::pickedText() const
{
    return ui->picked->text();
}

void TPickDir::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ui->SystemTreeView1->setFocus();
    takeTreeSelection();
    // Scrolled once the window has its size: before, the tree has no height to centre in.
    QTimer::singleShot(0, this, [this] {
        ui->SystemTreeView1->scrollTo(ui->SystemTreeView1->currentIndex(),
                                      QAbstractItemView::PositionAtCenter);
    });
}

QString TPickDir::selectedTreeFolder() const
{
    const QModelIndex current = ui->SystemTreeView1->currentIndex();
    return current.isValid() ? platform::RemoveTrailingSeparator(m_model->filePath(current))
                             : QString();
}

void TPickDir::takeTreeSelection()
{
    const QString folder = selectedTreeFolder();
    // This is reassigned even when empty, which stops the directoryLoaded handler from pulling the
    // view back to an older folder.
    m_shownFolder = folder;
    // The comparison avoids a textChanged round trip when the text already holds the folder.
    // Otherwise setText triggers pickedChange, which selects the folder in the tree again.
    if (!folder.isEmpty() && folder != ui->picked->text()) ui->picked->setText(folder);
}

void TPickDir::pickedChange()
{
    const QString text = ui->picked->text();
    const bool exists = !text.isEmpty() && QFileInfo(text).isDir();
    ui->BitBtn1->setEnabled(exists);
    if (exists) {
        showInTree(text);
        ui->CreateBtn->setEnabled(false);
    } else {
        // Create Folder is offered for a missing path longer than 3 characters that holds a '/',
        // such as "/tmp/new", but not for "abc" or "/a".
        ui->CreateBtn->setEnabled(text.size() > 3 && text.contains(u'/'));
    }
}

void TPickDir::CreateBtnClick()
{
    const QString folder = ui->picked->text();
    if (!QDir().mkpath(folder))
        platform::Dialogs::message(BoxKind::Error, u"Could not create directory "_s + folder,
                                   BoxButtons::Ok, QString(), this);
    // Checking the text again after mkpath enables OK and selects the new folder when it was made,
    // or keeps Create Folder offered when it was not.
    pickedChange();
}

void TPickDir::keyPressEvent(QKeyEvent* event)
{
    // Only bare or keypad keys act here. Shift+Delete, Ctrl+Insert and every other key go to
    // QDialog.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Insert) {
            addFolder();
            return;
        }
        if (event->key() == Qt::Key_Delete) {
            deleteFolder();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void TPickDir::addFolder()
{
    const QModelIndex parent = ui->SystemTreeView1->currentIndex();
    const QModelIndex added =
        parent.isValid() ? m_model->mkdir(parent, u"New Folder"_s) : QModelIndex();
    if (!added.isValid()) {
        platform::Dialogs::message(BoxKind::Error, u"Could not add folder."_s, BoxButtons::Ok,
                                   QString(), this);
        return;
    }
    ui->SystemTreeView1->expand(parent);
    ui->SystemTreeView1->setCurrentIndex(added);
    // Starts in-place renaming; because the model is writable, the new name renames the folder on
    // disk.
    ui->SystemTreeView1->edit(added);
}

void TPickDir::deleteFolder()
{
    const QModelIndex current = ui->SystemTreeView1->currentIndex();
    if (!current.isValid()) return;
    const BoxAnswer answer = platform::Dialogs::message(
        BoxKind::Confirmation,
        u"Are you sure you want to delete this?\nIt will be permanently removed from your system."_s,
        BoxButtons::YesNo, QString(), this);
    if (answer == BoxAnswer::Yes) m_model->remove(current);
}
