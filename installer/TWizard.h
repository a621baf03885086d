#pragma once

#include <QDialog>
#include <memory>

class TInstallEngine;

namespace Ui {
class TWizard;
} // namespace Ui

// The destination and program group page.
class TWizard : public QDialog
{
    Q_OBJECT
public:
    TWizard(TInstallEngine& engine, const QStringList& groups, QWidget* parent = nullptr);
    ~TWizard() override;

    void InstallEditChange(const QString& text);
    void GroupEditChange(const QString& text);
    void Button1Click();

protected:
    void done(int result) override; // FormCloseQuery: keeps what the page holds

private:
    void ShowUpdate();

    TInstallEngine& m_engine;
    std::unique_ptr<Ui::TWizard> ui;
};
