#pragma once

#include <QDialog>
#include <memory>

class TInstallEngine;
struct TInstallProgress;

namespace Ui {
class TStatusForm;
} // namespace Ui

// Shown without being modal while files are extracted.
class TStatusForm : public QDialog
{
    Q_OBJECT
public:
    TStatusForm(TInstallEngine& engine, QWidget* parent = nullptr);
    ~TStatusForm() override;

    void ShowProgress(const TInstallProgress& progress);

private:
    std::unique_ptr<Ui::TStatusForm> ui;
};
