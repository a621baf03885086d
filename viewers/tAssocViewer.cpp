/*
 * Wraps the View dialog. Execute fills in the caption, help and program text, looks up the program
 * associated with Filename's extension, shows the dialog modally, and on acceptance copies the
 * program text and chosen method back into the public fields.
 */
#include "viewers/tAssocViewer.h"

#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "viewers/TATShell.h"
#include "viewers/TViewForm.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace viewers {

tAssocViewer::tAssocViewer(const platform::Registry& registry, const QString& settingsKey,
                           QWidget* owner)
    : m_registry(registry), m_settingsKey(settingsKey), m_owner(owner)
{
}

bool tAssocViewer::Execute()
{
    // The dialog stores its own values under the "Viewers" subkey.
    TViewForm form(m_registry, m_settingsKey + u"\\Viewers"_s, m_owner);
    form.setWindowTitle(Caption);
    form.setHelpButtonVisible(HelpButton);
    QObject::connect(&form, &TViewForm::helpRequested, &form, [this] {
        if (Help) Help(HelpContext);
    });
    // UserProgram only fills an empty saved text, so a remembered program takes precedence.
    if (form.ProgramText().isEmpty()) form.setProgramText(UserProgram);

    TATShell shell(m_registry);
    shell.setExtension(platform::ExtensionPart(Filename));
    const QString associated = shell.GetAssociatedProgram();
    // An associated program that is not an existing file is treated as none found.
    m_program = associated.isEmpty() || !QFileInfo(associated).isFile() ? NoProgram : associated;
    // The comparison ignores case, so the initial "PROGRAM" also counts as none. A found
    // "/usr/bin/gedit" is shown as "GEDIT".
    form.setAssociatedName(m_program.compare(NoProgram, Qt::CaseInsensitive) == 0
                               ? u"NONE"_s
                               : QFileInfo(m_program).fileName().toUpper());

    const int result = ShowModal ? ShowModal(form) : platform::Dialogs::exec(form);
    if (result != QDialog::Accepted) return false;
    // The fields change only on acceptance. Using's values 0, 1 and 2 follow tViewType's order:
    // assoc, internal, user.
    UserProgram = form.ProgramText();
    ViewType = static_cast<tViewType>(form.Using());
    return true;
}

} // namespace viewers
