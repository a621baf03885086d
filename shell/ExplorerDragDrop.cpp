#include "shell/ExplorerDragDrop.h"

#include "explorer/ExplorerServices.h"
#include "shell/EmptyArchive.h"
#include "viewers/TempExtraction.h"

#include <QAbstractItemView>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMouseEvent>

using namespace Qt::StringLiterals;

namespace shell {

namespace {

bool rowSelected(const QAbstractItemView& view, const QModelIndex& index)
{
    return index.isValid() && view.selectionModel() != nullptr &&
           view.selectionModel()->isRowSelected(index.row(), index.parent());
}

} // namespace

ExplorerDragDrop::ExplorerDragDrop(ExplorerServices& services, const DragDropWidgets& widgets,
                                   QObject* parent)
    : QObject(parent), m_services(services), m_widgets(widgets)
{
    DragFilesSrc1.DropEffect = deMove;
    DragFilesSrc1.OnDropping = [this] { DragFilesSrc1Dropping(); };
    auto idle = [this] { return !m_services.Busy(); };
    DragFilesTrg1.Accepting = idle;
    DragFilesTrg1.OnDrop = [this] { DragFilesTrg1Drop(); };
    DragFilesTrg1.setTarget(widgets.List);
    DragFilesTrg2.Accepting = idle;
    DragFilesTrg2.OnDrop = [this] { DragFilesTrg2Drop(); };
    DragFilesTrg2.setTarget(widgets.Tree);
    for (QAbstractItemView* view : widgets.ListViews)
        view->viewport()->installEventFilter(this);
}

// The window goes idle inside a drag out too, while both targets are to stay off.
void ExplorerDragDrop::IdleUpdate()
{
    if (m_dragging) return;
    DragFilesTrg2.setEnabled(!m_services.engine().MultidiskMode());
}

QAbstractItemView* ExplorerDragDrop::viewOf(QObject* viewport) const
{
    for (QAbstractItemView* view : m_widgets.ListViews)
        if (view->viewport() == viewport) return view;
    return nullptr;
}

bool ExplorerDragDrop::eventFilter(QObject* watched, QEvent* event)
{
    QAbstractItemView* view = viewOf(watched);
    if (view == nullptr) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return mousePress(*view, *static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove: {
        const auto* move = static_cast<QMouseEvent*>(event);
        return ListView1MouseMove(move->buttons(), move->position().toPoint(), view);
    }
    case QEvent::MouseButtonRelease:
        mouseRelease(*view, *static_cast<QMouseEvent*>(event));
        return false;
    default:
        return QObject::eventFilter(watched, event);
    }
}

// A plain press on one of several selected rows would leave only that row selected; it is
// kept from the view so that the whole selection can be dragged, and becomes a click on the
// row at the release when no drag started.
bool ExplorerDragDrop::mousePress(QAbstractItemView& view, const QMouseEvent& event)
{
    m_pressKept = false;
    if (event.button() != Qt::LeftButton) return false;
    ListView1MouseDown(event.position().toPoint());
    const QModelIndex index = view.indexAt(event.position().toPoint());
    const bool several = view.selectionModel()->selectedRows().size() > 1;
    m_pressKept = event.modifiers() == Qt::NoModifier && several && rowSelected(view, index);
    return m_pressKept;
}

void ExplorerDragDrop::mouseRelease(QAbstractItemView& view, const QMouseEvent& event)
{
    if (!m_pressKept) return;
    m_pressKept = false;
    const QModelIndex index = view.indexAt(event.position().toPoint());
    if (index.isValid())
        view.selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
}

void ExplorerDragDrop::ListView1MouseDown(const QPoint& position)
{
    DownX = position.x();
    DownY = position.y();
}

bool ExplorerDragDrop::ListView1MouseMove(Qt::MouseButtons buttons, const QPoint& position,
                                          QAbstractItemView* view)
{
    if (buttons.testFlag(Qt::RightButton)) {
        DownX = -1;
        SkipDropExtract = true;
    }
    if (!buttons.testFlag(Qt::LeftButton) || DownX == -1) return false;
    // Only a press on a selected row drags; elsewhere the view selects with the pointer.
    if (view != nullptr && !rowSelected(*view, view->indexAt({DownX, DownY}))) {
        DownX = -1;
        return false;
    }
    if (!BeyondDragDistance({DownX, DownY}, position)) return true;
    if (m_services.SelectedListItems().isEmpty()) return false;
    DownX = -1;
    m_pressKept = false;
    dragOut(view);
    return true;
}

bool ExplorerDragDrop::BeyondDragDistance(const QPoint& down, const QPoint& at)
{
    return std::abs(down.x() - at.x()) >= DragDistance ||
           std::abs(down.y() - at.y()) >= DragDistance;
}

bool ExplorerDragDrop::PrepareDrag()
{
    const QString folder = m_services.TempDir();
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    DragFilesSrc1.ClearFiles();
    m_dragEntries.clear();
    for (const ExplorerListItem& item : m_services.SelectedListItems()) {
        if (!item.isFile()) continue;
        DragFilesSrc1.AddFile(prefix + item.caption);
        m_dragEntries << item.fullName();
    }
    DragFilesSrc1.DropEffect = deMove;
    return DragFilesSrc1.FileCount() > 0;
}

void ExplorerDragDrop::dragOut(QAbstractItemView* view)
{
    if (!PrepareDrag()) return;
    DragFilesTrg1.setEnabled(false);
    DragFilesTrg2.setEnabled(false);
    m_dragging = true;
    const int result = DragFilesSrc1.Execute(view != nullptr ? view->viewport() : m_widgets.List);
    m_dragging = false;
    if (result == TDragFilesSrc::drFailed)
        m_services.ShowMessageDlg(u"Something went wrong extracting and moving files!"_s,
                                  platform::BoxKind::Error);
    DragFilesTrg1.setEnabled(true);
    IdleUpdate();
}

// The target asks for the files: they are made now, flat in the private folder, under the
// names the drag offered.
void ExplorerDragDrop::DragFilesSrc1Dropping()
{
    if (m_dragEntries.isEmpty()) return;
    if (SkipDropExtract) {
        SkipDropExtract = false;
        return;
    }
    m_services.SetBusy(false);
    const int code = viewers::ExtractFlat(m_services, m_dragEntries, m_services.TempDir());
    m_services.ReportResult(code, u"extracting"_s);
    m_services.SetBusy(true);
}

void ExplorerDragDrop::DragFilesTrg1Drop()
{
    m_services.setForceAdd(true);
    m_services.AddDroppedFiles(DragFilesTrg1.Files);
}

// On the tree a zip archive is opened rather than added to the open one; an empty archive
// (nothing but its end record) is opened as it is and the Add command offered for it. Any other
// small file is someone's data: it goes the way of every dropped file and is never deleted.
void ExplorerDragDrop::DragFilesTrg2Drop()
{
    m_services.setForceAdd(false);
    if (DragFilesTrg2.Files.isEmpty()) return;
    const QString first = DragFilesTrg2.Files.first();
    if (!QFileInfo(first).isFile()) return;
    if (!IsEmptyArchive(first)) {
        m_services.AddDroppedFiles(DragFilesTrg2.Files);
        return;
    }
    m_services.engine().setPassword(QString());
    m_services.SetArchive(first);
    m_services.RefreshContents();
    if (m_widgets.AddCommand) m_widgets.AddCommand();
}

} // namespace shell
