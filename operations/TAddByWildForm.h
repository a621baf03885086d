#pragma once
// "Add by Type": builds a list of masks below a base folder from the filter box, one mask per
// file type ("<folder>/*.TXT"), for a template to add. A type with no file in the folder yet is
// taken only after asking.

#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class TAddByWildForm;
}

namespace operations {

class TAddByWildForm : public QDialog
{
    Q_OBJECT

public:
    TAddByWildForm(const QString& baseFolder, QWidget* parent = nullptr);
    ~TAddByWildForm() override;

    // The masks in the list (after "&Ok").
    QStringList Result() const;

public Q_SLOTS:
    void AddBtnClick();
    void ClearBtnClick();
    void Memo1Change();

private:
    // True when a file directly in the base folder matches the pattern.
    bool hasMatch(const QString& pattern) const;
    void addLine(const QString& pattern);

    std::unique_ptr<Ui::TAddByWildForm> ui;
    QString m_baseFolder;
};

} // namespace operations
