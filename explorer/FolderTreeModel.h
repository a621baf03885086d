#pragma once
// The folder tree of the open archive as an item model: one top-level row, the archive node,
// with the stored folders below it. The model owns the nodes; the folder lists they point to
// belong to TMainFileList.
//
// A tree is built off the model (FolderNode::AddChild) while the archive is listed and handed
// over whole with setTree(), so the views never see a half-built tree.

#include <QAbstractItemModel>
#include <QIcon>
#include <memory>
#include <vector>

class FolderNode;

class FolderTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit FolderTreeModel(QObject* parent = nullptr);
    ~FolderTreeModel() override;

    // Replaces the tree (nullptr empties it).
    void setTree(std::unique_ptr<FolderNode> archiveNode);
    void clear();

    FolderNode* archiveNode() const { return m_root.get(); }
    // Nodes in absolute order: the archive node first, parents before their children.
    int nodeCount() const { return static_cast<int>(m_nodes.size()); }
    FolderNode* nodeAt(int absoluteIndex) const;
    QModelIndex indexOf(const FolderNode* node) const;
    static FolderNode* nodeOf(const QModelIndex& index);

    // Sorts every level by text (system order). Nothing happens when the tree is already
    // sorted, which it stays until the next setTree.
    void sortTree();
    bool isSorted() const { return m_sorted; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    // The absolute order changed (new tree or sorted); the folder box follows it.
    void nodesReordered();

private:
    void renumber();
    QIcon iconFor(const FolderNode& node) const;

    std::unique_ptr<FolderNode> m_root;
    std::vector<FolderNode*> m_nodes;
    bool m_sorted = true;
    mutable QIcon m_folderIcon; // closed, with the open folder as its selected look
};
