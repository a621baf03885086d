#pragma once
// The Template Manager: the stored templates as a tree of folders, the templates of the
// selected folder or the settings of the selected template beside it, and Add, Edit, Delete.

#include "templates/TemplateStore.h"

#include <QDialog>
#include <memory>

class ExplorerServices;
class QTreeWidgetItem;

namespace Ui {
class TTempManForm;
}

namespace templates {

inline const QString TemplatesHelpTopic = QStringLiteral("hlp_Templates");

class TTempManForm : public QDialog
{
    Q_OBJECT

public:
    TTempManForm(ExplorerServices& services, const TemplateStore& store, QWidget* parent = nullptr);
    ~TTempManForm() override;

    // Reads the templates again and selects the tree's root.
    void Refresh();
    // The settings lines the list shows for a template.
    static QStringList SettingsLines(const TemplateSettings& settings);
    // The template Edit and Delete act on: the selected line's (list mode) or the selected
    // leaf's (settings mode); empty when none.
    QString SelectedTemplate() const;

public Q_SLOTS:
    void PathTreeView1Change();
    void ListBox1Click();
    void AddBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();

private:
    void setEditable(bool on);

    std::unique_ptr<Ui::TTempManForm> ui;
    ExplorerServices& m_services;
    const TemplateStore m_store; // a copy: callers may hand a temporary
    bool m_settingsMode = false;
};

// Templates > Manage Templates.
void ManageTemplates1Click(ExplorerServices& services, const TemplateStore& store);

} // namespace templates
