#pragma once
// The folder browser: a tree of the file system's folders from the root down, a title above it,
// the selected folder in a status line below, OK and Cancel.
//
// OK starts disabled; once a folder is selected it is enabled, or, when a selection check is
// set, enabled exactly when the check accepts the selected folder (the Configuration dialog
// accepts only the folder that holds the scanner program it is looking for). Hidden folders are
// not shown. The tree is filled as it is opened, by the file system model's own thread.

#include <QDialog>
#include <functional>

class QDialogButtonBox;
class QFileSystemModel;
class QLabel;
class QTreeView;

class TBrowseDirectoryDlg : public QDialog
{
    Q_OBJECT

public:
    using SelectionCheck = std::function<bool(const QString& folder)>;

    explicit TBrowseDirectoryDlg(QWidget* parent = nullptr);

    // The text above the tree ("Select folder virus scanner is in"); the caption is the window
    // title ("Browse for Folder").
    void setTitle(const QString& title);
    QString title() const;
    void setSelectionCheck(SelectionCheck check);

    // Selects a folder (its parents are opened); a path that is no folder selects nothing.
    void setSelectedFolder(const QString& folder);
    // The selected folder without a trailing separator ("/" for the root); empty when none.
    QString selectedFolder() const;
    bool okEnabled() const;

Q_SIGNALS:
    void selectionChanged(const QString& folder);

private:
    void SelChanged();

    QLabel* m_title;
    QFileSystemModel* m_model;
    QTreeView* m_tree;
    QLabel* m_status;
    QDialogButtonBox* m_buttons;
    SelectionCheck m_check;
};
