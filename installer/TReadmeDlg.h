/*
 * Declares the read-me page. It holds only its generated form and keeps no reference to the
 * engine.
 */
#pragma once

#include <QDialog>
#include <memory>

class TInstallEngine;

namespace Ui {
class TReadmeDlg;
} // namespace Ui

class TReadmeDlg : public QDialog
{
    Q_OBJECT
public:
    TReadmeDlg(TInstallEngine& engine, QWidget* parent = nullptr);
    ~TReadmeDlg() override;

private:
    std::unique_ptr<Ui::TReadmeDlg> ui;
};
