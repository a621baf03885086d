/*
 * Declares the license page. It holds only its generated form and keeps no reference to the
 * engine.
 */
#pragma once

#include <QDialog>
#include <memory>

class TInstallEngine;

namespace Ui {
class TLicenseDlg;
} // namespace Ui

class TLicenseDlg : public QDialog
{
    Q_OBJECT
public:
    TLicenseDlg(TInstallEngine& engine, QWidget* parent = nullptr);
    ~TLicenseDlg() override;

private:
    std::unique_ptr<Ui::TLicenseDlg> ui;
};
