#pragma once
// The Extract Files dialog: the destination folder (typed, picked from the history of the last
// destinations or chosen in the folder tree), which entries (a mask or the selected files),
// whether to recreate the stored folders and whether to overwrite without asking.
//
// The history lives in the registry store under historyKey: the key's unnamed value holds the
// count (at most 20), "Dir1" ... the folders, most recent first, and "LastDir" the destination
// of the last use. It is read when the dialog is made (folders that no longer exist are
// dropped) and written when a dialog closed with "&Extract" goes, in one store transaction.
//
// A valid destination is an absolute path naming an existing folder; "Create &Dir" is offered
// for an absolute path that does not exist yet.

#include "platform/Registry.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class QFileSystemModel;

namespace Ui {
class TExtractForm;
}

namespace operations {

// What the person chose, read once the dialog closed with "&Extract".
struct ExtractChoices
{
    QString Destination;
    bool SelectedOnly = false; // else the mask
    QString Mask;
    bool UsePaths = false;
    bool Overwrite = false;
};

class TExtractForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int MaxHistory = 20;

    TExtractForm(const platform::Registry& registry, const QString& historyKey,
                 QWidget* parent = nullptr);
    ~TExtractForm() override; // FormDestroy

    static bool ValidDestination(const QString& path);
    // The mask names entries: it holds '*' and '.', and its extension is more than the dot.
    static bool UsableMask(const QString& mask);

    ExtractChoices choices() const;
    // What "&Help" does (nothing until set).
    void setHelp(std::function<void()> help) { m_help = std::move(help); }

    // Only the mask can be used (nothing is selected): both radio buttons are disabled.
    void forceMask();
    // "Use archive paths" is offered only for an archive that has folders.
    void allowPaths(bool allow);

public Q_SLOTS:
    void pickedChange();
    void SelectDir1Change();
    void CreateBtnClick();
    void MaskEditChange();
    void MaskBtnClick();
    void SelBtnClick();

protected:
    void showEvent(QShowEvent* event) override; // FormActivate

private:
    void loadHistory();
    void saveHistory() const;
    void selectInTree(const QString& folder);
    void followChosenFolder();
    void updateButtons();

    std::unique_ptr<Ui::TExtractForm> ui;
    QFileSystemModel* m_folders;
    platform::Registry m_registry;
    QString m_historyKey;
    std::function<void()> m_help;
    QString m_followedFolder; // kept in view while the tree loads
    bool m_revealQueued = false;
    bool m_revealing = false;
};

} // namespace operations
