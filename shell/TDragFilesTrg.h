#pragma once
// Makes a widget take files dropped on it from other programs (a file manager, the desktop).
// Drags from inside this program are turned away, so the explorer never receives its own files.
// OnDrop runs once the drop is over, with Files and DropPoint filled, so that a window it opens
// never keeps the program the files came from waiting.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class QDropEvent;

namespace shell {

class TDragFilesTrg : public QObject
{
public:
    explicit TDragFilesTrg(QObject* parent = nullptr);
    ~TDragFilesTrg() override;

    QWidget* Target() const { return m_target; }
    // Withdraws the previous target and takes drops on this one (when Enabled).
    void setTarget(QWidget* target);
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    // Asked at every drag over the target: false turns the drag away (while the window is busy).
    std::function<bool()> Accepting;
    std::function<void()> OnDrop;

    // The files of the last drop, in the order the source gave them, and where they were dropped
    // (in the target's coordinates).
    QStringList Files;
    QPoint DropPoint;
    int FileCount() const { return int(Files.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool takes(const QDropEvent& event) const;
    void withdraw();

    QPointer<QWidget> m_target;
    bool m_enabled = true;
};

} // namespace shell
