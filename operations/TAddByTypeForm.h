#pragma once
// "Add by Association": the file types the desktop knows with both a program that opens them
// and a description, one line each ("description;extension", sorted by description), for
// choosing which types a template adds. Several lines can be chosen with Ctrl.

#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class TAddByTypeForm;
}

namespace operations {

class TAddByTypeForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int MinimumLineHeight = 36;

    // Builds the list (under the busy cursor: every known type is looked at).
    explicit TAddByTypeForm(QWidget* parent = nullptr);
    ~TAddByTypeForm() override;

    // Every "description;extension" line of the registered types that have both.
    static QStringList RegisteredTypes();

    // After "&Ok": the chosen lines and the extension of the line that had the focus.
    const QStringList& Result() const { return m_result; }
    const QString& CurrentExtension() const { return m_currentExtension; }

public Q_SLOTS:
    void ListBox1Click();
    void OkBtnClick();

private:
    static QString extensionOf(const QString& line);

    std::unique_ptr<Ui::TAddByTypeForm> ui;
    QStringList m_result;
    QString m_currentExtension;
};

} // namespace operations
