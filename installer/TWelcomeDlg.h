/*
 * Welcome page dialog; it owns its generated layout and is filled from the install engine.
 */
#pragma once

#include <QDialog>
#include <memory>

class TInstallEngine;

namespace Ui {
class TWelcomeDlg;
} // namespace Ui

class TWelcomeDlg : public QDialog
{
    Q_OBJECT
public:
    TWelcomeDlg(TInstallEngine& engine, QWidget* parent = nullptr);
    ~TWelcomeDlg() override;

private:
    std::unique_ptr<Ui::TWelcomeDlg> ui;
};
