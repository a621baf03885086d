#pragma once
// The template editor: a template's name, archive, folder, file list and add options. A new
// template gets a name and a folder; an existing one keeps both. Files come in by a file
// dialog, by wildcard or file type below a folder, or dropped from the desktop.

#include "templates/TemplateStore.h"

#include <QDialog>
#include <memory>

class ExplorerServices;
class QButtonGroup;

namespace Ui {
class TEditTempForm;
}

namespace templates {

inline const QString EditTemplatesHelpTopic = QStringLiteral("hlp_EditTemplates");

class TEditTempForm : public QDialog
{
    Q_OBJECT

public:
    TEditTempForm(ExplorerServices& services, const TemplateStore& store,
                  QWidget* parent = nullptr);
    ~TEditTempForm() override;

    // Offers the existing folders (or "Favorites") and selects the first.
    void FillFolders();
    // Shows a stored template for editing; its name and folder cannot be changed.
    void LoadTemplate(const QString& name);
    // Writes what the editor holds; false with the reason in *error when the list could not be
    // written. An empty folder is saved as the default folder.
    bool Save(QString* error = nullptr) const;

    QString TemplateName() const;
    QString Folder() const;
    TemplateSettings Settings() const;
    QStringList FileList() const;
    void AppendFiles(const QStringList& files);

public Q_SLOTS:
    // "&Ok" is enabled when there is a name, at least one file, and an archive name or the
    // prompt for one.
    void UpdateOkButton();
    void ZipNameEditExit();
    void NewButton3Click(); // &Selection
    void NewButton1Click(); // &Wildcards
    void NewButton6Click(); // Association
    void NewButton4Click(); // &Remove File

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The folder picked in the folder browser; empty when cancelled.
    QString browseForSearchFolder();

    std::unique_ptr<Ui::TEditTempForm> ui;
    ExplorerServices& m_services;
    const TemplateStore m_store; // a copy: callers may hand a temporary
    QButtonGroup* m_method;
    QButtonGroup* m_compression;
};

// The manager's "&Add" and "&Edit": true when the template was saved.
bool NewTemplate(ExplorerServices& services, const TemplateStore& store);
bool EditTemplate(ExplorerServices& services, const TemplateStore& store, const QString& name);

} // namespace templates
