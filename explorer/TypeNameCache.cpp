#include "explorer/TypeNameCache.h"

QString TypeNameCache::typeName(const QString& extension)
{
    // A name without an extension is just a file (the association's pattern would give " File").
    if (extension.isEmpty() || extension == u".") return QStringLiteral("File");
    const auto found = m_names.constFind(extension);
    if (found != m_names.cend()) return *found;
    m_queryShell.setExtension(extension);
    const QString name = m_queryShell.GetTypeName();
    m_names.insert(extension, name);
    return name;
}
