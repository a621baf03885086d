/*
 * Maps the password question's three buttons to exec() results: Button1 accepts (Apply), Button2
 * rejects (Skip) and Button3 ends with SkipAll. The prompt and password accessors read and write
 * the form's widgets directly.
 */
#include "operations/TPassQueryForm.h"

#include "ui_TPassQueryForm.h"

namespace operations {

TPassQueryForm::TPassQueryForm(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TPassQueryForm>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
    // done(2) closes with a code that neither accept nor reject can give.
    connect(ui->Button3, &QPushButton::clicked, this, [this] { done(SkipAll); });
}

TPassQueryForm::~TPassQueryForm() = default;

void TPassQueryForm::setPrompt(const QString& text)
{
    ui->prompt->setText(text);
}

QString TPassQueryForm::prompt() const
{
    return ui->prompt->text();
}

QString TPassQueryForm::password() const
{
    return ui->Edit1->text();
}

void TPassQueryForm::setPassword(const QString& password)
{
    ui->Edit1->setText(password);
}

} // namespace operations
