#pragma once
// The rows of the file list over plain FileListItem records: the name column and the five
// visible detail columns. The hidden detail texts are reached through item() or DetailsRole.
//
// Sort keys: 0 none, 1 name, 2 size, 3 type, 4 packed, 5 ratio, 6 modified.

#include "explorer/FileListItem.h"

#include <QAbstractTableModel>
#include <vector>

class FileListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { colName, colSize, colType, colPacked, colRatio, colModified, ColumnCount };
    enum Role {
        IsFileRole = Qt::UserRole + 1, // bool
        DetailsRole,                   // QStringList, empty for folder items
    };
    enum SortKey { skNone, skName, skSize, skType, skPacked, skRatio, skModified };

    explicit FileListModel(QObject* parent = nullptr);

    // Replaces all rows.
    void setItems(std::vector<FileListItem> items);
    void clear() { setItems({}); }
    const FileListItem& item(int row) const { return m_items[static_cast<size_t>(row)]; }
    int count() const { return static_cast<int>(m_items.size()); }

    // Sorts the rows by `key`. Folder items compare equal to everything, so they keep their
    // place ahead of the files; files that compare equal keep their listing order.
    void sortItems(int key, bool descending);

    // Negative, 0 or positive as `a` sorts before, with or after `b` under `key`; 0 when either
    // is a folder item or the key is none (or unknown). Names and types compare as text in the
    // user's order (TextOrder); sizes and ratios as numbers; dates by the entry's time.
    static int CompareItems(const FileListItem& a, const FileListItem& b, int key, bool descending);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<FileListItem> m_items;
};
