#pragma once
// Drag and drop of the explorer's main window. Selected file entries dragged out of the file
// list become real files where they are dropped: they are extracted into the run's private
// folder when the target asks for them, and the target moves them from there. Files dropped on
// the folder tree or the file list from other programs go to AddDroppedFiles.

#include "shell/TDragFilesSrc.h"
#include "shell/TDragFilesTrg.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <functional>

class ExplorerServices;
class QAbstractItemView;
class QMouseEvent;

namespace shell {

struct DragDropWidgets
{
    QWidget* Tree = nullptr;             // TreeView1
    QWidget* List = nullptr;             // ListView1
    QList<QAbstractItemView*> ListViews; // the views ListView1 shows its rows in
    std::function<void()> AddCommand;    // the Add command, for an empty archive dropped
};

class ExplorerDragDrop : public QObject
{
public:
    ExplorerDragDrop(ExplorerServices& services, const DragDropWidgets& widgets,
                     QObject* parent = nullptr);

    // The tree takes no drops in multi-disk mode; run at every idle moment.
    void IdleUpdate();

    // The pointer must move this far from the press, along either axis, before a drag starts.
    static constexpr int DragDistance = 20;

    static bool BeyondDragDistance(const QPoint& down, const QPoint& at);
    // Offers the selected file items (as files of the private folder) to the next drag; false
    // when no file item is selected.
    bool PrepareDrag();

    void ListView1MouseDown(const QPoint& position);
    // True when the move belongs to a drag out (the view must not select with it).
    bool ListView1MouseMove(Qt::MouseButtons buttons, const QPoint& position,
                            QAbstractItemView* view);
    void DragFilesSrc1Dropping();
    void DragFilesTrg1Drop();
    void DragFilesTrg2Drop();

    TDragFilesSrc DragFilesSrc1;
    TDragFilesTrg DragFilesTrg1; // on the file list
    TDragFilesTrg DragFilesTrg2; // on the folder tree

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool mousePress(QAbstractItemView& view, const QMouseEvent& event);
    void mouseRelease(QAbstractItemView& view, const QMouseEvent& event);
    void dragOut(QAbstractItemView* view);
    QAbstractItemView* viewOf(QObject* viewport) const;

    ExplorerServices& m_services;
    DragDropWidgets m_widgets;
    int DownX = -1;
    int DownY = -1;
    bool SkipDropExtract = false;
    bool m_dragging = false;   // a drag out is under way
    bool m_pressKept = false;  // a press on one of several selected rows, kept from the view
    QStringList m_dragEntries; // stored names of the files being dragged
};

} // namespace shell
