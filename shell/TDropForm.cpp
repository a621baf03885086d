/*
 * Runs the drop dialog. Each list row shows an icon and a display line but keeps its full path
 * under PathRole, and files() reads those paths back, so rows removed with Remove drop out of
 * choices(). ZipboxChange ties Add and the floppy options to the archive name; it runs on every
 * text change, and setArchive's updates reach it through that signal. SetIncludePaths keeps the
 * path-dependent boxes consistent, and choices() gathers everything once the dialog closes.
 */
#include "shell/TDropForm.h"

#include "explorer/ExplorerServices.h"
#include "platform/FileTypes.h"
#include "ui_TDropForm.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QStyledItemDelegate>

using namespace Qt::StringLiterals;

namespace shell {

namespace {

// The path is stored apart from the text because the shown line (a leading blank, a name and a
// size) cannot be turned back into a path.
constexpr int PathRole = Qt::UserRole;

// Every line of the list is one small icon high.
class LineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Only the width comes from the default hint; the height is fixed at LineHeight, 16,
        // whatever the font.
        return {QStyledItemDelegate::sizeHint(option, index).width(), TDropForm::LineHeight};
    }
};

} // namespace

TDropForm::TDropForm(ExplorerServices& services, const platform::Drives& drives, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TDropForm>()), m_services(services), m_drives(drives)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // In MultiSelection each click toggles its row without modifier keys.
    ui->ListBox1->setSelectionMode(QAbstractItemView::MultiSelection);
    ui->ListBox1->setIconSize(QSize(LineHeight, LineHeight));
    ui->ListBox1->setUniformItemSizes(true);
    ui->ListBox1->setItemDelegate(new LineDelegate(ui->ListBox1));
    // The order of the lines is what ActionLine and CompressLine report, so reordering them
    // changes the numbers choices() gives.
    ui->Actionbox->addItems(
        {u"Add (and Replace) files"_s, u"Freshen existing files"_s, u"Update (and Add) files"_s});
    ui->Compressbox->addItems({u"Best compression"_s, u"Normal compression"_s,
                               u"Fastest compression"_s, u"Store no compression"_s});
    ui->Actionbox->setCurrentIndex(0);
    connect(ui->Zipbox, &QLineEdit::textChanged, this, &TDropForm::ZipboxChange);
    connect(ui->Button1, &QPushButton::clicked, this, &TDropForm::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TDropForm::Button2Click);
    connect(ui->Button6, &QPushButton::clicked, this, &TDropForm::Button6Click);
    connect(ui->Includebox, &QCheckBox::clicked, this, &TDropForm::IncludeboxClick);
    connect(ui->Button3, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->Button5, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->Button4, &QPushButton::clicked, this,
            [this] { m_services.ShowHelpTopic(DropHelpTopic); });
    // Brings Add and the floppy box in line with the archive box before any edit.
    ZipboxChange();
}

TDropForm::~TDropForm() = default;

void TDropForm::setFiles(const QStringList& files)
{
    ui->ListBox1->clear();
    platform::FileTypes& types = platform::FileTypes::instance();
    for (const QString& path : files) {
        const bool folder = QFileInfo(path).isDir();
        auto* item = new QListWidgetItem(folder ? types.folderIcon() : types.iconFor(path),
                                         u' ' + lineText(path), ui->ListBox1);
        item->setData(PathRole, path);
    }
}

QStringList TDropForm::files() const
{
    QStringList paths;
    for (int row = 0; row < ui->ListBox1->count(); ++row)
        paths << ui->ListBox1->item(row)->data(PathRole).toString();
    return paths;
}

QString TDropForm::lineText(const QString& path) const
{
    const QFileInfo info(path);
    // Paths of two characters or fewer, such as "/", are shown whole. "/home/me/docs" shows
    // "docs", while "/home/me/docs/" leaves an empty last part and shows the full path.
    if (info.isDir() && path.size() > 2) {
        const QString last = path.mid(path.lastIndexOf(u'/') + 1);
        return last.isEmpty() ? path : last;
    }
    // The -1 reaches formatSize whenever the path is not a regular file or cannot be opened.
    qint64 size = -1;
    QFile file(path);
    // Only regular files are opened: opening a pipe would wait for a writer.
    if (info.isFile() && file.open(QIODevice::ReadOnly)) {
        size = file.size();
        file.close();
    }
    return info.fileName() + u"   "_s + m_services.formatSize(size, 0);
}

