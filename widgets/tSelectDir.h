#pragma once
// The folder picker: shows TPickDir with a prompt, starting at a folder, and keeps the folder
// the person chose.
//
//   tSelectDir SelDir1;
//   SelDir1.Directory = "/home/me"; SelDir1.Caption = "Select destination to copy archive to.";
//   if (SelDir1.Execute()) use(SelDir1.SelectedDir());

#include <QString>
#include <functional>

class QDialog;
class QWidget;

class tSelectDir
{
public:
    // Runs the picker modally and returns what exec() returns (platform::Dialogs::exec unless
    // the owner shows its windows its own way).
    using DialogRunner = std::function<int(QDialog&)>;

    explicit tSelectDir(QWidget* parent = nullptr, DialogRunner runner = {});

    QString Directory; // the folder shown first
    QString Caption;   // the prompt above the tree

    // True when the person chose a folder with OK; SelectedDir is then that folder.
    bool Execute();
    QString SelectedDir() const { return m_selectedDir; }

private:
    QWidget* m_parent;
    DialogRunner m_runner;
    QString m_selectedDir;
};
