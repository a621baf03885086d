/*
 * Wraps Qt's non-native file dialog with a panel of add options from the CustomOpenDlg form. Each
 * setter stores its value in a member and pushes it to the panel, and done reads the panel back
 * whatever the result. Execute copies the chosen files only on acceptance. A file-scope folder
 * shared by every instance is saved on acceptance and opened first next time.
 */
#include "operations/TAddFilesDialog.h"

#include "ui_CustomOpenDlg.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace operations {

namespace {

// This stays empty until a dialog is accepted or after forgetFolder; while it is set, it wins over
// setInitialDir.
QString rememberedFolder;

} // namespace

const QString TAddFilesDialog::ExplorerFilter =
    u"All Files|*.*|Graphic Files|*.bmp;*.ico;*.Gif;*.jpg;*.tiff;*.avi|Text Files|*.txt;*.bat;"
    "*.ini;*.inf|Documents|*.doc;*.wri;*.wpf;*.wp|Archives|*.zip;*.pak;*.rar;*.arc;*.zoo;*.arj"_s;

TAddFilesDialog::TAddFilesDialog(QWidget* parent)
    : QFileDialog(parent), ui(std::make_unique<Ui::CustomOpenDlg>()), m_panel(new QWidget(this))
{
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::ReadOnly, true);
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);
    setWindowTitle(u"Add Files to Zip"_s);
    setLabelText(QFileDialog::Accept, u"&Add"_s);
    setLabelText(QFileDialog::Reject, u"&Cancel"_s);
    ui->setupUi(m_panel);
    // The panel goes on a new row spanning every column of the dialog's grid; any other layout
    // just gets it appended.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(m_panel, grid->rowCount(), 0, 1, grid->columnCount());
    else if (layout())
        layout()->addWidget(m_panel);
    setDirectory(rememberedFolder.isEmpty() ? QDir::homePath() : rememberedFolder);
    showPanelState();
}

TAddFilesDialog::~TAddFilesDialog() = default;

QString TAddFilesDialog::QtFilter(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    // Parts are taken in name and pattern pairs, and a trailing name without patterns is dropped.
    // "All Files|*.*|Text|*.txt;*.bat" gives "All Files (*);;Text (*.txt *.bat)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            if (pattern == u"*.*"_s) pattern = u"*"_s;
        filters << parts[i] + u" ("_s + patterns.join(u' ') + u')';
    }
    return filters.join(u";;"_s);
}

void TAddFilesDialog::setFilter(const QString& filter)
{
    setNameFilter(QtFilter(filter));
}

void TAddFilesDialog::setInitialDir(const QString& folder)
{
    if (rememberedFolder.isEmpty() && !folder.isEmpty()) setDirectory(folder);
}

void TAddFilesDialog::setAddAction(TAddAction action)
{
    m_addAction = action;
    showPanelState();
}

void TAddFilesDialog::setCompressAction(TCompressAction action)
{
    m_compressAction = action;
    showPanelState();
}

void TAddFilesDialog::setCompressLevel(TCompressLevel level)
{
    m_compressLevel = level;
    showPanelState();
}

void TAddFilesDialog::setUseMultiDisks(bool use)
{
    m_useMultiDisks = use;
    showPanelState();
}

void TAddFilesDialog::setShowHelp(std::function<void()> help)
{
    m_help = std::move(help);
    auto* buttons = findChild<QDialogButtonBox*>();
    // The Help button is added once; later calls only replace the callback.
    if (!buttons || buttons->button(QDialogButtonBox::Help)) return;
    QPushButton* button = buttons->addButton(QDialogButtonBox::Help);
    button->setText(u"&Help"_s);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        if (m_help) m_help();
    });
}

