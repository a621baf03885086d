#pragma once
// F1 in a dialog of the operations opens the dialog's topic of the user's guide.

#include <QString>

class ExplorerServices;
class QDialog;

namespace operations {

// Topic of the password dialogs (Options > Password and the query during an operation).
inline const QString PasswordHelpTopic = QStringLiteral("hlp_Password");

void OfferHelp(QDialog& dialog, ExplorerServices& services, const QString& topic);

} // namespace operations
