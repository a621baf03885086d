/*
 * A file list widget with two views over one FileListModel: a QListView for the icon, small-icon
 * and list styles, and a QTreeView for the details (report) style, stacked so that only the active
 * one shows. Both views share one selection model, so switching style keeps the selection and the
 * current item. In the report style, the columns from the size column on fit their contents unless
 * the user has resized them, and the name column takes the remaining width. m_fitting marks the
 * widget's own resizes, so they are not taken for the user's. Selected rows are cached until the
 * selection changes or the model resets or changes layout.
 */
#include "explorer/TDetailListView.h"

#include "explorer/DetailCellDelegate.h"
#include "explorer/IconCellDelegate.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QStackedLayout>
#include <QTreeView>

namespace {

constexpr int LargeIconSize = 32;
constexpr int SmallIconSize = 16;

// Captions and widths of the details style, in model column order.
constexpr int ColumnWidths[FileListModel::ColumnCount] = {110, 75, 110, 75, 50, 120};

} // namespace

TDetailListView::TDetailListView(QWidget* parent)
    : QWidget(parent), m_model(new FileListModel(this)),
      m_selection(new QItemSelectionModel(m_model, this)), m_iconView(new QListView(this)),
      m_reportView(new QTreeView(this)), m_stack(new QStackedLayout(this)),
      m_cells(new IconCellDelegate(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_iconView);
    m_stack->addWidget(m_reportView);
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(m_iconView),
                                    static_cast<QAbstractItemView*>(m_reportView)}) {
        view->setModel(m_model);
        // setModel gave each view a selection model of its own. It is replaced by the shared one
        // and deleted, because setSelectionModel does not delete the old one.
        QItemSelectionModel* own = view->selectionModel();
        view->setSelectionModel(m_selection);
        delete own;
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connectView(view);
    }
    // Uniform sizes let the list view use one item's size for all items, which matches the
    // delegate's fixed cells.
    m_iconView->setUniformItemSizes(true);
    m_iconView->setItemDelegate(m_cells);
    m_iconView->setMovement(QListView::Static);
    m_iconView->setResizeMode(QListView::Adjust);
    m_iconView->setSelectionRectVisible(true);

    m_reportView->setRootIsDecorated(false);
    m_reportView->setItemsExpandable(false);
    m_reportView->setUniformRowHeights(true);
    m_reportView->setAllColumnsShowFocus(true);
    QHeaderView* header = m_reportView->header();
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    connect(header, &QHeaderView::sectionClicked, this, &TDetailListView::columnClicked);
    m_reportView->setItemDelegate(new DetailCellDelegate(this));
    // The viewport's resize events are watched so the name column can be fitted (see eventFilter).
    m_reportView->viewport()->installEventFilter(this);
    // One flag per column, set once the user changes that column's width, so that fitting leaves
    // the column alone from then on.
    m_userSized = QList<bool>(FileListModel::ColumnCount, false);
    connect(header, &QHeaderView::sectionResized, this, [this](int column) {
        // Resizes made by the widget itself, and resizes of the name column, are not recorded. A
        // user resize of any other column makes the name column take up the difference.
        if (m_fitting || column == FileListModel::colName) return;
        m_userSized[column] = true;
        fitNameColumn();
    });

    connect(m_selection, &QItemSelectionModel::selectionChanged, this, [this] {
        // Any change of selection makes the cached row list stale.
        m_selectedRowsKnown = false;
        Q_EMIT selectionChanged();
    });
    auto rowsChanged = [this] { m_selectedRowsKnown = false; };
    connect(m_model, &QAbstractItemModel::modelReset, this, rowsChanged);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, rowsChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // New contents change the widths needed: the cell width of the small-icon and list styles
        // depends on the names, and the report columns depend on their cells.
        if (m_viewStyle == vsSmallIcon || m_viewStyle == vsList) fitListColumns();
        if (m_viewStyle == vsReport) fitColumns();
    });
    setViewStyle(vsReport);
}

