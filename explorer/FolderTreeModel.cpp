/*
 * Exposes an owned FolderNode tree as a one-column item model in which each index's internal
 * pointer is its node. The model also keeps a flat pre-order array (m_nodes) that sets each node's
 * AbsoluteIndex for the folder box. setTree and sortTree both rebuild that array with renumber
 * before they emit nodesReordered, which comes after their own reset or layout-change signals. The
 * sorted flag makes sortTree do nothing until setTree hands over a tree that has folders.
 */
#include "explorer/FolderTreeModel.h"

#include "explorer/FolderNode.h"
#include "platform/SystemIcons.h"

FolderTreeModel::FolderTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

FolderTreeModel::~FolderTreeModel() = default;

void FolderTreeModel::setTree(std::unique_ptr<FolderNode> archiveNode)
{
    beginResetModel();
    m_root = std::move(archiveNode);
    // An empty tree or a lone archive node has nothing to order, so it counts as sorted already.
    m_sorted = !m_root || !m_root->HasChildren();
    renumber();
    endResetModel();
    // This is emitted after endResetModel, so listeners see the new node array and its absolute
    // indexes.
    Q_EMIT nodesReordered();
}

void FolderTreeModel::clear()
{
    setTree(nullptr);
}

FolderNode* FolderTreeModel::nodeAt(int absoluteIndex) const
{
    // Negative or too-large indexes, and every index on an empty tree, give null instead of
    // reading past m_nodes.
    if (absoluteIndex < 0 || absoluteIndex >= nodeCount()) return nullptr;
    return m_nodes[static_cast<size_t>(absoluteIndex)];
}

QModelIndex FolderTreeModel::indexOf(const FolderNode* node) const
{
    if (node == nullptr) return {};
    // The archive node's Row is 0, which matches the single top-level row that index() creates for
    // it.
    return createIndex(node->Row(), 0, const_cast<FolderNode*>(node));
}

FolderNode* FolderTreeModel::nodeOf(const QModelIndex& index)
{
    return static_cast<FolderNode*>(index.internalPointer());
}

void FolderTreeModel::sortTree()
{
    if (m_sorted) return;
    Q_EMIT layoutAboutToBeChanged();
    // Persistent indexes (such as a view's selection or current item) record rows that the sort
    // will change. Their nodes are captured first, so each index can be pointed again at the same
    // node in its new row.
    const QModelIndexList before = persistentIndexList();
    QList<FolderNode*> nodes;
    nodes.reserve(before.size());
    for (const QModelIndex& index : before)
        nodes << nodeOf(index);
    // m_nodes lists every node, so sorting each node's children sorts every level of the tree.
    for (FolderNode* node : m_nodes)
        node->SortChildren();
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after << createIndex(nodes[i]->Row(), before[i].column(), nodes[i]);
    changePersistentIndexList(before, after);
    m_sorted = true;
    // renumber runs before layoutChanged, so listeners that react to it read absolute indexes in
    // the new sibling order.
    renumber();
    Q_EMIT layoutChanged();
    Q_EMIT nodesReordered();
}

// Pre-order walk without recursion: stored paths decide how deep the tree goes.
void FolderTreeModel::renumber()
{
    m_nodes.clear();
    if (!m_root) return;
    // Children are pushed in reverse so that the first child is popped first. For archive A with
    // children B and C, where B holds D, the order comes out A, B, D, C.
    std::vector<FolderNode*> pending{m_root.get()};
    while (!pending.empty()) {
        FolderNode* node = pending.back();
        pending.pop_back();
        node->AbsoluteIndex = static_cast<int>(m_nodes.size());
        m_nodes.push_back(node);
        for (int i = node->ChildCount() - 1; i >= 0; --i)
            pending.push_back(node->Child(i));
    }
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // Only column 0 exists.
    if (column != 0 || row < 0) return {};
    if (!parent.isValid())
        return row == 0 && m_root ? createIndex(0, 0, m_root.get()) : QModelIndex();
    FolderNode* node = nodeOf(parent);
    if (row >= node->ChildCount()) return {};
    return createIndex(row, 0, node->Child(row));
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid()) return {};
    // The archive node's Parent is null, and indexOf turns that into an invalid index, the model's
    // root.
    return indexOf(nodeOf(child)->Parent);
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid()) return m_root ? 1 : 0;
    // Only column 0 has children.
    if (parent.column() != 0) return 0;
    return nodeOf(parent)->ChildCount();
}

int FolderTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool FolderTreeModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const FolderNode* node = nodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
        return node->Text;
    case Qt::DecorationRole:
        return iconFor(*node);
    default:
        return {};
    }
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// A node whose text has a dot shows the icon of a file of that name (the archive node shows the
// zip icon); the others show a folder, opened while selected.
QIcon FolderTreeModel::iconFor(const FolderNode& node) const
{
    // Any name with a dot gets the file icon for that name. This covers the archive node, and also
    // folders whose names contain a dot.
    if (node.Text.contains(u'.')) return SystemIcons::fileIcon(node.Text);
    // The folder icon is made on first use and cached in a mutable member, because data() is
    // const.
    if (m_folderIcon.isNull()) m_folderIcon = SystemIcons::folderIconWithOpenSelected();
    return m_folderIcon;
}
