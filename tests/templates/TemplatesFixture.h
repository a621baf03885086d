#pragma once
// The explorer's window in its sandbox with the templates of its program: writing templates
// straight into the store, reading the registry back, and the windows of the templates feature.

#include "AddFixture.h"
#include "templates/TemplateStore.h"

class TemplatesFixture : public AddFixture
{
protected:
    TemplatesFixture() { newForm(); }

    // The store of the window's program, its lists in the sandbox's data folder.
    templates::TemplateStore store() const;
    // Saves a template as the editor would.
    void saveTemplate(const QString& name, const QString& folder, const QStringList& lines,
                      const templates::TemplateSettings& settings = {});
    bool keyExists(const QString& relative) const;
};
