#pragma once
// The Add Files dialog: an open-file dialog for several files with a panel of add options below
// it (action, compression level, include paths, move files, recurse, and the two floppy boxes).
//
// It is Qt's own file dialog (never the desktop's, which could not hold the panel), so it looks
// and behaves the same everywhere and can be driven in tests. It remembers the folder it was
// last accepted in for as long as the program runs. The panel's state is set through the
// properties before Execute and read back into them when the dialog closes, however it closes.

#include <QFileDialog>
#include <QFlags>
#include <QStringList>
#include <functional>
#include <memory>

namespace Ui {
class CustomOpenDlg;
}

namespace operations {

enum TAddActionSet {
    taaRecurse = 0x01,
    taaMoveFiles = 0x02,
    taaIncludePaths = 0x04,
    taaSpanDisks = 0x08,
    taaClearDisks = 0x10,
};
Q_DECLARE_FLAGS(TAddAction, TAddActionSet)
Q_DECLARE_OPERATORS_FOR_FLAGS(TAddAction)

enum class TCompressAction { tcaAdd, tcaRefresh, tcaUpdate };
enum class TCompressLevel { tclBest, tclNormal, tclLeast, tclNone };

class TAddFilesDialog : public QFileDialog
{
    Q_OBJECT

public:
    // The file types offered, in the "Name|patterns|Name|patterns" form.
    static const QString ExplorerFilter;

    explicit TAddFilesDialog(QWidget* parent = nullptr);
    ~TAddFilesDialog() override;

    // "Name|*.a;*.b|..." as Qt's "Name (*.a *.b);;..."; "*.*" becomes "*" (every name).
    static QString QtFilter(const QString& filter);

    bool Center = true;
    void setTitle(const QString& title) { setWindowTitle(title); }
    void setFilter(const QString& filter);
    // The folder shown first when no folder has been remembered yet.
    void setInitialDir(const QString& folder);

    TAddAction AddAction() const { return m_addAction; }
    void setAddAction(TAddAction action);
    TCompressAction CompressAction() const { return m_compressAction; }
    void setCompressAction(TCompressAction action);
    TCompressLevel CompressLevel() const { return m_compressLevel; }
    void setCompressLevel(TCompressLevel level);
    bool UseMultiDisks() const { return m_useMultiDisks; }
    // Span Disks and Clear Disks can be changed only when this is on.
    void setUseMultiDisks(bool use);
    // What the Help button does (no button until set).
    void setShowHelp(std::function<void()> help);

    // Shows the dialog through run (the dialog service); true when it closed with "&Add".
    bool Execute(const std::function<int(QDialog&)>& run);
    // The chosen files with full paths, in the order the dialog gave them; FileName the first.
    const QStringList& Files() const { return m_files; }
    QString FileName() const { return m_files.value(0); }

    // Shows folder and puts these names of it into the file name box, as a person would.
    void selectFiles(const QString& folder, const QStringList& names);

    // Forgets the remembered folder (for a fresh start).
    static void forgetFolder();

    void done(int result) override; // reads the panel back

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showPanelState();
    void readPanelState();

    std::unique_ptr<Ui::CustomOpenDlg> ui;
    QWidget* m_panel;
    TAddAction m_addAction;
    TCompressAction m_compressAction = TCompressAction::tcaAdd;
    TCompressLevel m_compressLevel = TCompressLevel::tclBest;
    bool m_useMultiDisks = false;
    QStringList m_files;
    std::function<void()> m_help;
};

} // namespace operations
