/*
 * Seeds the Configuration dialog from a ConfigurationChoices and reads it back through choices().
 * Picking a ScannerPresets line opens a folder browser; the built program path is kept only when
 * it names an existing file, otherwise fallBackToNone resets the text, the parameters and the
 * minimised flag. An event filter repeats that check when focus leaves the box, and m_scanner
 * changes only inside accept.
 */
#include "explorer/TOptionForm.h"

#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "ui_TOptionForm.h"
#include "widgets/TBrowseDirectoryDlg.h"

#include <QFileInfo>
#include <QFocusEvent>
#include <QLineEdit>
#include <QScreen>
#include <QStandardPaths>

using namespace Qt::StringLiterals;
using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxKind;

const QString TOptionForm::NoScanner = u"(NONE)"_s;

const QList<TOptionForm::ScannerPreset>& TOptionForm::ScannerPresets()
{
    // The DOS scanners keep their old names; ClamAV's clamscan is the one found on this system.
    static const QList<ScannerPreset> presets{
        {NoScanner, QString(), QString()},
        {u"SCAN.EXE"_s, u"SCAN.EXE"_s, u"/nomem *.* /all /sub /report %f"_s},
        {u"MSAV.EXE"_s, u"MSAV.EXE"_s, u"*.* /P"_s},
        {u"F-PROT.EXE"_s, u"F-PROT.EXE"_s, u"/NOBOOT /NOMEM /LIST *.* /REPORT=%f"_s},
        {u"NAV.EXE"_s, u"NAV.EXE"_s, u"*.* /m- /s"_s},
        {u"TBSCAN.EXE"_s, u"TBSCAN.EXE"_s, u"*.* %d ln=%f lo nb nm"_s},
        {u"CPAV.EXE"_s, u"CPAV.EXE"_s, u"*.* /P"_s},
        {u"CLAMSCAN"_s, u"clamscan"_s, u"-r --log=%f %d"_s},
    };
    return presets;
}

TOptionForm::TOptionForm(const ConfigurationChoices& choices, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TOptionForm>()), m_scanner(choices.Scanner)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    for (const ScannerPreset& preset : ScannerPresets())
        ui->ScanBox->addItem(preset.caption);

    ui->Floppybox->setChecked(choices.OnlyFloppies);
    ui->TempBox->setEnabled(!choices.OnlyFloppies);
    ui->TempBox->setChecked(choices.UseTempFile && !choices.OnlyFloppies);
    ui->AssocBox->setChecked(choices.Associated);
    // An empty stored program shows as NoScanner, so updateScannerControls below disables the
    // parameter and minimised controls.
    setProgramText(choices.Scanner.Program.isEmpty() ? NoScanner : choices.Scanner.Program);
    ui->ScanEdit->setText(choices.Scanner.Parameters);
    ui->ScanMin->setChecked(choices.Scanner.Minimized);
    updateScannerControls();

    connect(ui->Floppybox, &QCheckBox::toggled, this, &TOptionForm::FloppyboxClick);
    // activated fires only on a user pick, so setProgramText calls never start the folder browser.
    connect(ui->ScanBox, &QComboBox::activated, this, &TOptionForm::ScanBoxClick);
    ui->ScanBox->installEventFilter(this);
    connect(ui->Button1, &QPushButton::clicked, this, &TOptionForm::accept);
    connect(ui->Button2, &QPushButton::clicked, this, &TOptionForm::reject);
    connect(ui->Button3, &QPushButton::clicked, this, &TOptionForm::helpRequested);
}

TOptionForm::~TOptionForm() = default;

ConfigurationChoices TOptionForm::choices() const
{
    ConfigurationChoices choices;
    choices.UseTempFile = ui->TempBox->isChecked();
    choices.OnlyFloppies = ui->Floppybox->isChecked();
    choices.Associated = ui->AssocBox->isChecked();
    choices.Scanner = m_scanner;
    return choices;
}

void TOptionForm::FloppyboxClick(bool checked)
{
    if (checked) ui->TempBox->setChecked(false);
    ui->TempBox->setEnabled(!checked);
}

