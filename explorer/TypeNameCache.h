#pragma once
// Type descriptions for the file list's Type column, asked of the association component once
// per extension and kept until clear() (the window clears it at every re-listing, so a changed
// association shows up then).

#include "viewers/TATShell.h"

#include <QHash>
#include <QString>

class TypeNameCache
{
public:
    // The description for an extension with its dot (".txt"; "" for a name without one).
    QString typeName(const QString& extension);
    void clear() { m_names.clear(); }

private:
    viewers::TATShell m_queryShell;
    QHash<QString, QString> m_names;
};
