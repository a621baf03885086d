/*
 * A top-level help window made of a text browser and a button box. showTopic loads a page only
 * when it differs from the one already shown, then jumps to the anchor or to the top, and brings
 * the window to the front.
 */
#include "explorer/HelpWindow.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

HelpWindow::HelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), m_browser(new QTextBrowser(this))
{
    setObjectName(u"HelpWindow"_s);
    setWindowTitle(tr("Win Tarn Help"));
    m_browser->setObjectName(u"HelpBrowser"_s);
    // Links that leave the guide are handed to the desktop instead of being opened in the browser.
    m_browser->setOpenExternalLinks(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* external =
        buttons->addButton(tr("Open in &Browser"), QDialogButtonBox::ActionRole);
    connect(external, &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(m_browser->source()); });
    // The Close button has the reject role, so its click arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_browser);
    layout->addWidget(buttons);
    resize(640, 520);
}

void HelpWindow::showTopic(const QUrl& url)
{
    const QUrl page = url.adjusted(QUrl::RemoveFragment);
    // Fragments are left out of the comparison, so moving to another topic of the same page
    // scrolls the page without reloading it.
    if (m_browser->source().adjusted(QUrl::RemoveFragment) != page) m_browser->setSource(page);
    if (url.hasFragment())
        m_browser->scrollToAnchor(url.fragment());
    else
        m_browser->verticalScrollBar()->setValue(0);
    // An existing window that is hidden or behind others is shown, raised and given focus.
    show();
    raise();
    activateWindow();
}
