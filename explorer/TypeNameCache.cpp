#include "explorer/TypeNameCache.h"

QString TypeNameCache::typeName(const QString& extension)
{
    const auto found = m_names.constFind(extension);
    if (found != m_names.cend()) return *found;
    m_queryShell.setExtension(extension);
    const QString name = m_queryShell.GetTypeName();
    m_names.insert(extension, name);
    return name;
}
