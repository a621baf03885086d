#pragma once
// The user's guide in a window of the program's own: an HTML browser over docs/help that opens
// at a topic's anchor, so help works on machines without a web browser. "Open in Browser" hands
// the page to the desktop's browser where there is one.

#include <QUrl>
#include <QWidget>

class QTextBrowser;

class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the page of `url` scrolled to its fragment (a topic anchor), and raises the window.
    void showTopic(const QUrl& url);
    QTextBrowser* browser() const { return m_browser; }

private:
    QTextBrowser* m_browser;
};