void TAddFilesDialog::showPanelState()
{
    // The enum values index these arrays, so their order must match the declarations of
    // TCompressAction and TCompressLevel.
    QRadioButton* actions[] = {ui->AddBtn, ui->RefreshBtn, ui->UpdateBtn};
    actions[int(m_compressAction)]->setChecked(true);
    QRadioButton* levels[] = {ui->BestBtn, ui->NormalBtn, ui->LeastBtn, ui->NoneBtn};
    levels[int(m_compressLevel)]->setChecked(true);
    ui->PathsBox->setChecked(m_addAction.testFlag(taaIncludePaths));
    ui->MoveBox->setChecked(m_addAction.testFlag(taaMoveFiles));
    ui->RecurseBox->setChecked(m_addAction.testFlag(taaRecurse));
    // The floppy boxes are the archive's only when it lies on a removable drive.
    ui->SpanBox->setEnabled(m_useMultiDisks);
    ui->ClearBox->setEnabled(m_useMultiDisks);
    ui->SpanBox->setChecked(m_useMultiDisks && m_addAction.testFlag(taaSpanDisks));
    ui->ClearBox->setChecked(m_useMultiDisks && m_addAction.testFlag(taaClearDisks));
}

void TAddFilesDialog::readPanelState()
{
    if (ui->RefreshBtn->isChecked())
        m_compressAction = TCompressAction::tcaRefresh;
    else if (ui->UpdateBtn->isChecked())
        m_compressAction = TCompressAction::tcaUpdate;
    else
        m_compressAction = TCompressAction::tcaAdd;
    QRadioButton* levels[] = {ui->BestBtn, ui->NormalBtn, ui->LeastBtn, ui->NoneBtn};
    for (int level = 0; level < 4; ++level)
        if (levels[level]->isChecked()) m_compressLevel = TCompressLevel(level);
    m_addAction.setFlag(taaIncludePaths, ui->PathsBox->isChecked());
    m_addAction.setFlag(taaMoveFiles, ui->MoveBox->isChecked());
    m_addAction.setFlag(taaRecurse, ui->RecurseBox->isChecked());
    // While multi-disk use is off, the span and clear flags are left as they were rather than
    // cleared by the unchecked boxes.
    if (m_useMultiDisks) {
        m_addAction.setFlag(taaSpanDisks, ui->SpanBox->isChecked());
        m_addAction.setFlag(taaClearDisks, ui->ClearBox->isChecked());
    }
}

bool TAddFilesDialog::Execute(const std::function<int(QDialog&)>& run)
{
    // Cleared first so that a cancelled run leaves Files empty.
    m_files.clear();
    const bool accepted = run(*this) == QDialog::Accepted;
    if (accepted) m_files = selectedFiles();
    return accepted;
}

void TAddFilesDialog::selectFiles(const QString& folder, const QStringList& names)
{
    setDirectory(folder);
    QStringList quoted;
    for (const QString& name : names)
        quoted << u'"' + name + u'"';
    // fileNameEdit is the name box of Qt's own dialog. Several names are each quoted and joined by
    // spaces, the form that box parses, while a single name goes in bare.
    if (auto* edit = findChild<QLineEdit*>(u"fileNameEdit"_s))
        edit->setText(names.size() == 1 ? names.first() : quoted.join(u' '));
    else
        selectFile(names.value(0));
}

void TAddFilesDialog::forgetFolder()
{
    rememberedFolder.clear();
}

void TAddFilesDialog::done(int result)
{
    readPanelState();
    // Only an accepted dialog updates the remembered folder; the panel is read back in every case.
    if (result == QDialog::Accepted) rememberedFolder = directory().absolutePath();
    QFileDialog::done(result);
}

void TAddFilesDialog::showEvent(QShowEvent* event)
{
    QFileDialog::showEvent(event);
    if (!Center) return;
    const QScreen* screen = windowHandle() ? windowHandle()->screen() : this->screen();
    if (!screen) return;
    const QRect free = screen->availableGeometry();
    const QSize size = frameGeometry().size();
    // The dialog is centred across, with a third of the spare height above it. For free space of
    // 1920x1040 at 0,0 and an 800x600 frame, it moves to 560,146. A frame taller than the free
    // space is held at the top.
    move(free.x() + (free.width() - size.width()) / 2,
         free.y() + std::max(0, (free.height() - size.height()) / 3));
}

} // namespace operations
