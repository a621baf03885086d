/*
 * Declares the exit question. It keeps only its generated form and uses the engine just while
 * constructing.
 */
#pragma once

#include <QDialog>
#include <memory>

class TInstallEngine;

namespace Ui {
class TExitDlg;
} // namespace Ui

class TExitDlg : public QDialog
{
    Q_OBJECT
public:
    TExitDlg(TInstallEngine& engine, QWidget* parent = nullptr);
    ~TExitDlg() override;

private:
    std::unique_ptr<Ui::TExitDlg> ui;
};
