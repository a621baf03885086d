#pragma once
// The folder picker's window: a prompt, the chosen folder as editable text, a tree of the file
// system's folders (hidden ones not shown), "&Ok", "&Cancel" and "Create Folder".
//
// The text follows the tree's selection; typing a folder that exists selects it in the tree and
// enables OK, typing one that does not exist offers Create Folder (which makes it with its
// missing parents). Insert adds a "New Folder" under the selected folder and starts editing its
// name; Delete removes the selected folder after asking. Boxes go through platform::Dialogs.

#include <QDialog>
#include <memory>

class QFileSystemModel;

namespace Ui {
class TPickDir;
}

class TPickDir : public QDialog
{
    Q_OBJECT

public:
    explicit TPickDir(QWidget* parent = nullptr);
    ~TPickDir() override;

    void setPrompt(const QString& text);
    // Selects the folder in the tree (its parents opened) and shows it as the chosen folder.
    void selectFolder(const QString& folder);
    // The text of the chosen folder as it stands.
    QString pickedText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void takeTreeSelection();
    void pickedChange();
    void CreateBtnClick();
    void addFolder();
    void deleteFolder();
    QString selectedTreeFolder() const;
    // Opens the folder's parents, selects it and scrolls it into view; again each time the
    // model has read a folder, until another is chosen.
    bool showInTree(const QString& folder);

    std::unique_ptr<Ui::TPickDir> ui;
    QFileSystemModel* m_model;
    QString m_shownFolder;
};