void TOptionForm::ScanBoxClick(int line)
{
    if (line < 0 || line >= ScannerPresets().size()) return;
    const ScannerPreset& preset = ScannerPresets()[line];
    if (line == 0) {
        fallBackToNone();
        updateScannerControls();
        return;
    }
    // The preset's parameters go in first; a cancelled or failed pick clears them again through
    // fallBackToNone.
    ui->ScanEdit->setText(preset.parameters);

    TBrowseDirectoryDlg browser(this);
    browser.setTitle(u"Select folder virus scanner is in"_s);
    const QString name = preset.programName;
    // The check handed to the browser tests whether a folder holds the preset's program, e.g.
    // folder "/usr/bin/" tests "/usr/bin/clamscan".
    browser.setSelectionCheck([name](const QString& folder) {
        return namesExistingFile(platform::RemoveTrailingSeparator(folder) + u'/' + name);
    });
    // Where the program is on the search path, the browser starts at its folder.
    const QString installed = QStandardPaths::findExecutable(name);
    if (!installed.isEmpty()) browser.setSelectedFolder(QFileInfo(installed).absolutePath());

    if (platform::Dialogs::exec(browser) == QDialog::Accepted) {
        const QString folder = platform::RemoveTrailingSeparator(browser.selectedFolder());
        // The endsWith test avoids a doubled separator should the trimmed folder still end in '/'.
        setProgramText(folder.endsWith(u'/') ? folder + name : folder + u'/' + name);
    } else {
        fallBackToNone();
    }
    // Re-checks the built path, so an accepted folder that lacks the program still ends at no
    // scanner.
    if (!namesExistingFile(programText())) fallBackToNone();
    updateScannerControls();
}

// A path typed or loaded survives leaving the box as long as it names a file.
void TOptionForm::ScanBoxExit()
{
    const QString text = programText();
    // NoScanner also goes through fallBackToNone, so its parameters and minimised flag are cleared
    // too.
    if (text == NoScanner || !namesExistingFile(text)) fallBackToNone();
    updateScannerControls();
}

void TOptionForm::accept()
{
    QString program = programText();
    // Empty text and NoScanner both pass; any other text must name an existing file or the dialog
    // stays open.
    if (!program.isEmpty() && program != NoScanner && !namesExistingFile(program)) {
        platform::Dialogs::message(BoxKind::Information,
                                   u"Can not find the program \""_s + program +
                                       u"\". Make sure that the correct path is included."_s,
                                   BoxButtons::Ok, QString(), this);
        return;
    }
    if (program == NoScanner) program.clear();
    m_scanner = ScannerSettings{program, ui->ScanEdit->text(), ui->ScanMin->isChecked()};

    // With the temporary box unchecked the question depends on Floppybox: checked asks about
    // floppies only, unchecked about no temporary files at all.
    if (!ui->TempBox->isChecked()) {
        const QString risk = u"Using no temporary files while adding or removing files after a "
                             "archive has been created may cause the archive to become corrupt."
                             "\n\n"_s;
        const QString question =
            ui->Floppybox->isChecked()
                ? u"Are you sure you wish to use temporary files only on floppy disks?"_s
                : u"Are you sure you want to use NO temporary files?"_s;
        const BoxAnswer answer = platform::Dialogs::message(BoxKind::Warning, risk + question,
                                                            BoxButtons::YesNo, QString(), this);
        // Any answer but Yes keeps the dialog open with its choices.
        if (answer != BoxAnswer::Yes) return;
    }
    QDialog::accept();
}

bool TOptionForm::eventFilter(QObject* watched, QEvent* event)
{
    // Opening the list or another window takes the focus without leaving the box.
    if (watched == ui->ScanBox && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Other reasons, such as Tab or a mouse click elsewhere, validate the path; opening the
        // folder browser from ScanBoxClick does not.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) ScanBoxExit();
    }
    return QDialog::eventFilter(watched, event);
}

void TOptionForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centres only on the first show; later shows keep the position the dialog had.
    if (m_centred) return;
    m_centred = true;
    // Example: an available area of 1920×1040 at the origin has centre (959,519); a 400×300 dialog
    // has centre (199,149), so it moves to (760,370).
    if (QScreen* shown = screen()) move(shown->availableGeometry().center() - rect().center());
}

QString TOptionForm::programText() const
{
    return ui->ScanBox->currentText();
}

void TOptionForm::setProgramText(const QString& text)
{
    ui->ScanBox->setEditText(text);
}

void TOptionForm::fallBackToNone()
{
    setProgramText(NoScanner);
    ui->ScanEdit->clear();
    ui->ScanMin->setChecked(false);
}

void TOptionForm::updateScannerControls()
{
    // Any text other than NoScanner, typed or picked, counts as a scanner here.
    const bool scanner = programText() != NoScanner;
    ui->ScanEdit->setEnabled(scanner);
    ui->ScanMin->setEnabled(scanner);
}

bool TOptionForm::namesExistingFile(const QString& path)
{
    // Directories and missing paths both give false; the empty test skips the file lookup.
    return !path.isEmpty() && QFileInfo(path).isFile();
}
