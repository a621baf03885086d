#pragma once
// The file list widget: one item model shown in one of four view styles (large icons, small
// icons, list, details). The icon styles use a list view, details a tree view with a sortable,
// movable header; both share the model and one selection, so switching keeps the selection.
//
// It holds nothing of its own beyond the rows it is given (FileListModel).

#include "explorer/FileListModel.h"

#include <QWidget>

class IconCellDelegate;
class QAbstractItemView;
class QItemSelectionModel;
class QListView;
class QStackedLayout;
class QTreeView;

class TDetailListView : public QWidget
{
    Q_OBJECT

public:
    enum ViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
    // The list control's extended styles this widget honours, with their old bit values.
    enum ExtendedStyle { lvxHeaderDragDrop = 0x10, lvxFullRowSelect = 0x20 };
    Q_DECLARE_FLAGS(ExtendedStyles, ExtendedStyle)

    explicit TDetailListView(QWidget* parent = nullptr);

    FileListModel& model() { return *m_model; }
    const FileListModel& model() const { return *m_model; }
    QItemSelectionModel* selectionModel() const { return m_selection; }

    ViewStyle viewStyle() const { return m_viewStyle; }
    void setViewStyle(ViewStyle style);
    ExtendedStyles extendedStyles() const { return m_extendedStyles; }
    void setExtendedStyles(ExtendedStyles styles);

    // Column captions, widths and alignments of the details style. Name takes the width the
    // other columns leave (at least its longest name, or half the view); those are as wide as
    // their contents (header included) until the user sizes one, and fit again when the font
    // changes.
    void SetupColumns();
    void fitColumns();
    // The details columns' widths and order, for the settings; restoring marks them as the
    // user's sizes. An empty or unreadable state leaves the columns as they are.
    QByteArray columnState() const;
    void restoreColumnState(const QByteArray& state);
    QTreeView* reportView() const { return m_reportView; }
    QListView* iconView() const { return m_iconView; }
    QAbstractItemView* activeView() const;

    // Rows, in model order. The selected rows are worked out once per change of the selection
    // or the rows, as the window asks for them at every idle moment.
    int count() const { return m_model->count(); }
    const QList<int>& selectedRows() const;
    int selectedCount() const { return static_cast<int>(selectedRows().size()); }
    int firstSelectedRow() const;
    // The row with the keyboard focus, -1 when none.
    int focusedRow() const;
    void selectRow(int row, bool select = true);
    // Row `row` becomes the current row and the only one selected.
    void makeCurrent(int row);

    void SelectAll();
    void InvertSelection();
    // In list style the row at the top of the view is scrolled back into view afterwards.
    void UnselectAll();

    // Shows which column the rows are sorted by (key 1..6; 0 shows none).
    void showSortKey(int key, bool descending);

Q_SIGNALS:
    // A header was clicked: its column's index in the model (not its position on screen).
    void columnClicked(int column);
    void itemClicked();
    void itemDoubleClicked();
    void selectionChanged();
    void contextMenuRequested(const QPoint& globalPos);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void configureIconView();
    void fitListColumns();
    void fitNameColumn();
    void connectView(QAbstractItemView* view);

    FileListModel* m_model;
    QItemSelectionModel* m_selection;
    QListView* m_iconView;
    QTreeView* m_reportView;
    QStackedLayout* m_stack;
    IconCellDelegate* m_cells;
    ViewStyle m_viewStyle = vsReport;
    ExtendedStyles m_extendedStyles;
    mutable QList<int> m_selectedRows;
    mutable bool m_selectedRowsKnown = false;
    bool m_fitting = false;
    QList<bool> m_userSized; // per model column
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TDetailListView::ExtendedStyles)