void TDetailListView::connectView(QAbstractItemView* view)
{
    connect(view, &QAbstractItemView::clicked, this, &TDetailListView::itemClicked);
    connect(view, &QAbstractItemView::doubleClicked, this, &TDetailListView::itemDoubleClicked);
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& pos) {
        // The position arrives in viewport coordinates and is mapped to the screen, where a popup
        // menu is placed.
        Q_EMIT contextMenuRequested(view->viewport()->mapToGlobal(pos));
    });
}

void TDetailListView::SetupColumns()
{
    QHeaderView* header = m_reportView->header();
    // m_fitting is set so these preset widths do not mark the columns as sized by the user.
    m_fitting = true;
    for (int column = 0; column < FileListModel::ColumnCount; ++column)
        header->resizeSection(column, ColumnWidths[column]);
    m_fitting = false;
    fitColumns();
}

void TDetailListView::fitColumns()
{
    QHeaderView* header = m_reportView->header();
    m_fitting = true;
    for (int column = FileListModel::colSize; column < FileListModel::ColumnCount; ++column) {
        if (m_userSized[column]) continue;
        const QAbstractItemView* view = m_reportView;
        // Each column gets the larger of its header text and its widest cell, and at least the
        // header's minimum section size.
        const int contents =
            std::max(header->sectionSizeHint(column), view->sizeHintForColumn(column));
        header->resizeSection(column, std::max(contents, header->minimumSectionSize()));
    }
    m_fitting = false;
    fitNameColumn();
}

// Name takes what the other columns leave, but never less than its longest name (or half the
// view): a narrow view then scrolls sideways rather than cut every name.
void TDetailListView::fitNameColumn()
{
    QHeaderView* header = m_reportView->header();
    const int view = m_reportView->viewport()->width();
    int others = 0;
    for (int column = FileListModel::colSize; column < FileListModel::ColumnCount; ++column)
        others += header->sectionSize(column);
    const QAbstractItemView* items = m_reportView;
    const int names = std::max(header->sectionSizeHint(FileListModel::colName),
                               items->sizeHintForColumn(FileListModel::colName));
    m_fitting = true;
    // For example, with a 600-pixel viewport, 400 pixels of other columns and names needing 300,
    // the column gets max(200, min(300, 300)) = 300 and the view scrolls. With an 800-pixel
    // viewport it gets max(400, 300) = 400 and fills the width.
    header->resizeSection(FileListModel::colName,
                          std::max(view - others, std::min(names, view / 2)));
    m_fitting = false;
}

// The report view's viewport changes size after this widget does (and later still while the
// window is not yet shown): Name is fitted when the viewport has its new width.
bool TDetailListView::eventFilter(QObject* watched, QEvent* event)
{
    // Fitting here, instead of in this widget's own resize handler, uses the width the viewport
    // ends up with.
    if (event->type() == QEvent::Resize && watched == m_reportView->viewport()) fitNameColumn();
    return QWidget::eventFilter(watched, event);
}

QByteArray TDetailListView::columnState() const
{
    return m_reportView->header()->saveState();
}

void TDetailListView::restoreColumnState(const QByteArray& state)
{
    QHeaderView* header = m_reportView->header();
    // An empty state keeps the current widths.
    if (state.isEmpty()) return;
    m_fitting = true;
    const bool restored = header->restoreState(state);
    m_fitting = false;
    // A restored layout counts as the user's choice, so later fitting keeps every column. The name
    // column is still fitted, to the current viewport.
    if (restored) m_userSized.fill(true);
    fitNameColumn();
}

void TDetailListView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // A new font changes the widths that content needs, so every column is fitted again. The
        // icon styles recompute their cells, which depend on line spacing and text widths.
        m_userSized.fill(false);
        fitColumns();
        if (m_viewStyle != vsReport) configureIconView();
    }
}

QAbstractItemView* TDetailListView::activeView() const
{
    if (m_viewStyle == vsReport) return m_reportView;
    // Every style other than report uses the list view.
    return m_iconView;
}

