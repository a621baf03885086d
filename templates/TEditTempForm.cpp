/*
 * Implements the template editor dialog and the two entry points that run it. The constructor puts
 * the method and compression radio buttons into button groups whose ids are the enum values, so
 * LoadTemplate and Settings convert between stored integers and checked buttons by id alone. Files
 * reach the list from a file picker, from a wildcard or file-type picker below a browsed folder,
 * or by a drop onto the list, and each route ends in AppendFiles, which re-evaluates the OK
 * button. NewTemplate and EditTemplate fill the folder box before loading, so LoadTemplate can
 * select the template's folder, and they save only after the dialog is accepted.
 */
#include "templates/TEditTempForm.h"

#include "explorer/ExplorerServices.h"
#include "operations/TAddByTypeForm.h"
#include "operations/TAddByWildForm.h"
#include "platform/Dialogs.h"
#include "ui_TEditTempForm.h"
#include "widgets/TBrowseDirectoryDlg.h"

#include <QButtonGroup>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace templates {

namespace {

// Keeps only the local paths among the dragged URLs; a null payload or one without URLs gives an
// empty list, which the event filter takes as a refusal.
QStringList localFiles(const QMimeData* data)
{
    QStringList files;
    if (data == nullptr || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    return files;
}

// "<folder>/*.ext" for a "description;.ext" line of the by-association picker.
QString maskForType(const QString& folder, const QString& typeLine)
{
    const QString extension = typeLine.mid(typeLine.indexOf(u';') + 1);
    return (folder.endsWith(u'/') ? folder : folder + u'/') + u'*' + extension;
}

} // namespace

TEditTempForm::TEditTempForm(ExplorerServices& services, const TemplateStore& store,
                             QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TEditTempForm>()), m_services(services),
      m_store(store), m_method(new QButtonGroup(this)), m_compression(new QButtonGroup(this))
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The dialog is fixed at its laid-out size, grown where needed to at least its size hint.
    setFixedSize(sizeHint().expandedTo(size()));
    // The ids are the stored enum values, so checkedId() yields Method and Compression directly,
    // or -1 when no button in the group is checked.
    m_method->addButton(ui->MethodAdd, tmAdd);
    m_method->addButton(ui->MethodUpdate, tmUpdate);
    m_method->addButton(ui->MethodFreshen, tmFreshen);
    m_compression->addButton(ui->CompressionBest, tcBest);
    m_compression->addButton(ui->CompressionNormal, tcNormal);
    m_compression->addButton(ui->CompressionLeast, tcLeast);
    m_compression->addButton(ui->CompressionNone, tcNone);
    // Drag and drop events of an item view arrive at its viewport, so the filter is installed
    // there and not on the list widget.
    ui->ListBox1->viewport()->installEventFilter(this);

    connect(ui->TemplateNameEdit, &QLineEdit::textChanged, this, &TEditTempForm::UpdateOkButton);
    connect(ui->ZipNameEdit, &QLineEdit::textChanged, this, &TEditTempForm::UpdateOkButton);
    // editingFinished fires on Return or on focus loss; that is when a missing ".zip" suffix is
    // added.
    connect(ui->ZipNameEdit, &QLineEdit::editingFinished, this, &TEditTempForm::ZipNameEditExit);
    connect(ui->SetZipNameCheckbox, &QCheckBox::clicked, this, &TEditTempForm::UpdateOkButton);
    connect(ui->NewButton3, &QPushButton::clicked, this, &TEditTempForm::NewButton3Click);
    connect(ui->NewButton1, &QPushButton::clicked, this, &TEditTempForm::NewButton1Click);
    connect(ui->NewButton6, &QPushButton::clicked, this, &TEditTempForm::NewButton6Click);
    connect(ui->NewButton4, &QPushButton::clicked, this, &TEditTempForm::NewButton4Click);
    connect(ui->Okbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->NewButton2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->NewButton5, &QPushButton::clicked, this,
            [this] { m_services.ShowHelpTopic(EditTemplatesHelpTopic); });
    // Evaluated once here so that OK starts disabled for an empty editor.
    UpdateOkButton();
}

