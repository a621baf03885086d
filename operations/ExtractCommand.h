#pragma once
// Extract: asks in the Extract Files dialog where to and which entries, then extracts them
// from the open archive. The archive does not change, so it is not listed again.

#include <QString>
#include <functional>

class ExplorerServices;

namespace operations {

struct ExtractSetup
{
    QString HistoryKey;                       // the settings key + "\Extract"
    std::function<void(const QString&)> Help; // opens a topic of the user's guide
};

inline const QString ExtractHelpTopic = QStringLiteral("hlp_Extract");

void ExplorerButton2Click(ExplorerServices& services, const ExtractSetup& setup);

// The number of selected list items that are file items.
int CountSelectedFiles(const ExplorerServices& services);

} // namespace operations
