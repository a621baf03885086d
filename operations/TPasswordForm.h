#pragma once
// The archive password dialog (Options > Password): one password field, "&Ok" and "&Cancel".

#include <QDialog>
#include <memory>

namespace Ui {
class TPasswordForm;
}

namespace operations {

class TPasswordForm : public QDialog
{
    Q_OBJECT

public:
    explicit TPasswordForm(QWidget* parent = nullptr);
    ~TPasswordForm() override;

    QString password() const;
    void setPassword(const QString& password);

private:
    std::unique_ptr<Ui::TPasswordForm> ui;
};

} // namespace operations