void TDetailListView::setViewStyle(ViewStyle style)
{
    // Focus is read from the view that is about to be hidden, before the style changes.
    const bool hadFocus = activeView()->hasFocus();
    m_viewStyle = style;
    // The list view is configured before it becomes the current widget, so it appears with its new
    // layout.
    if (style != vsReport) configureIconView();
    m_stack->setCurrentWidget(activeView());
    if (style == vsReport) fitColumns();
    // With the visible view as focus proxy, focus given to this widget goes to that view.
    setFocusProxy(activeView());
    if (hadFocus) activeView()->setFocus();
    const QModelIndex current = m_selection->currentIndex();
    // The current item stays in sight after the switch.
    if (current.isValid()) activeView()->scrollTo(current);
}

void TDetailListView::configureIconView()
{
    // Updates are off while the settings below are applied one by one, so no intermediate layout
    // is painted.
    m_iconView->setUpdatesEnabled(false);
    if (m_viewStyle == vsIcon) {
        m_iconView->setViewMode(QListView::IconMode);
        m_iconView->setIconSize(QSize(LargeIconSize, LargeIconSize));
        m_iconView->setFlow(QListView::LeftToRight);
        m_iconView->setWrapping(true);
        m_iconView->setWordWrap(true);
        m_iconView->setTextElideMode(Qt::ElideRight);
        // Cells are 100 pixels wide and as high as the icon, two text lines and 10 pixels; a line
        // spacing of 15 gives 32 + 30 + 10 = 72. The delegate draws 4 pixels smaller each way (96
        // × 68), which leaves a gap between items.
        const QSize cell(100, LargeIconSize + 2 * fontMetrics().lineSpacing() + 10);
        m_cells->setCellSize(cell - QSize(4, 4));
        m_iconView->setGridSize(cell);
        m_iconView->setSpacing(0);
    } else {
        m_iconView->setViewMode(QListView::ListMode);
        m_iconView->setIconSize(QSize(SmallIconSize, SmallIconSize));
        // The small-icon style fills rows from left to right, and the list style fills columns
        // from top to bottom; both wrap.
        m_iconView->setFlow(m_viewStyle == vsSmallIcon ? QListView::LeftToRight
                                                       : QListView::TopToBottom);
        m_iconView->setWrapping(true);
        m_iconView->setWordWrap(false);
        m_iconView->setTextElideMode(Qt::ElideRight);
        fitListColumns();
    }
    m_iconView->setUpdatesEnabled(true);
    // The cells changed size while the view kept the old ones.
    m_iconView->doItemsLayout();
}

// The small-icon and list styles line their items up in columns as wide as the longest name
// (within reason), as the old list control did. Only the names longest in characters are
// measured: a folder may hold thousands.
void TDetailListView::fitListColumns()
{
    constexpr int Measured = 64;
    const QFontMetrics metrics = m_iconView->fontMetrics();
    std::vector<std::pair<qsizetype, int>> lengths;
    lengths.reserve(static_cast<size_t>(count()));
    for (int row = 0; row < count(); ++row)
        lengths.emplace_back(m_model->item(row).caption.size(), row);
    // At most 64 entries are measured, and fewer when the folder holds fewer items.
    const auto middle = lengths.begin() + std::min<std::ptrdiff_t>(Measured, lengths.size());
    // Only the front part is sorted, in descending order of (length, row), which brings the
    // longest captions forward without sorting thousands of items.
    std::partial_sort(lengths.begin(), middle, lengths.end(), std::greater<>());
    // The width is at least that of eight W's and at most 24 average characters.
    int widest = metrics.horizontalAdvance(QStringLiteral("WWWWWWWW"));
    for (auto it = lengths.begin(); it != middle; ++it)
        widest = std::max(widest, metrics.horizontalAdvance(m_model->item(it->second).caption));
    widest = std::min(widest, 24 * metrics.averageCharWidth());
    const int height = std::max(metrics.height(), SmallIconSize) + 4;
    // A cell holds the icon, the widest name and 16 pixels, and its height is the larger of font
    // height and icon plus 4 (a 13-pixel font gives 20). The delegate's cell is 4 pixels narrower,
    // which leaves room between columns.
    const QSize cell(SmallIconSize + widest + 16, height);
    m_cells->setCellSize(cell - QSize(4, 0));
    m_iconView->setGridSize(cell);
}

