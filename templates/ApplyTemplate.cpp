#include "templates/ApplyTemplate.h"

#include "explorer/ExplorerServices.h"
#include "operations/AddCommand.h"
#include "operations/NewArchiveCommand.h"
#include "platform/Paths.h"
#include "templates/TemplateStore.h"

#include <QDir>
#include <QFile>
#include <QSet>

using namespace Qt::StringLiterals;

namespace templates {

namespace {

// The archive the template writes: asked for, or the stored name (the template's own name when
// none is stored) taken from the current folder when it names none. Empty when cancelled.
QString archiveFor(ExplorerServices& services, const QString& name,
                   const TemplateSettings& settings)
{
    if (settings.Prompt) {
        const QString chosen =
            operations::AskArchiveName(services, u"New Archive"_s, services.ArchiveDir());
        // The save dialog has asked before naming an existing file: the template starts anew.
        if (!chosen.isEmpty() && QFile::exists(chosen)) QFile::remove(chosen);
        return chosen;
    }
    const QString archive = settings.ArchiveName.isEmpty() ? name : settings.ArchiveName;
    return QDir::current().absoluteFilePath(archive);
}

void setEngineOptions(TZipEngine& engine, const TemplateSettings& settings)
{
    engine.setUsePaths(settings.UsePaths);
    engine.setMoveFiles(settings.Move);
    engine.setRecurse(settings.Recurse);
    if (settings.Compression >= tcBest && settings.Compression <= tcNone)
        engine.setCompression(operations::CompressionForLevel(settings.Compression));
}

} // namespace

void AddRecursedFolders(QStringList& lines)
{
    QSet<QString> walked;
    const QStringList given = lines;
    for (const QString& line : given) {
        const QString folder = platform::RemoveTrailingSeparator(platform::FolderPart(line));
        if (folder.isEmpty() || walked.contains(folder)) continue;
        walked.insert(folder);
        operations::AddSubfolderMasks(folder, lines);
    }
}

int ActionForMethod(int method)
{
    switch (method) {
    case tmAdd:
        return operations::AddAll;
    case tmUpdate:
        return operations::AddUpdate;
    case tmFreshen:
        return operations::AddFreshen;
    default:
        return -1;
    }
}

void ApplyTemplate(ExplorerServices& services, const TemplateStore& store, const QString& name)
{
    // The list is read before anything else happens, so a template that cannot be used leaves
    // the open archive, and an archive chosen to be replaced, as they were.
    QStringList lines;
    QString error;
    if (!store.ReadList(name, lines, &error)) {
        services.ShowMessageDlg(u"Cannot read the file list of the template \""_s + name +
                                    u"\".\n"_s + error,
                                platform::BoxKind::Error);
        return;
    }
    const TemplateSettings settings = store.Read(name);
    const QString archive = archiveFor(services, name, settings);
    if (archive.isEmpty()) return;

    services.SetArchive(archive);
    services.RefreshContents();
    services.SetBusy(false);
    TZipEngine& engine = services.engine();
    setEngineOptions(engine, settings);
    if (engine.Recurse()) AddRecursedFolders(lines);
    const int action = ActionForMethod(settings.Method);
    if (action >= 0) operations::AddSelectedFiles(services, lines, action);
    services.SetBusy(true);
}

} // namespace templates