TEditTempForm::~TEditTempForm() = default;

void TEditTempForm::FillFolders()
{
    ui->ComboBox1->clear();
    ui->ComboBox1->addItems(m_store.FolderChoices());
    // FolderChoices is never empty (it falls back to the default folder), so index 0 always
    // exists.
    ui->ComboBox1->setCurrentIndex(0);
}

void TEditTempForm::LoadTemplate(const QString& name)
{
    ui->TemplateNameEdit->setText(name);
    // The name is the key the settings and list file are stored under, so an existing template's
    // name cannot be edited.
    ui->TemplateNameEdit->setEnabled(false);
    const QString folder = m_store.FolderOf(name);
    const TemplateSettings settings = m_store.Read(name);
    // An empty stored archive name shows the template's own name, the same fallback used when the
    // template is applied.
    ui->ZipNameEdit->setText(settings.ArchiveName.isEmpty() ? name : settings.ArchiveName);
    ui->SetZipNameCheckbox->setChecked(settings.Prompt);
    // A stored value with no matching button, such as a method of 7, finds no button and leaves
    // the current check as it is.
    if (QAbstractButton* method = m_method->button(settings.Method)) method->setChecked(true);
    if (QAbstractButton* level = m_compression->button(settings.Compression))
        level->setChecked(true);
    ui->PathBox->setChecked(settings.UsePaths);
    ui->MoveBox->setChecked(settings.Move);
    ui->RecurseBox->setChecked(settings.Recurse);
    QStringList lines;
    // A list that cannot be read shows as empty, which keeps OK disabled until a file is added.
    m_store.ReadList(name, lines);
    ui->ListBox1->clear();
    ui->ListBox1->addItems(lines);
    // MatchFixedString compares without case, as the registry does; when the folder is not found
    // the first choice stays selected.
    const int shown = ui->ComboBox1->findText(folder, Qt::MatchFixedString);
    if (shown >= 0) ui->ComboBox1->setCurrentIndex(shown);
    ui->ComboBox1->setEnabled(false);
    UpdateOkButton();
}

QString TEditTempForm::TemplateName() const
{
    return ui->TemplateNameEdit->text();
}

QString TEditTempForm::Folder() const
{
    const QString folder = ui->ComboBox1->currentText();
    return folder.isEmpty() ? TemplateStore::DefaultFolder() : folder;
}

TemplateSettings TEditTempForm::Settings() const
{
    TemplateSettings settings;
    settings.ArchiveName = ui->ZipNameEdit->text();
    settings.Prompt = ui->SetZipNameCheckbox->isChecked();
    settings.Method = m_method->checkedId();
    settings.Compression = m_compression->checkedId();
    settings.UsePaths = ui->PathBox->isChecked();
    settings.Move = ui->MoveBox->isChecked();
    settings.Recurse = ui->RecurseBox->isChecked();
    return settings;
}

QStringList TEditTempForm::FileList() const
{
    QStringList lines;
    for (int row = 0; row < ui->ListBox1->count(); ++row)
        lines << ui->ListBox1->item(row)->text();
    return lines;
}

bool TEditTempForm::Save(QString* error) const
{
    // Settings are written first and then the list; the return value and error come from the list
    // write.
    m_store.Write(TemplateName(), Folder(), Settings());
    return m_store.WriteList(TemplateName(), FileList(), error);
}

void TEditTempForm::AppendFiles(const QStringList& files)
{
    ui->ListBox1->addItems(files);
    UpdateOkButton();
}

void TEditTempForm::UpdateOkButton()
{
    // With the prompt on, the archive is asked for when the template is applied, so an empty
    // archive name is allowed.
    const bool archiveNamed =
        ui->SetZipNameCheckbox->isChecked() || !ui->ZipNameEdit->text().isEmpty();
    ui->Okbtn->setEnabled(TemplateStore::ValidName(TemplateName()) && ui->ListBox1->count() > 0 &&
                          archiveNamed);
}

