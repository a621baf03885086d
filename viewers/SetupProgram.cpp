/*
 * Holds the ordered setup program names and matches file names against them without regard to
 * case, either one name at a time or by scanning a folder's files.
 */
#include "viewers/SetupProgram.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace viewers {

const QStringList& SetupProgramNames()
{
    static const QStringList names{u"setup.exe"_s, u"install.exe"_s, u"setup"_s,
                                   u"install"_s,   u"setup.sh"_s,    u"install.sh"_s};
    return names;
}

bool IsSetupProgramName(const QString& fileName)
{
    return SetupProgramNames().contains(fileName, Qt::CaseInsensitive);
}

QString FindSetupProgram(const QString& folder)
{
    // Names are matched without regard to case, as the archive may store "SETUP.EXE".
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    // Names drive the outer loop, so the list's order sets the priority: a folder holding both
    // install.exe and SETUP.EXE yields SETUP.EXE.
    for (const QString& name : SetupProgramNames()) {
        for (const QFileInfo& file : files)
            if (file.fileName().compare(name, Qt::CaseInsensitive) == 0)
                return file.absoluteFilePath();
    }
    return {};
}

} // namespace viewers
