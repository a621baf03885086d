#pragma once
// The setup program of an archive: what Install starts after unpacking and what makes the
// Install command available for the folder on show.
//
// The names, in the order they are tried: "setup.exe" and "install.exe" (which the desktop may
// have a handler for), then this platform's own "setup", "install", "setup.sh", "install.sh".

#include <QString>
#include <QStringList>

namespace viewers {

const QStringList& SetupProgramNames();

// The name is one of SetupProgramNames, compared without regard to case.
bool IsSetupProgramName(const QString& fileName);

// The first of SetupProgramNames that exists as a file in `folder`, names compared without
// regard to case (its path); empty when none.
QString FindSetupProgram(const QString& folder);

} // namespace viewers
