/*
 * Builds the Add by Association list from the registered types, gathered as
 * "description;extension" lines. Each line is shown by its description with the extension's icon,
 * and the whole line is kept in the item's data. Clicking or moving the current item shows that
 * line's extension in Label2. Ok or a double-click collects the selected lines and the current
 * extension, then accepts.
 */
#include "operations/TAddByTypeForm.h"

#include "platform/FileTypes.h"
#include "ui_TAddByTypeForm.h"
#include "viewers/TATShell.h"

#include <QApplication>
#include <QSet>
#include <QStyledItemDelegate>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace operations {

namespace {

constexpr int LineRole = Qt::UserRole;

// Lines are at least as high as a large icon needs.
class LineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Keeps 32-pixel icons from being clipped on lines the style would make lower than
        // MinimumLineHeight.
        return {size.width(), std::max(size.height(), TAddByTypeForm::MinimumLineHeight)};
    }
};

} // namespace

TAddByTypeForm::TAddByTypeForm(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TAddByTypeForm>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui->ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui->ListBox1->setIconSize(QSize(32, 32));
    ui->ListBox1->setItemDelegate(new LineDelegate(ui->ListBox1));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    platform::FileTypes& types = platform::FileTypes::instance();
    for (const QString& line : RegisteredTypes()) {
        const QString extension = extensionOf(line);
        auto* item =
            new QListWidgetItem(types.iconFor(platform::FileTypes::nameWithExtension(extension)),
                                line.left(line.lastIndexOf(u';')), ui->ListBox1);
        item->setData(LineRole, line);
    }
    QApplication::restoreOverrideCursor();
    connect(ui->ListBox1, &QListWidget::itemClicked, this, &TAddByTypeForm::ListBox1Click);
    connect(ui->ListBox1, &QListWidget::currentItemChanged, this, &TAddByTypeForm::ListBox1Click);
    connect(ui->ListBox1, &QListWidget::itemDoubleClicked, this, &TAddByTypeForm::OkBtnClick);
    connect(ui->OkBtn, &QPushButton::clicked, this, &TAddByTypeForm::OkBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TAddByTypeForm::~TAddByTypeForm() = default;

QStringList TAddByTypeForm::RegisteredTypes()
{
    viewers::TATShell ATShell1;
    QStringList extensions = ATShell1.ListRegisteredExtensions();
    extensions += platform::FileTypes::instance().extensionsWithDefaultApplication();
    QSet<QString> seen;
    QStringList lines;
    // Duplicates are judged by ATShell1's Extension() after setExtension, so an extension reported
    // by both sources gives one line. A type lacking a name or a program is dropped, but its
    // extension still counts as seen.
    for (const QString& extension : std::as_const(extensions)) {
        ATShell1.setExtension(extension);
        if (seen.contains(ATShell1.Extension())) continue;
        seen.insert(ATShell1.Extension());
        if (ATShell1.TypeName.isEmpty() || ATShell1.PathToApp.isEmpty()) continue;
        lines << ATShell1.TypeName + u';' + ATShell1.Extension();
    }
    // Sorting whole lines case-insensitively orders them mainly by description.
    std::sort(lines.begin(), lines.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    lines.removeDuplicates();
    return lines;
}

QString TAddByTypeForm::extensionOf(const QString& line)
{
    // The last ';' is used, so for "Plain; text;txt" this gives "txt". A line with no ';' comes
    // back whole.
    return line.mid(line.lastIndexOf(u';') + 1);
}

void TAddByTypeForm::ListBox1Click()
{
    const QListWidgetItem* item = ui->ListBox1->currentItem();
    ui->Label2->setText(item ? extensionOf(item->data(LineRole).toString()) : QString());
}

void TAddByTypeForm::OkBtnClick()
{
    const QList<QListWidgetItem*> selected = ui->ListBox1->selectedItems();
    if (selected.isEmpty()) return;
    m_result.clear();
    // Walking the rows keeps the result in list order, whereas selectedItems follows the order of
    // selection.
    for (int row = 0; row < ui->ListBox1->count(); ++row) {
        const QListWidgetItem* item = ui->ListBox1->item(row);
        if (item->isSelected()) m_result << item->data(LineRole).toString();
    }
    const QListWidgetItem* focused = ui->ListBox1->currentItem();
    // Without a current item, the first selected one gives the extension.
    m_currentExtension =
        extensionOf((focused ? focused : selected.first())->data(LineRole).toString());
    accept();
}

} // namespace operations
