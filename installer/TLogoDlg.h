/*
 * Declares the splash page. It holds only its generated form and keeps no reference to the engine.
 */
#pragma once

#include <QDialog>
#include <memory>

class TInstallEngine;

namespace Ui {
class TLogoDlg;
} // namespace Ui

class TLogoDlg : public QDialog
{
    Q_OBJECT
public:
    TLogoDlg(TInstallEngine& engine, QWidget* parent = nullptr);
    ~TLogoDlg() override;

private:
    std::unique_ptr<Ui::TLogoDlg> ui;
};
