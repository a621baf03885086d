/*
 * Builds and orders a node's children; each child stores its own position among its siblings, so
 * Row() needs no search.
 */
#include "explorer/FolderNode.h"

#include "platform/TextOrder.h"

#include <algorithm>

FolderNode* FolderNode::AddChild(QString text)
{
    auto& child = m_children.emplace_back(std::make_unique<FolderNode>(std::move(text), this));
    // The new child is the last one, so its row is the new count minus one; the third child added
    // gets row 2.
    child->m_row = static_cast<int>(m_children.size()) - 1;
    return child.get();
}

int FolderNode::Level() const
{
    int level = 0;
    for (const FolderNode* node = Parent; node != nullptr; node = node->Parent)
        ++level;
    return level;
}

void FolderNode::SortChildren()
{
    // With zero or one child, the order is already correct.
    if (m_children.size() < 2) return;
    std::vector<QCollatorSortKey> keys;
    keys.reserve(m_children.size());
    for (auto& child : m_children) {
        // m_row temporarily holds each child's slot in keys, so the comparator can still find a
        // child's key while the vector is being permuted.
        child->m_row = static_cast<int>(keys.size());
        keys.push_back(TextOrder::sortKey(child->Text));
    }
    std::stable_sort(m_children.begin(), m_children.end(), [&keys](const auto& a, const auto& b) {
        return keys[static_cast<size_t>(a->m_row)].compare(keys[static_cast<size_t>(b->m_row)]) < 0;
    });
    // After the sort, the rows are rewritten to the children's new positions.
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->m_row = static_cast<int>(i);
}
