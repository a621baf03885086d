#pragma once
// The View dialog: how to view an entry ("Using": its associated program, the internal text
// viewer, or a program the user names) and the remembered list of viewer programs.
//
// While it is made it fills itself from the settings key "...\Viewers": the programs of the
// "Viewer<n>" values (n from 0 up to the count in the key's unnamed value) that name existing
// programs, sorted without regard to case and without duplicates; "Current" as the program
// text; "Type" as the chosen method. When it goes (whichever button closed it) it writes them
// back with the program text at the top of the list.

#include "platform/Registry.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TViewForm;
}

namespace viewers {

class TViewForm : public QDialog
{
    Q_OBJECT

public:
    TViewForm(const platform::Registry& registry, const QString& viewersKey,
              QWidget* parent = nullptr);
    ~TViewForm() override;

    QString ProgramText() const;
    void setProgramText(const QString& text);
    QStringList Programs() const;
    // 0 associated program, 1 internal viewer, 2 user program.
    int Using() const;
    // The first choice's text names the found program ("NONE" when there is none).
    void setAssociatedName(const QString& upperName);
    void setHelpButtonVisible(bool visible);

    // A program text names a program that exists: a file, or a bare name found on the PATH.
    static bool ProgramExists(const QString& program);

public Q_SLOTS:
    void BrowseBtnClick();

Q_SIGNALS:
    void helpRequested();

private:
    void FormCreate();
    void FormDestroy();

    std::unique_ptr<Ui::TViewForm> ui;
    platform::Registry m_registry;
    QString m_key;
};

} // namespace viewers
