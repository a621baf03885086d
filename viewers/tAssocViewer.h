#pragma once
// Asks how to view one entry: with the program associated with its extension, with the
// internal text viewer, or with a program the user names (the View dialog, TViewForm).
//
// Execute shows the dialog; on "&Ok" ViewType and UserProgram hold the choice. The dialog
// itself remembers its program list, text and method under "<settings key>\Viewers".

#include "platform/Registry.h"

#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace viewers {

enum class tViewType { vtAssoc, vtInternal, vtUser };

class tAssocViewer
{
public:
    // settingsKey: the program's settings key ("SOFTWARE\<program>").
    tAssocViewer(const platform::Registry& registry, const QString& settingsKey,
                 QWidget* owner = nullptr);

    tViewType ViewType = tViewType::vtInternal;
    QString UserProgram;
    QString Filename; // the stored path of the entry to view
    QString Caption;
    int HelpContext = 0;
    bool HelpButton = true;
    // F1 in the dialog (the Help button only carries the topic for it).
    std::function<void(int helpContext)> Help;
    // Shows the dialog modally (the main window lifts its stay-on-top state around it);
    // platform::Dialogs::exec when not set.
    std::function<int(QDialog&)> ShowModal;

    // The program found for Filename's extension by the last Execute; "Program" when none.
    const QString& FoundProgram() const { return m_program; }

    // Shows the dialog; true when it was closed with "&Ok".
    bool Execute();

    static inline const QString NoProgram = QStringLiteral("Program");

private:
    platform::Registry m_registry;
    QString m_settingsKey;
    QWidget* m_owner;
    QString m_program = QStringLiteral("PROGRAM");
};

} // namespace viewers
