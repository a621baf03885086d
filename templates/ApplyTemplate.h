#pragma once
// Building an archive from a template: the archive named by the template (or asked for) is
// opened or made, the engine takes the template's options, and the template's files are added
// with its method.

#include <QString>
#include <QStringList>

class ExplorerServices;

namespace templates {

class TemplateStore;

// Appends "<folder>/<sub>/*.*" for every folder below the folder of each line (deepest first);
// a folder named by several lines is walked once.
void AddRecursedFolders(QStringList& lines);

// The add action of the engine for a template's method; -1 for a method it does not know.
int ActionForMethod(int method);

void ApplyTemplate(ExplorerServices& services, const TemplateStore& store, const QString& name);

} // namespace templates
