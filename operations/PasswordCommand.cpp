/*
 * Opens the password dialog filled with the engine's current password and stores the edited one
 * back only when the dialog is accepted; cancelling leaves it unchanged.
 */
#include "operations/PasswordCommand.h"

#include "explorer/ExplorerServices.h"
#include "operations/DialogHelp.h"
#include "operations/TPasswordForm.h"

namespace operations {

void Password1Click(ExplorerServices& services)
{
    TPasswordForm form(services.mainWindow());
    OfferHelp(form, services, PasswordHelpTopic);
    form.setPassword(services.engine().Password());
    if (services.ShowDialog(form) == QDialog::Accepted)
        services.engine().setPassword(form.password());
}

} // namespace operations
