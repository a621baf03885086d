/*
 * Holds the file list's rows as a vector of FileListItem and serves them as a flat table. Column 0
 * carries the caption and icon, columns 1..5 the first five detail texts, and two extra roles
 * carry the file flag and all the details. setItems replaces everything inside a model reset.
 * sortItems reorders the rows in place and remaps persistent indexes, so selection and focus
 * follow their rows. CompareItems is the per-pair rule the sort matches.
 */
#include "explorer/FileListModel.h"

#include "explorer/TWTFileItem.h"
#include "platform/SystemIcons.h"
#include "platform/TextOrder.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

int compareNumbers(qint64 a, qint64 b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

int signOf(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

bool isTextKey(int key)
{
    return key == FileListModel::skName || key == FileListModel::skType;
}

QString sortText(const FileListItem& item, int key)
{
    return key == FileListModel::skName ? item.caption : item.detail(FileListItem::dtType);
}

// Numbers and times alike; an entry without a valid time sorts as the oldest.
qint64 sortNumber(const FileListItem& item, int key)
{
    switch (key) {
    case FileListModel::skSize:
        return static_cast<qint64>(item.file->Size());
    case FileListModel::skPacked:
        return static_cast<qint64>(item.file->Packed());
    case FileListModel::skModified: {
        const QDateTime& time = item.file->DateTime();
        // Milliseconds since the epoch; the minimum qint64 puts an invalid time before every real
        // one.
        return time.isValid() ? time.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    }
    default:
        return item.file->Ratio();
    }
}

} // namespace

FileListModel::FileListModel(QObject* parent) : QAbstractTableModel(parent) {}

void FileListModel::setItems(std::vector<FileListItem> items)
{
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

int FileListModel::CompareItems(const FileListItem& a, const FileListItem& b, int key,
                                bool descending)
{
    // Folder items compare equal to everything, which lets a stable sort leave them in place.
    if (!a.isFile() || !b.isFile()) return 0;
    int result = 0;
    if (isTextKey(key))
        result = signOf(TextOrder::compare(sortText(a, key), sortText(b, key)));
    else if (key >= skSize && key <= skModified)
        result = compareNumbers(sortNumber(a, key), sortNumber(b, key));
    return descending ? -result : result;
}

// Equivalent to a stable sort with CompareItems, with the texts' collation keys made once per
// row instead of once per comparison.
void FileListModel::sortItems(int key, bool descending)
{
    // skNone, unknown keys and an empty list leave the order untouched and emit no layout signals.
    if (key < skName || key > skModified || m_items.empty()) return;
    const auto firstFile = std::find_if(m_items.begin(), m_items.end(),
                                        [](const FileListItem& item) { return item.isFile(); });
    // Rows before the first file item stay fixed: with 3 folders and 5 files, only order[3..7] is
    // sorted.
    const size_t folders = static_cast<size_t>(firstFile - m_items.begin());
    std::vector<size_t> order(m_items.size());
    std::iota(order.begin(), order.end(), size_t{0});

    std::vector<QCollatorSortKey> textKeys;
    std::vector<qint64> numberKeys(m_items.size());
    if (isTextKey(key)) {
        textKeys.reserve(m_items.size());
        for (const FileListItem& item : m_items)
            textKeys.push_back(TextOrder::sortKey(item.isFile() ? sortText(item, key) : QString()));
    } else {
        for (size_t i = folders; i < m_items.size(); ++i)
            if (m_items[i].isFile()) numberKeys[i] = sortNumber(m_items[i], key);
    }
    auto compare = [&](size_t a, size_t b) {
        // textKeys stays empty for numeric keys; that is how the lambda tells the two cases apart.
        const int result = textKeys.empty() ? compareNumbers(numberKeys[a], numberKeys[b])
                                            : signOf(textKeys[a].compare(textKeys[b]));
        // Descending flips the test rather than the sign of the comparison, and stable_sort keeps
        // ties in listing order either way.
        return descending ? result > 0 : result < 0;
    };
    // Folder items come first, as the list is filled; only the files move.
    std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(folders), order.end(), compare);

    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // newRow maps each old row to its new position: with order {0,2,1}, old row 2 moves to row 1
    // and old row 1 to row 2.
    std::vector<int> newRow(m_items.size());
    std::vector<FileListItem> sorted;
    sorted.reserve(m_items.size());
    for (size_t i = 0; i < order.size(); ++i) {
        newRow[order[i]] = static_cast<int>(i);
        sorted.push_back(std::move(m_items[order[i]]));
    }
    m_items = std::move(sorted);
    // Persistent indexes are remapped between layoutAboutToBeChanged and layoutChanged, as a
    // layout change requires.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after << this->index(newRow[static_cast<size_t>(index.row())], index.column());
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int FileListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

int FileListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    // Rows beyond count() give no data rather than reading past the vector.
    if (!index.isValid() || index.row() >= count()) return {};
    const FileListItem& row = item(index.row());
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == colName) return row.caption;
        // Column n > 0 shows detail n - 1, so colSize..colModified map to dtSize..dtModified;
        // folder items get empty text.
        return row.detail(index.column() - 1);
    case Qt::DecorationRole:
        if (index.column() == colName) return SystemIcons::icon(row.iconIndex());
        return {};
    case Qt::TextAlignmentRole:
        // The name column keeps the view's own alignment (centred under a large icon).
        if (index.column() == colName) return {};
        // Detail columns take the header's alignment, so sizes line up right under their heading.
        return headerData(index.column(), Qt::Horizontal, role);
    case IsFileRole:
        return row.isFile();
    case DetailsRole:
        return row.details();
    default:
        return {};
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case colName:
            return tr("Name");
        case colSize:
            return tr("Size");
        case colType:
            return tr("Type");
        case colPacked:
            return tr("Packed");
        case colRatio:
            return tr("Ratio");
        case colModified:
            return tr("Modified");
        default:
            return {};
        }
    }
    if (role == Qt::TextAlignmentRole) {
        if (section == colSize || section == colPacked)
            return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
        if (section == colRatio) return static_cast<int>(Qt::AlignHCenter | Qt::AlignVCenter);
        return static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    // No item ever has children, which keeps the table flat.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
