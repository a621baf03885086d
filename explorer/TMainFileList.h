#pragma once
// Owner of every folder list of the open archive. The main window replaces it at every
// re-listing, so all entry objects of one listing die together.

#include "explorer/TWTFilelist.h"

#include <memory>
#include <vector>

class TMainFileList
{
public:
    TMainFileList() = default;
    TMainFileList(const TMainFileList&) = delete;
    TMainFileList& operator=(const TMainFileList&) = delete;

    // Creates a folder list, keeps it and returns it.
    TWTFilelist* NewList(FolderNode* node, FolderNode* parentNode, bool isFolder);

    int Count() const { return static_cast<int>(m_lists.size()); }
    TWTFilelist* List(int index) const { return m_lists[static_cast<size_t>(index)].get(); }

    // Compacts every list once the listing is complete.
    void Compact();

private:
    std::vector<std::unique_ptr<TWTFilelist>> m_lists;
};