void TEditTempForm::ZipNameEditExit()
{
    const QString name = ui->ZipNameEdit->text();
    // Any dot counts as an extension: "docs" becomes "docs.zip", while "docs.tar" and "my.docs"
    // stay as typed.
    if (!name.isEmpty() && !name.contains(u'.')) ui->ZipNameEdit->setText(name + u".zip"_s);
    UpdateOkButton();
}

void TEditTempForm::NewButton3Click()
{
    platform::PickerRequest request;
    request.kind = platform::PickerKind::OpenFiles;
    request.title = u"Add Files to Template"_s;
    request.filter = u"All files (*)"_s;
    AppendFiles(m_services.ShowPicker(request));
}

QString TEditTempForm::browseForSearchFolder()
{
    TBrowseDirectoryDlg browser(this);
    browser.setTitle(u"Select wildcard search folder"_s);
    if (m_services.ShowDialog(browser) != QDialog::Accepted) return QString();
    return browser.selectedFolder();
}

void TEditTempForm::NewButton1Click()
{
    const QString folder = browseForSearchFolder();
    if (!folder.isEmpty()) {
        // The wildcard picker searches below the browsed folder; its result is appended as it
        // comes.
        operations::TAddByWildForm picker(folder, this);
        if (m_services.ShowDialog(picker) == QDialog::Accepted) AppendFiles(picker.Result());
    }
    UpdateOkButton();
}

void TEditTempForm::NewButton6Click()
{
    const QString folder = browseForSearchFolder();
    if (!folder.isEmpty()) {
        operations::TAddByTypeForm picker(this);
        if (m_services.ShowDialog(picker) == QDialog::Accepted) {
            QStringList masks;
            for (const QString& line : picker.Result())
                masks << maskForType(folder, line);
            AppendFiles(masks);
        }
    }
    UpdateOkButton();
}

void TEditTempForm::NewButton4Click()
{
    // Deleting a QListWidgetItem takes it out of its list, so this removes every selected line.
    qDeleteAll(ui->ListBox1->selectedItems());
    UpdateOkButton();
}

bool TEditTempForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only the list's viewport is handled here; events for any other watched object take the base
    // handling.
    if (watched != ui->ListBox1->viewport()) return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        // DragMove is accepted as well as DragEnter, since a drag is asked again as it moves; a
        // drag without local files is left unaccepted and so refused.
        if (localFiles(drag->mimeData()).isEmpty()) return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files = localFiles(drop->mimeData());
        if (files.isEmpty()) return false;
        // Dropped files go to the end of the list in the drag's order.
        AppendFiles(files);
        drop->acceptProposedAction();
        return true;
    }
    default:
        return QDialog::eventFilter(watched, event);
    }
}

namespace {

bool showAndSave(ExplorerServices& services, TEditTempForm& editor)
{
    // A cancelled editor writes nothing and reports false.
    if (services.ShowDialog(editor) != QDialog::Accepted) return false;
    QString error;
    if (editor.Save(&error)) return true;
    services.ShowMessageDlg(u"Could not save the template's file list.\n"_s + error,
                            platform::BoxKind::Error);
    return false;
}

} // namespace

bool NewTemplate(ExplorerServices& services, const TemplateStore& store)
{
    TEditTempForm editor(services, store, services.mainWindow());
    editor.FillFolders();
    return showAndSave(services, editor);
}

bool EditTemplate(ExplorerServices& services, const TemplateStore& store, const QString& name)
{
    TEditTempForm editor(services, store, services.mainWindow());
    editor.FillFolders();
    // StoredName gives the registry's own case, so the editor reads and later saves under the
    // exact stored name even when the caller's case differs.
    editor.LoadTemplate(store.StoredName(name));
    return showAndSave(services, editor);
}

} // namespace templates
