/*
 * Declares the finish page. It holds the engine by reference for its Run handler, so the engine
 * must outlive the page.
 */
#pragma once

#include <QDialog>
#include <memory>

class TInstallEngine;

namespace Ui {
class TFinnishedForm;
} // namespace Ui

class TFinnishedForm : public QDialog
{
    Q_OBJECT
public:
    TFinnishedForm(TInstallEngine& engine, QWidget* parent = nullptr);
    ~TFinnishedForm() override;

    void Button2Click(); // Run

private:
    TInstallEngine& m_engine;
    std::unique_ptr<Ui::TFinnishedForm> ui;
};