void TDropForm::setArchive(const QString& archive)
{
    ui->Zipbox->setText(archive);
}

void TDropForm::setCompressionLine(int line)
{
    ui->Compressbox->setCurrentIndex(line);
}

void TDropForm::ZipboxChange()
{
    const QString archive = ui->Zipbox->text();
    ui->Button3->setEnabled(!archive.isEmpty());
    ui->Diskbox->setEnabled(!archive.isEmpty() && m_drives.isRemovable(archive));
    if (!ui->Diskbox->isEnabled()) {
        // Disabled boxes still report isChecked, so they are unchecked here to keep Span and Clear
        // out of choices() when they do not apply.
        ui->Spanbox->setChecked(false);
        ui->Clearbox->setChecked(false);
    }
}

void TDropForm::Button1Click()
{
    const QStringList chosen = m_services.ShowPicker({platform::PickerKind::SaveFile,
                                                      u"New Archive"_s, m_services.ArchiveDir(),
                                                      u"Zip file (*.ZIP *.zip);;All files (*)"_s});
    if (chosen.isEmpty()) return;
    QString name = chosen.first();
    // A missing suffix becomes ".ZIP": "backup" gives "backup.ZIP", while "backup.zip" and
    // "backup.tar" stay unchanged.
    if (QFileInfo(name).suffix().isEmpty()) name += u".ZIP"_s;
    setArchive(name);
}

void TDropForm::Button2Click()
{
    const QStringList chosen = m_services.ShowPicker(
        {platform::PickerKind::OpenFile, u"Select Archive"_s, m_services.ArchiveDir(),
         u"Zip files (*.Zip *.zip *.ZIP);;All files (*)"_s});
    if (!chosen.isEmpty()) setArchive(chosen.first());
}

void TDropForm::Button6Click()
{
    // Only the current row is removed, even when several rows are selected. Nothing happens
    // without a selection, because showEvent can set a current row that is not selected.
    if (ui->ListBox1->selectedItems().isEmpty()) return;
    const int row = ui->ListBox1->currentRow();
    if (row >= 0) delete ui->ListBox1->takeItem(row);
}

void TDropForm::SetIncludePaths(bool Checked)
{
    ui->Treebox->setEnabled(Checked);
    // setChecked does not emit clicked, so this does not loop back through IncludeboxClick.
    ui->Includebox->setChecked(Checked);
    if (!Checked) {
        // Recurse, directory entries and volume label are cleared so that none of them is reported
        // while paths are excluded.
        ui->Recursebox->setChecked(false);
        ui->DirInfoBox->setChecked(false);
        ui->Volumebox->setChecked(false);
    }
}

void TDropForm::IncludeboxClick(bool checked)
{
    SetIncludePaths(checked);
}

int TDropForm::lineOf(const QComboBox& box)
{
    // A typed text that is not one of the lines selects none.
    return box.findText(box.currentText(), Qt::MatchExactly);
}

DropChoices TDropForm::choices() const
{
    DropChoices chosen;
    chosen.Archive = ui->Zipbox->text();
    chosen.Files = files();
    chosen.ActionLine = lineOf(*ui->Actionbox);
    chosen.CompressLine = lineOf(*ui->Compressbox);
    chosen.IncludePaths = ui->Includebox->isChecked();
    chosen.Hidden = ui->Hiddenbox->isChecked();
    chosen.Move = ui->Movebox->isChecked();
    chosen.Recurse = ui->Recursebox->isChecked();
    chosen.DirEntries = ui->DirInfoBox->isChecked();
    chosen.VolumeLabel = ui->Volumebox->isChecked();
    chosen.Span = ui->Spanbox->isChecked();
    chosen.Clear = ui->Clearbox->isChecked();
    return chosen;
}

void TDropForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // NoUpdate makes the first line current without selecting it, so Remove does nothing until the
    // user selects a line.
    if (ui->ListBox1->count() > 0 && ui->ListBox1->currentRow() != 0)
        ui->ListBox1->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

} // namespace shell
