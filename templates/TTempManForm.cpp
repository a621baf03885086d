/*
 * Implements the template manager dialog. Refresh loads the store's leaf paths into the tree and
 * then calls PathTreeView1Change, which fills the list with either the templates directly inside
 * the selected folder or, when a template leaf is selected, that template's settings lines.
 * m_settingsMode records which of the two the list shows, so SelectedTemplate knows whether to
 * take the name from the list or from the tree. Add, Edit and Delete go through NewTemplate,
 * EditTemplate and the store, and rebuild the whole view after a change.
 */
#include "templates/TTempManForm.h"

#include "explorer/ExplorerServices.h"
#include "platform/SystemIcons.h"
#include "templates/TEditTempForm.h"
#include "ui_TTempManForm.h"

using namespace Qt::StringLiterals;
using platform::BoxAnswer;

namespace templates {

namespace {

QString yesNo(bool value)
{
    return value ? u"True"_s : u"False"_s;
}

// Template leaves show a settings file's icon, folders keep theirs.
void markLeaves(QTreeWidgetItem* node, const QIcon& leafIcon)
{
    // Recurses through the tree; any node without children is treated as a template and gets the
    // leaf icon.
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem* child = node->child(i);
        if (child->childCount() == 0)
            child->setIcon(0, leafIcon);
        else
            markLeaves(child, leafIcon);
    }
}

} // namespace

TTempManForm::TTempManForm(ExplorerServices& services, const TemplateStore& store, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TTempManForm>()), m_services(services),
      m_store(store)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(size());
    ui->PathTreeView1->setRootName(u"Templates"_s);
    connect(ui->PathTreeView1, &QTreeWidget::currentItemChanged, this,
            &TTempManForm::PathTreeView1Change);
    connect(ui->ListBox1, &QListWidget::itemSelectionChanged, this, &TTempManForm::ListBox1Click);
    connect(ui->ListBox1, &QListWidget::itemDoubleClicked, this, &TTempManForm::EditBtnClick);
    connect(ui->AddBtn, &QPushButton::clicked, this, &TTempManForm::AddBtnClick);
    connect(ui->EditBtn, &QPushButton::clicked, this, &TTempManForm::EditBtnClick);
    connect(ui->DeleteBtn, &QPushButton::clicked, this, &TTempManForm::DeleteBtnClick);
    connect(ui->NewButton4, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->NewButton1, &QPushButton::clicked, this,
            [this] { m_services.ShowHelpTopic(TemplatesHelpTopic); });
    Refresh();
}

TTempManForm::~TTempManForm() = default;

void TTempManForm::Refresh()
{
    ui->ListBox1->clear();
    TPathTreeView& tree = *ui->PathTreeView1;
    tree.setPaths(m_store.Paths());
    {
        // Signals are blocked while the tree is rebuilt so currentItemChanged does not run
        // PathTreeView1Change on a half-built tree.
        const QSignalBlocker quiet(&tree);
        tree.BuildTree();
        markLeaves(tree.root(), SystemIcons::fileIcon(u"any.ini"_s));
    }
    tree.setCurrentItem(tree.root());
    // Called explicitly so the list is filled even if setting the root emits no change.
    PathTreeView1Change();
}

QStringList TTempManForm::SettingsLines(const TemplateSettings& settings)
{
    QStringList lines;
    // The archive line is left out when no name is stored; the remaining lines are always shown,
    // with method and compression as their numbers, such as "Method - 1".
    if (!settings.ArchiveName.isEmpty()) lines << u"Archive Name - "_s + settings.ArchiveName;
    lines << u"Prompt - "_s + yesNo(settings.Prompt)
          << u"Method - "_s + QString::number(settings.Method)
          << u"Compression - "_s + QString::number(settings.Compression)
          << u"Use Paths - "_s + yesNo(settings.UsePaths) << u"Move - "_s + yesNo(settings.Move)
          << u"Recurse - "_s + yesNo(settings.Recurse);
    return lines;
}

void TTempManForm::PathTreeView1Change()
{
    const QTreeWidgetItem* node = ui->PathTreeView1->currentItem();
    if (node == nullptr) return;
    const QString path = TPathTreeView::NodePath(node);
    ui->PathLabel->setText(path);
    ui->ListBox1->clear();
    // Edit and Delete stay disabled until a line of the list is selected, in either mode.
    setEditable(false);
    m_settingsMode = false;
    // Stored paths separate with '\'. Example: for path "Favorites" and stored "Favorites\Docs",
    // cut is 10, the left part "Favorites\" matches without case, and "Docs" is listed.
    const QString folder = path + u'\\';
    for (const QString& stored : ui->PathTreeView1->Paths()) {
        const qsizetype cut = stored.lastIndexOf(u'\\') + 1;
        if (stored.left(cut).compare(folder, Qt::CaseInsensitive) == 0)
            ui->ListBox1->addItem(stored.mid(cut));
    }
    if (ui->ListBox1->count() > 0) ui->PathLabel->setText(u"Templates in "_s + path);
    // A leaf other than the root is a template: the folder listing is replaced by its settings,
    // and Edit and Delete then act on the leaf's name.
    if (node->childCount() == 0 && node != ui->PathTreeView1->root()) {
        m_settingsMode = true;
        ui->ListBox1->clear();
        // The leaf text is turned into the stored case before its settings are read.
        ui->ListBox1->addItems(SettingsLines(m_store.Read(m_store.StoredName(node->text(0)))));
        ui->PathLabel->setText(u"Settings for template "_s + node->text(0));
    }
}

void TTempManForm::setEditable(bool on)
{
    ui->EditBtn->setEnabled(on);
    ui->DeleteBtn->setEnabled(on);
}

void TTempManForm::ListBox1Click()
{
    setEditable(!ui->ListBox1->selectedItems().isEmpty());
}

QString TTempManForm::SelectedTemplate() const
{
    if (m_settingsMode) {
        const QTreeWidgetItem* node = ui->PathTreeView1->currentItem();
        // In settings mode the tree leaf names the template, whatever settings line is selected.
        return node != nullptr ? node->text(0) : QString();
    }
    const QList<QListWidgetItem*> selected = ui->ListBox1->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void TTempManForm::AddBtnClick()
{
    if (NewTemplate(m_services, m_store)) Refresh();
}

void TTempManForm::EditBtnClick()
{
    const QString name = SelectedTemplate();
    // The tree is rebuilt only when the editor saved.
    if (!name.isEmpty() && EditTemplate(m_services, m_store, name)) Refresh();
}

void TTempManForm::DeleteBtnClick()
{
    const QString name = SelectedTemplate();
    if (name.isEmpty()) return;
    const QString question = u"Are you sure you wish to delete the template \""_s + name +
                             u"\" from available templates."_s;
    // Only an explicit Yes deletes; any other answer leaves the template.
    if (m_services.ShowMessageDlg(question, platform::BoxKind::Confirmation,
                                  platform::BoxButtons::YesNo) != BoxAnswer::Yes)
        return;
    // The stored case is used so Delete finds the recorded folder value.
    m_store.Delete(m_store.StoredName(name));
    Refresh();
}

void ManageTemplates1Click(ExplorerServices& services, const TemplateStore& store)
{
    TTempManForm manager(services, store, services.mainWindow());
    services.ShowDialog(manager);
}

} // namespace templates
