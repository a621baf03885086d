/*
 * Presents the tree model's nodes as a flat list for the folder box, where row n is the node at
 * absolute index n, so rows follow the tree's pre-order numbering. The list follows the tree's
 * reset bracket and resets fully when the tree reports a new order. The icons depend on the
 * selected text, so a change of that text repaints the decoration of every row after the archive
 * row.
 */
#include "explorer/FolderBoxModel.h"

#include "explorer/FolderNode.h"
#include "explorer/FolderTreeModel.h"
#include "platform/SystemIcons.h"

FolderBoxModel::FolderBoxModel(FolderTreeModel& tree, QObject* parent)
    : QAbstractListModel(parent), m_tree(tree)
{
    // The list opens and closes its reset together with the tree's own reset, so the box never
    // reads nodes of a tree that is being replaced.
    connect(&m_tree, &QAbstractItemModel::modelAboutToBeReset, this,
            &FolderBoxModel::beginResetModel);
    // A sort can move a node anywhere in absolute order (a sibling's whole subtree goes with it),
    // so the whole list is reset instead of mapping each moved row.
    connect(&m_tree, &FolderTreeModel::nodesReordered, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&m_tree, &QAbstractItemModel::modelReset, this, &FolderBoxModel::endResetModel);
}

void FolderBoxModel::setSelectedText(const QString& text)
{
    if (text == m_selectedText) return;
    m_selectedText = text;
    // Row 0 is the archive, whose icon does not depend on the selected text, so only rows 1 to the
    // end are refreshed; with fewer than two rows nothing is emitted.
    if (rowCount() > 1) Q_EMIT dataChanged(index(1), index(rowCount() - 1), {Qt::DecorationRole});
}

int FolderBoxModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_tree.nodeCount();
}

QVariant FolderBoxModel::data(const QModelIndex& index, int role) const
{
    // nodeAt gives null for a row outside the tree's range, so an out-of-range index yields an
    // empty variant for every role.
    const FolderNode* node = index.isValid() ? m_tree.nodeAt(index.row()) : nullptr;
    if (node == nullptr) return {};
    switch (role) {
    case Qt::DisplayRole:
        return node->Text;
    case Qt::DecorationRole:
        return lineIcon(index.row(), node->Text);
    case LevelRole:
        return node->Level();
    default:
        return {};
    }
}

// The first line is the archive itself, shown as a file of its name; the others are folders.
QIcon FolderBoxModel::lineIcon(int line, const QString& text) const
{
    if (line == 0) return SystemIcons::fileIcon(text);
    return SystemIcons::folderIcon(text == m_selectedText);
}
