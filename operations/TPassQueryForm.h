#pragma once
// The question for an entry that needs another password: "&Apply" tries the typed one for this
// entry, "&Skip" (also Escape) passes the entry over, "S&kip All" every later encrypted one too.
// exec() returns one of the Answer values.

#include <QDialog>
#include <memory>

namespace Ui {
class TPassQueryForm;
}

namespace operations {

class TPassQueryForm : public QDialog
{
    Q_OBJECT

public:
    enum Answer { Skip = QDialog::Rejected, Apply = QDialog::Accepted, SkipAll = 2 };

    explicit TPassQueryForm(QWidget* parent = nullptr);
    ~TPassQueryForm() override;

    void setPrompt(const QString& text);
    QString prompt() const;
    QString password() const;
    void setPassword(const QString& password);

private:
    std::unique_ptr<Ui::TPassQueryForm> ui;
};

} // namespace operations