void TDetailListView::setExtendedStyles(ExtendedStyles styles)
{
    m_extendedStyles = styles;
    // Headers can be dragged only with lvxHeaderDragDrop, and lvxFullRowSelect chooses between
    // selecting whole rows and single cells.
    m_reportView->header()->setSectionsMovable(styles.testFlag(lvxHeaderDragDrop));
    m_reportView->setSelectionBehavior(styles.testFlag(lvxFullRowSelect)
                                           ? QAbstractItemView::SelectRows
                                           : QAbstractItemView::SelectItems);
    m_reportView->setAllColumnsShowFocus(styles.testFlag(lvxFullRowSelect));
}

const QList<int>& TDetailListView::selectedRows() const
{
    if (m_selectedRowsKnown) return m_selectedRows;
    m_selectedRows.clear();
    // Ranges can overlap or cover the same rows in different columns, so the rows are collected,
    // sorted and made unique. Two ranges over rows 2–4 in different columns give 2, 3, 4 once
    // each.
    for (const QItemSelectionRange& range : m_selection->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            m_selectedRows << row;
    }
    std::sort(m_selectedRows.begin(), m_selectedRows.end());
    m_selectedRows.erase(std::unique(m_selectedRows.begin(), m_selectedRows.end()),
                         m_selectedRows.end());
    m_selectedRowsKnown = true;
    return m_selectedRows;
}

int TDetailListView::firstSelectedRow() const
{
    const QList<int>& rows = selectedRows();
    // -1 when nothing is selected.
    return rows.isEmpty() ? -1 : rows.first();
}

int TDetailListView::focusedRow() const
{
    const QModelIndex current = m_selection->currentIndex();
    // -1 when there is no current index.
    return current.isValid() ? current.row() : -1;
}

void TDetailListView::selectRow(int row, bool select)
{
    const QModelIndex index = m_model->index(row, 0);
    // The Rows flag extends the change to the whole row.
    m_selection->select(index,
                        (select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                            QItemSelectionModel::Rows);
}

void TDetailListView::makeCurrent(int row)
{
    // The row becomes current and the only selected row.
    m_selection->setCurrentIndex(m_model->index(row, 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TDetailListView::SelectAll()
{
    if (count() == 0) return;
    setUpdatesEnabled(false);
    // One range covers every row and column; Toggle turns selected cells off and unselected cells
    // on.
    const QItemSelection all(m_model->index(0, 0),
                             m_model->index(count() - 1, FileListModel::ColumnCount - 1));
    m_selection->select(all, QItemSelectionModel::Select);
    setUpdatesEnabled(true);
}

void TDetailListView::InvertSelection()
{
    if (count() == 0) return;
    setUpdatesEnabled(false);
    const QItemSelection all(m_model->index(0, 0),
                             m_model->index(count() - 1, FileListModel::ColumnCount - 1));
    m_selection->select(all, QItemSelectionModel::Toggle);
    setUpdatesEnabled(true);
}

void TDetailListView::UnselectAll()
{
    setUpdatesEnabled(false);
    const QModelIndex top =
        m_viewStyle == vsList ? m_iconView->indexAt(QPoint(2, 2)) : QModelIndex();
    m_selection->clearSelection();
    if (top.isValid()) m_iconView->scrollTo(top, QAbstractItemView::PositionAtTop);
    setUpdatesEnabled(true);
}

void TDetailListView::showSortKey(int key, bool descending)
{
    QHeaderView* header = m_reportView->header();
    // Key 0 hides the indicator, and key k above 0 marks column k − 1; key 2 with descending true
    // marks column 1 as descending.
    header->setSortIndicatorShown(key > 0);
    if (key > 0)
        header->setSortIndicator(key - 1, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}
