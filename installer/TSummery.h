/*
 * Summary page dialog; it owns its generated layout and is filled from the install engine.
 */
#pragma once

#include <QDialog>
#include <memory>

class TInstallEngine;

namespace Ui {
class TSummery;
} // namespace Ui

class TSummery : public QDialog
{
    Q_OBJECT
public:
    TSummery(TInstallEngine& engine, QWidget* parent = nullptr);
    ~TSummery() override;

private:
    std::unique_ptr<Ui::TSummery> ui;
};
