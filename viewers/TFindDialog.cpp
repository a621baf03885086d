/*
 * A modal Find dialog that stays on top of other windows. It is filled from a preset TextSearch,
 * and search() reads the edited choices back once the dialog has closed. Find Next accepts the
 * dialog and Cancel rejects it.
 */
#include "viewers/TFindDialog.h"

#include "ui_TFindDialog.h"

#include <QPushButton>

namespace viewers {

TFindDialog::TFindDialog(const TextSearch& preset, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFindDialog>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    ui->FindEdit->setText(preset.Text);
    // The preset text starts out selected, so typing replaces it.
    ui->FindEdit->selectAll();
    ui->WholeWordBox->setChecked(preset.WholeWord);
    ui->MatchCaseBox->setChecked(preset.MatchCase);
    (preset.Up ? ui->UpBtn : ui->DownBtn)->setChecked(true);
    // Find Next is enabled only while the text is non-empty. It is checked once now for the preset
    // and again on every edit.
    const auto enableFind = [this] {
        ui->FindNextBtn->setEnabled(!ui->FindEdit->text().isEmpty());
    };
    connect(ui->FindEdit, &QLineEdit::textChanged, this, enableFind);
    enableFind();
    connect(ui->FindNextBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TFindDialog::~TFindDialog() = default;

// Built from the widgets' current state, in TextSearch's field order: text, match case, whole
// word, then up.
TextSearch TFindDialog::search() const
{
    return {ui->FindEdit->text(), ui->MatchCaseBox->isChecked(), ui->WholeWordBox->isChecked(),
            ui->UpBtn->isChecked()};
}

} // namespace viewers
