#pragma once
// The drop window ("Drag Drop Add"): files that arrive from outside the explorer (dropped,
// pasted, named on the command line) are listed here with the archive they go into and the
// options of the add. The caller presets it, shows it modally and reads the choices back.
//
// Lines removed with "Remove" are not added. "Add" is possible only while an archive is named.
// "Floppy Disks" is open only for an archive on a removable drive; "Tree Structure" only with
// "Include paths".

#include "platform/Drives.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class ExplorerServices;
class QComboBox;

namespace Ui {
class TDropForm;
}

namespace shell {

inline const QString DropHelpTopic = QStringLiteral("hlp_Drop");

// What the window holds when it closes with "Add".
struct DropChoices
{
    QString Archive;
    QStringList Files;
    int ActionLine = -1;   // 0 add, 1 freshen, 2 update; -1 when a text was typed instead
    int CompressLine = -1; // 0 best ... 3 store; -1 when a text was typed instead
    bool IncludePaths = false;
    bool Hidden = false;
    bool Move = false;
    bool Recurse = false;
    bool DirEntries = false;
    bool VolumeLabel = false;
    bool Span = false;
    bool Clear = false;
};

class TDropForm : public QDialog
{
    Q_OBJECT

public:
    // The height of one line of the list.
    static constexpr int LineHeight = 16;

    TDropForm(ExplorerServices& services, const platform::Drives& drives,
              QWidget* parent = nullptr); // FormCreate
    ~TDropForm() override;

    void setFiles(const QStringList& files);
    QStringList files() const;
    // Names the archive (Zipbox); ZipboxChange follows.
    void setArchive(const QString& archive);
    void setCompressionLine(int line);
    void SetIncludePaths(bool Checked);
    DropChoices choices() const;

    // The text of a line: a folder's own name, or a file's name, three blanks and its size
    // (nothing after the blanks when the file cannot be read).
    QString lineText(const QString& path) const;

public Q_SLOTS:
    void ZipboxChange();
    void Button1Click(); // New Zip
    void Button2Click(); // Select Zip
    void Button6Click(); // Remove
    void IncludeboxClick(bool checked);

protected:
    void showEvent(QShowEvent* event) override; // FormActivate

private:
    static int lineOf(const QComboBox& box);

    std::unique_ptr<Ui::TDropForm> ui;
    ExplorerServices& m_services;
    platform::Drives m_drives;
};

} // namespace shell
