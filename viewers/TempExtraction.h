#pragma once
// Unpacking entries of the open archive into one of the run's private folders, flat: every
// entry lands in the folder under its own file name, without its stored folders, replacing a
// file of that name (two entries of one name leave the one extracted last). Viewing, Install
// and Virus Scan all unpack this way.

#include <QString>
#include <QStringList>

class ExplorerServices;

namespace viewers {

// Extracts the entries `names` names (stored names or patterns) into `folder` and returns the
// engine's result, without reporting it. The engine's paths and overwrite options are set back
// afterwards, and the progress gauge to 0.
int ExtractFlat(ExplorerServices& services, const QStringList& names, const QString& folder);

} // namespace viewers
