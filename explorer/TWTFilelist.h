#pragma once
// The files of one folder of the open archive (the archive's own top level included), in the
// order the engine listed them. Owned by TMainFileList; one per folder node of the tree.

#include "explorer/TWTFileItem.h"

#include <vector>

class FolderNode;

class TWTFilelist
{
public:
    TWTFilelist(FolderNode* node, FolderNode* parentNode, bool isFolder)
        : IsFolder(isFolder), Node(node), ParentNode(parentNode)
    {
    }
    TWTFilelist(const TWTFilelist&) = delete;
    TWTFilelist& operator=(const TWTFilelist&) = delete;

    // Always true as created: a list item whose data is a folder list is a folder item.
    bool IsFolder;
    // The tree node of this folder, and of its parent (the archive node's parent is itself).
    FolderNode* Node;
    FolderNode* ParentNode;

    // Files the item from the record and returns it. The reference, and every earlier one,
    // stays valid until the next Add (items move while the list grows; the listing adds them
    // all before anything looks at them).
    TWTFileItem& Add(WTFileRec rec);
    int Count() const { return static_cast<int>(m_items.size()); }
    const TWTFileItem& Item(int index) const { return m_items[static_cast<size_t>(index)]; }

    // Gives back the room kept for growth once the listing is complete.
    void Compact() { m_items.shrink_to_fit(); }

private:
    std::vector<TWTFileItem> m_items;
};
