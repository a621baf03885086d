#include "operations/TAddByWildForm.h"

#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "ui_TAddByWildForm.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace operations {

TAddByWildForm::TAddByWildForm(const QString& baseFolder, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TAddByWildForm>()),
      m_baseFolder(platform::RemoveTrailingSeparator(baseFolder))
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui->ComboBox1->addItems({u"*.*"_s, u"*.TXT;*.DOC;*.BAT;*.INI"_s, u"*.EXE;*.DLL"_s,
                             u"*.BMP.;*.GIF;*.JPG;*.PIC"_s, u"*.PAS.;*.DMF;*.DPR;*.INC"_s});
    ui->ComboBox1->setCurrentIndex(0);
    ui->AddBtn->setEnabled(QFileInfo(m_baseFolder).isDir());
    connect(ui->AddBtn, &QPushButton::clicked, this, &TAddByWildForm::AddBtnClick);
    connect(ui->ClearBtn, &QPushButton::clicked, this, &TAddByWildForm::ClearBtnClick);
    connect(ui->Memo1, &QPlainTextEdit::textChanged, this, &TAddByWildForm::Memo1Change);
    connect(ui->OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Called once by hand so Ok starts disabled for the empty memo.
    Memo1Change();
}

TAddByWildForm::~TAddByWildForm() = default;

QStringList TAddByWildForm::Result() const
{
    return ui->Memo1->toPlainText().split(u'\n', Qt::SkipEmptyParts);
}

bool TAddByWildForm::hasMatch(const QString& pattern) const
{
    // "*.*" names every file, with or without a dot, as it always has on the old desktop.
    const QString filter = pattern == u"*.*"_s ? u"*"_s : pattern;
    // Only files directly in the base folder count, hidden ones included; sub-folders are neither
    // matched nor searched.
    return !QDir(m_baseFolder).entryList({filter}, QDir::Files | QDir::Hidden).isEmpty();
}

void TAddByWildForm::addLine(const QString& pattern)
{
    ui->Memo1->appendPlainText(m_baseFolder + u'/' + pattern);
}

void TAddByWildForm::AddBtnClick()
{
    if (!QFileInfo(m_baseFolder).isDir()) return;
    const QString text = ui->ComboBox1->currentText();
    // A single mask is added without checking the folder for matching files.
    if (!text.contains(u';')) {
        addLine(text);
    } else {
        // The appended ';' ends the last piece too. "*.EXE;*.DLL" becomes "*.EXE;*.DLL;", giving
        // "*.EXE" and then "*.DLL", after which rest is empty and the loop ends.
        QString rest = text + u';';
        while (rest.size() >= 2) {
            const qsizetype cut = rest.indexOf(u';');
            const QString piece = rest.left(cut);
            rest.remove(0, cut + 1);
            // A piece with no match in the folder is added only when the user answers Yes.
            if (hasMatch(piece) ||
                platform::Dialogs::message(platform::BoxKind::Confirmation,
                                           u"No files of that type are in "_s + m_baseFolder +
                                               u".\nAdd the file type anyway?"_s,
                                           platform::BoxButtons::YesNo, QString(),
                                           this) == platform::BoxAnswer::Yes)
                addLine(piece);
        }
    }
    ui->ComboBox1->setEditText(QString());
}

void TAddByWildForm::ClearBtnClick()
{
    ui->Memo1->clear();
}

void TAddByWildForm::Memo1Change()
{
    ui->OkBtn->setEnabled(!Result().isEmpty());
}

} // namespace operations
