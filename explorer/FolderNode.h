#pragma once
// One node of the folder tree: the archive node at the top, one node per stored folder below.
// Plain data owned by its parent (the archive node by the tree model); its files are in the
// TWTFilelist it points to, owned by TMainFileList.

#include <QString>
#include <memory>
#include <vector>

class TWTFilelist;

class FolderNode
{
public:
    FolderNode(QString text, FolderNode* parent) : Text(std::move(text)), Parent(parent) {}
    FolderNode(const FolderNode&) = delete;
    FolderNode& operator=(const FolderNode&) = delete;

    QString Text;       // the folder name exactly as stored (case kept)
    FolderNode* Parent; // none for the archive node
    TWTFilelist* Data = nullptr;

    // Appends a child after the existing ones and returns it.
    FolderNode* AddChild(QString text);
    int ChildCount() const { return static_cast<int>(m_children.size()); }
    FolderNode* Child(int index) const { return m_children[static_cast<size_t>(index)].get(); }
    bool HasChildren() const { return !m_children.empty(); }
    // Position among the parent's children (0 for the archive node).
    int Row() const { return m_row; }
    // Nesting depth: 0 for the archive node.
    int Level() const;
    // Position in the whole tree counted from the archive node, parents before their children
    // and siblings in order; kept by the tree model.
    int AbsoluteIndex = 0;

    // Orders the children by text with the system's string order (stable), not their subtrees.
    void SortChildren();

private:
    std::vector<std::unique_ptr<FolderNode>> m_children;
    int m_row = 0;
};
