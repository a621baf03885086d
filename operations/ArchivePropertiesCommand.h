#pragma once
// Archive Properties: shows TPropForm for the open archive, with the figures gathered when it
// was listed.

#include <QIcon>
#include <QString>
#include <functional>

class ExplorerServices;

namespace operations {

// How the window writes sizes ("2KB", "1MG"), given the number of decimals.
using SizeFormatter = std::function<QString(quint64 Size, int Decimals)>;

// TypeIcon is the zip archive type's icon of the desktop association.
void ShowArchiveProperties(ExplorerServices& services, const QIcon& TypeIcon,
                           const SizeFormatter& FormatSize);

} // namespace operations
