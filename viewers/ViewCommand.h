#pragma once
// Viewing an entry of the open archive: the View command (which asks how, in the View dialog)
// and a double-click on a file in the list (which opens it with its associated program, runs
// a program, or offers the internal text viewer).
//
// The entry is first extracted alone into the run's private folder, under its own file name;
// the copy stays there until the program ends. An extraction that fails opens nothing and
// shows no message of its own.

#include <QString>
#include <functional>

class ExplorerServices;
struct ExplorerListItem;

namespace viewers {

struct ViewerSetup
{
    QString SettingsKey;                      // the program's settings key
    std::function<void(const QString&)> Help; // opens a topic of the user's guide
};

inline const QString ViewHelpTopic = QStringLiteral("hlp_View");
inline const QString NoViewerQuestion = QStringLiteral(
    "There is no associated viewer for this program. Do you wish to use the internal ASCII text "
    "viewer?");
inline const QString NoProgramQuestion = QStringLiteral(
    "The program specified does not exists. Do you wish to use the internal ASCII text viewer?");

// The View command: the focused list item, when it is a file and an item is selected.
void View2Click(ExplorerServices& services, const ViewerSetup& setup);

// A double-click on a file item of the list.
void OpenListFile(ExplorerServices& services, const ViewerSetup& setup,
                  const ExplorerListItem& item);

// Shows a file in the text viewer, modally, with " : " and `name` after the caption.
void ShowTextViewer(ExplorerServices& services, const QString& settingsKey, const QString& file,
                    const QString& name);

} // namespace viewers
