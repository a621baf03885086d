/*
 * The View dialog, which loads its program list, program text and viewing method from the settings
 * key when it is constructed and writes them back when it is destroyed, whichever button closed
 * it. Callers read ProgramText and Using after an accepted run. ProgramExists is shared with the
 * View command to check a typed program before it is launched.
 */
#include "viewers/TViewForm.h"

#include "platform/Dialogs.h"
#include "ui_TViewForm.h"

#include <QFileInfo>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>
#include <algorithm>

using namespace Qt::StringLiterals;
using platform::RegistryRoot;

namespace viewers {

namespace {

constexpr auto LocalMachine = RegistryRoot::LocalMachine;

} // namespace

TViewForm::TViewForm(const platform::Registry& registry, const QString& viewersKey, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TViewForm>()), m_registry(registry),
      m_key(viewersKey)
{
    ui->setupUi(this);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    // The layout fixes the dialog at its size hint, so the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(ui->OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->BrowseBtn, &QPushButton::clicked, this, &TViewForm::BrowseBtnClick);
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, &TViewForm::helpRequested);
    // Loading happens in the constructor, so callers see the saved values before they change
    // anything.
    FormCreate();
}

TViewForm::~TViewForm()
{
    // Saving happens on destruction, so a Cancel also stores the edited list and text.
    FormDestroy();
}

// A text containing '/' is taken as a path and must be an existing file. A bare name is looked up
// on the PATH. For example, "/opt/x" is checked as a file, while "less" is searched for.
bool TViewForm::ProgramExists(const QString& program)
{
    if (program.isEmpty()) return false;
    if (program.contains(u'/')) return QFileInfo(program).isFile();
    return !QStandardPaths::findExecutable(program).isEmpty();
}

void TViewForm::FormCreate()
{
    const platform::RegistryBatch batch(m_registry);
    // The unnamed value holds the last index, not a count. Its default "0" still reads Viewer0.
    const int last = m_registry.readDefault(LocalMachine, m_key, u"0"_s).trimmed().toInt();
    QStringList programs;
    for (int index = 0; index <= last; ++index) {
        const QString program =
            m_registry.readString(LocalMachine, m_key, u"Viewer"_s + QString::number(index));
        // Missing programs are dropped. Duplicates are matched case-sensitively, so "Vi" and "vi"
        // are both kept.
        if (ProgramExists(program) && !programs.contains(program)) programs << program;
    }
    std::sort(programs.begin(), programs.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    ui->Edit1->addItems(programs);
    ui->Edit1->setCurrentText(m_registry.readString(LocalMachine, m_key, u"Current"_s));
    const int chosen = m_registry.readInteger(LocalMachine, m_key, u"Type"_s, 1);
    const QList<QRadioButton*> choices{ui->AssocBtn, ui->InternalBtn, ui->ViewerBtn};
    // Out-of-range types are clamped: 5 selects the user-program button and -1 the associated one.
    // A missing value selects the internal viewer.
    choices.value(std::clamp(chosen, 0, 2))->setChecked(true);
}

void TViewForm::FormDestroy()
{
    // The program text goes on top. With three list items, four values are written, Viewer0 to
    // Viewer3, and the unnamed value becomes "3".
    QStringList programs = Programs();
    programs.prepend(ProgramText());
    const platform::RegistryBatch batch(m_registry);
    m_registry.writeDefault(LocalMachine, m_key, QString::number(programs.size() - 1));
    m_registry.writeString(LocalMachine, m_key, u"Current"_s, ProgramText());
    m_registry.writeInteger(LocalMachine, m_key, u"Type"_s, Using());
    // Program paths keep their letter case: file names differ by case here.
    for (qsizetype index = 0; index < programs.size(); ++index)
        m_registry.writeString(LocalMachine, m_key, u"Viewer"_s + QString::number(index),
                               programs[index]);
}

QString TViewForm::ProgramText() const
{
    return ui->Edit1->currentText();
}

void TViewForm::setProgramText(const QString& text)
{
    ui->Edit1->setCurrentText(text);
}

QStringList TViewForm::Programs() const
{
    QStringList programs;
    for (int row = 0; row < ui->Edit1->count(); ++row)
        programs << ui->Edit1->itemText(row);
    return programs;
}

// Any state other than the associated or user-program button being checked reports 1, the internal
// viewer.
int TViewForm::Using() const
{
    if (ui->AssocBtn->isChecked()) return 0;
    return ui->ViewerBtn->isChecked() ? 2 : 1;
}

void TViewForm::setAssociatedName(const QString& upperName)
{
    ui->AssocBtn->setText(u"&Assocciated program ("_s + upperName + u')');
}

void TViewForm::setHelpButtonVisible(bool visible)
{
    ui->HelpBtn->setVisible(visible);
}

// The picker starts from the current text. A cancelled pick leaves the text unchanged, and only
// the first chosen path is used.
void TViewForm::BrowseBtnClick()
{
    const QStringList chosen = platform::Dialogs::pick(
        {platform::PickerKind::OpenFile, windowTitle(), ProgramText(), u"Programs (*)"_s}, this);
    if (!chosen.isEmpty()) setProgramText(chosen.front());
}

} // namespace viewers
