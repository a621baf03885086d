#pragma once
// The installer's main window: the full-screen backdrop with the background picture and the
// caption, over which FormCreate runs the whole setup: start-up, the pages one after another
// through the dialog service, the install steps with the status window, the finish or exit page
// and the clean-up. FormCreate returns the program's exit code; the program never runs a
// message loop of its own (the pages run theirs).

#include "installer/InstallEngine.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TNimbiWizard;
}

class TNimbiWizard : public QWidget
{
    Q_OBJECT

public:
    explicit TNimbiWizard(const QString& setupFolder, QWidget* parent = nullptr);
    ~TNimbiWizard() override;

    // The run. 0 once it has cleaned up (installed, or left through the exit page); 1 when it
    // could not start (no temporary folder) or could not record the installation.
    int FormCreate();

    TInstallEngine& Engine() { return m_engine; }
    const QStringList& GroupList() const { return m_groupList; }

    // Called with the status window once all files are extracted, before it goes (screenshots).
    std::function<void(QWidget&)> OnStatusShown;

protected:
    void showEvent(QShowEvent* event) override; // FormActivate: maximized again

private:
    enum class Page { Splash, Welcome, License, Readme, Directory, Summary };

    int ShowPage(Page page);
    Page NextPage(Page page) const;
    Page BackPage(Page page) const;
    // False when the uninstall entry or the removal log cannot be written (shown; nothing is
    // extracted).
    bool InstallSteps();
    // The finish page (installed) or the exit page (not); true when the person resumes.
    bool FinishOrAbort();
    void Repaint();

    std::unique_ptr<Ui::TNimbiWizard> ui;
    TInstallEngine m_engine;
    QStringList m_groupList;
};
