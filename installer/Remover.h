#pragma once
// What the `unwizard` program does: removes an installed product by its removal log
// (<destination>/unwizard.inf), after asking once. It removes the files the log lists (by the
// names they were extracted under, in the destination, Windows and System folders), the
// shortcuts it lists that lie in the programs folder, the group folder and its menu files when
// they are left empty, the log, the destination and its parents below the home folder when they
// are left empty, and the product's uninstall entry. Anything else, such as a file the user
// put into the destination, stays.

#include <QString>
#include <QStringList>

namespace Remover {

enum class Result { Removed, Declined, NoLog };

// Shows the question and the outcome through the dialog service. Paths that could not be
// removed are named in the closing box.
Result Run(const QString& destination);

} // namespace Remover
