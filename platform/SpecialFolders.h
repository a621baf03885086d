#pragma once
// The folders the old system asked the shell for, mapped onto the XDG layout.
//
// Each folder can be pinned by an environment variable (tests use this to keep away from the
// user's real folders):
//   Windows folder   WINTARN_WINDOWS_DIR   else $XDG_DATA_HOME, else ~/.local/share
//   System folder    WINTARN_SYSTEM_DIR    else ~/.local/lib
//   Programs folder  WINTARN_PROGRAMS_DIR  else $XDG_DATA_HOME/applications (same fallback)
//   Temporary base   WINTARN_TEMP_DIR      else $TMPDIR, else /tmp
// Relative values of the XDG and TMPDIR variables are ignored, as the XDG rules ask. The paths
// come back without a trailing separator and are not created.

#include <QString>

namespace platform {

class SpecialFolders
{
public:
    static QString windowsFolder();
    static QString systemFolder();
    static QString programsFolder();
    static QString temporaryBase();

    // Creates a private folder inside `base` (made with its missing parents when needed) and
    // returns its path; empty when it cannot be made or `preferredName` is not a single path
    // component. The folder is created exclusively with mode 0700: `preferredName` is used when
    // nothing at all exists under that name; when anything does (folder, file, symbolic link),
    // a fresh name made of `preferredName` and a random suffix is tried instead, so an existing
    // path is never reused or followed. An empty `preferredName` always gets a random name.
    static QString createPrivateTempDir(const QString& base, const QString& preferredName);
};

} // namespace platform
