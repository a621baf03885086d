/*
 * Builds the about box in code: an icon in a column beside the product name, version and comment
 * labels, with a centred OK button below. The setters update the labels, and setProductName also
 * updates the window title.
 */
#include "widgets/TAboutBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>

using namespace Qt::StringLiterals;

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent), m_icon(new QLabel(this)), m_productName(new QLabel(this)),
      m_versionLabel(new QLabel(this)), m_comments(new QLabel(this))
{
    // Object names let the labels be found by name.
    setObjectName(u"AboutBox1"_s);
    m_productName->setObjectName(u"ProductName"_s);
    m_versionLabel->setObjectName(u"Version"_s);
    m_comments->setObjectName(u"Comments"_s);
    // Long comments wrap at a width of at least 260 pixels instead of widening the box.
    m_comments->setWordWrap(true);
    m_comments->setMinimumWidth(260);

    // The application icon is used first, then a themed package icon, then the style's desktop
    // icon.
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull()) icon = QIcon::fromTheme(u"package-x-generic"_s);
    if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_DesktopIcon);
    m_icon->setPixmap(icon.pixmap(48, 48));
    m_icon->setAlignment(Qt::AlignTop);

    QFont large = m_productName->font();
    // The name is enlarged 1.4 times, so 10 points become 14.
    large.setPointSizeF(large.pointSizeF() * 1.4);
    large.setBold(true);
    m_productName->setFont(large);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setCenterButtons(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->setHorizontalSpacing(16);
    // The icon spans the three text rows, and the buttons take row 3 across both columns.
    layout->addWidget(m_icon, 0, 0, 3, 1);
    layout->addWidget(m_productName, 0, 1);
    layout->addWidget(m_versionLabel, 1, 1);
    layout->addWidget(m_comments, 2, 1);
    layout->addWidget(buttons, 3, 0, 1, 2);
    // The dialog is fixed at its size hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TAboutBox::setProductName(const QString& name)
{
    m_productName->setText(name);
    setWindowTitle(u"About "_s + name);
}

QString TAboutBox::productName() const
{
    return m_productName->text();
}

void TAboutBox::setVersion(const QString& version)
{
    // The raw text is kept so version() returns it without the "Version" prefix.
    m_version = version;
    // No space is inserted, so " 1 . 2" is shown as "Version 1 . 2".
    m_versionLabel->setText(u"Version"_s + version);
}

void TAboutBox::setComments(const QString& comments)
{
    m_comments->setText(comments);
}
