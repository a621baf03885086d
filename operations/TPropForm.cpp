/*
 * Shows archive properties at the fixed FormWidth and refits the height when the comment changes.
 * Callers fill labels by object name through setText, set the icon, and pass the folder, which
 * ShortenPath trims so it fits beside the path label.
 */
#include "operations/TPropForm.h"

#include "ui_TPropForm.h"

#include <QFontMetrics>
#include <QIcon>

using namespace Qt::StringLiterals;

namespace operations {

TPropForm::TPropForm(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TPropForm>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedWidth(FormWidth);
    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::accept);
    fitHeight();
}

TPropForm::~TPropForm() = default;

QString TPropForm::ShortenPath(const QString& folder, const QFontMetrics& metrics, int Width)
{
    const QString whole = u' ' + folder;
    if (metrics.horizontalAdvance(whole) <= Width) return whole;
    // Splits on '/' only, dropping empty parts. The loop adds folders from the end until the next
    // one would overflow; for "/home/user/docs/report" it tries "report", then "docs/report", and
    // so on. If even the last part is too wide, " /.../" alone is returned.
    const QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
    QString tail;
    for (qsizetype i = parts.size() - 1; i >= 0; --i) {
        const QString longer = parts[i] + (tail.isEmpty() ? QString() : u'/' + tail);
        if (metrics.horizontalAdvance(u" /.../"_s + longer) > Width) break;
        tail = longer;
    }
    return u" /.../"_s + tail;
}

void TPropForm::setFolder(const QString& folder)
{
    // Activating the layout first makes Pathlabel's geometry current before the room is measured.
    layout()->activate();
    const int room = FormWidth - ui->Pathlabel->geometry().left() - 10;
    ui->Pathlabel->setText(ShortenPath(folder, ui->Pathlabel->fontMetrics(), room));
}

void TPropForm::setText(const char* labelName, const QString& text)
{
    // A name with no matching label is ignored.
    if (auto* label = findChild<QLabel*>(QString::fromLatin1(labelName))) label->setText(text);
}

void TPropForm::setIcon(const QIcon& icon)
{
    ui->Image1->setPixmap(icon.pixmap(ui->Image1->maximumSize()));
}

void TPropForm::setComment(const QString& comment)
{
    ui->CommentLable->setText(comment);
    ui->CommentBox->setVisible(!comment.isEmpty());
    fitHeight();
}

// The height the contents need at the fixed width: a hidden comment group takes none.
void TPropForm::fitHeight()
{
    layout()->invalidate();
    // heightForWidth is used when the layout supports it, so wrapped text gets its full height at
    // FormWidth.
    setFixedHeight(hasHeightForWidth() ? heightForWidth(FormWidth) : sizeHint().height());
}

} // namespace operations
