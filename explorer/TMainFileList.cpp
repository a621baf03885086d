/*
 * Lists live in owning pointers, so returned raw pointers stay valid until this owner goes.
 */
#include "explorer/TMainFileList.h"

TWTFilelist* TMainFileList::NewList(FolderNode* node, FolderNode* parentNode, bool isFolder)
{
    return m_lists.emplace_back(std::make_unique<TWTFilelist>(node, parentNode, isFolder)).get();
}

void TMainFileList::Compact()
{
    for (auto& list : m_lists)
        list->Compact();
}
