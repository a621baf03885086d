#pragma once
// One row of the file list: a folder item (a sub-folder of the folder on show) or a file item
// (a stored file entry). Plain data pointing into the contents model, which outlives it.
//
// A file item carries eight detail texts: [0] Size, [1] Type, [2] Packed, [3] Ratio, [4]
// Modified (the five visible columns after the name), [5] the full stored name, [6] the raw
// decimal size, [7] the raw decimal packed size. A folder item carries none; having detail
// texts is what makes an item a file item.

#include <QString>
#include <QStringList>

class TWTFileItem;
class TWTFilelist;

struct FileListItem
{
    enum Detail {
        dtSize,
        dtType,
        dtPacked,
        dtRatio,
        dtModified,
        dtFullName,
        dtRawSize,
        dtRawPacked,
        DetailCount
    };

    const TWTFilelist* folder = nullptr; // folder items
    const TWTFileItem* file = nullptr;   // file items
    QString caption;
    QString typeName; // file items: the type description for the caption's extension

    // Index of the item's icon in the shared icon list, looked up the first time it is asked
    // for: only the rows on screen ever need one, and a look-up costs a type match.
    int iconIndex() const;

    bool isFile() const { return file != nullptr; }
    // Detail text `index`; empty for folder items.
    QString detail(int index) const;
    // All detail texts: eight for a file item, none for a folder item.
    QStringList details() const;

private:
    mutable int m_iconIndex = -1;
};
