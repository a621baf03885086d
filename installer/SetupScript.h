#pragma once
// Reading the setup script setup.inf (an INI file, read through platform::ProfileFile) into the
// install settings.

#include "installer/InstallSettings.h"

namespace SetupScript {

// Reads every key the script knows into `settings`: the [Boot] flags, [Product], [Bitmaps],
// [TextFiles] and the lists [InstallFiles], [WindowsFiles], [SystemFiles] (File0..File30),
// [LocalKey] and [CurrentKey] (Key0..Key30); a list ends at its first missing or empty key.
// A destination written for another system (a drive letter or '\') becomes
// ~/.local/opt/<its last folder name> (see ProposedDestination). False, with nothing changed,
// when the file does not exist.
bool Read(const QString& path, TInstallSettings& settings);

// A flag's value: decimal, or hexadecimal with "0x"/"0X"; anything that is not a number is 0.
bool FlagValue(const QString& text);

// The destination to propose for the script's DestDir: a path of this system (starting with
// '/' or "~/") is kept (with "~" expanded); one of another system ("C:\Apps\Tool", "Apps\Tool")
// becomes <home>/.local/opt/<its last folder name, else productName>. Empty stays empty.
QString ProposedDestination(const QString& scriptValue, const QString& productName,
                            const QString& home);

} // namespace SetupScript
