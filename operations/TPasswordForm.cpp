/*
 * Connects Button1 to accept and Button2 to reject. password() and setPassword() read and write
 * Edit1, so a caller can prefill it, run exec() and read it back after Accepted.
 */
#include "operations/TPasswordForm.h"

#include "ui_TPasswordForm.h"

namespace operations {

TPasswordForm::TPasswordForm(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TPasswordForm>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
}

TPasswordForm::~TPasswordForm() = default;

QString TPasswordForm::password() const
{
    return ui->Edit1->text();
}

void TPasswordForm::setPassword(const QString& password)
{
    ui->Edit1->setText(password);
}

} // namespace operations
