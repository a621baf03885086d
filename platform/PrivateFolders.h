#pragma once
// The run's private temporary folder and its two work folders: "setup" (Install unpacks there)
// and "Scan" (Virus Scan unpacks there). Viewed entries go into the private folder itself.
//
// The private folder is made safely at start (SpecialFolders::createPrivateTempDir); the work
// folders inside it need no such care, since nobody else can enter the private folder.
// Errors while making or emptying folders are not reported: the commands go on with whatever
// they find.

#include <QString>

namespace platform {

// The work folders of a private folder (no trailing separator).
QString SetupFolder(const QString& tempDir);
QString ScanFolder(const QString& tempDir);

// Deletes every file directly inside the folder (links are removed, not followed). Sub-folders
// stay, and so does a file that cannot be deleted or that a running program still holds open,
// the way an open file cannot be deleted on the old desktop. Nothing happens when the folder is
// not a directory.
void ClearFolderFiles(const QString& folder);

// Makes the work folder (and the private folder above it) when missing, then empties it of
// files, so a command never meets the files of an earlier run. True when it is a folder now;
// false at once for an empty private folder name (the run could not make one).
bool PrepareWorkFolder(const QString& tempDir, const QString& workFolder);

// The clean-up at the end of the run: empties and removes the Scan folder, then the setup
// folder, then the private folder itself. A folder that still holds anything (a file in use,
// a sub-folder) stays behind; failures are ignored.
void RemovePrivateFolders(const QString& tempDir);

} // namespace platform
