/*
 * Helpers for the template tests. Each store() call builds a fresh TemplateStore keyed from the
 * running program's path, so the helpers and the tests reach the same stored data. saveTemplate
 * writes settings before the list, and keyExists looks under the store's templates key.
 */
#include "TemplatesFixture.h"

#include "explorer/ExplorerSettings.h"

#include <QCoreApplication>

templates::TemplateStore TemplatesFixture::store() const
{
    return templates::TemplateStore(
        ExplorerSettings::KeyFor(QCoreApplication::applicationFilePath()));
}

void TemplatesFixture::saveTemplate(const QString& name, const QString& folder,
                                    const QStringList& lines,
                                    const templates::TemplateSettings& settings)
{
    // If writing the settings fails, the assertion returns at once and no list is written.
    ASSERT_TRUE(store().Write(name, folder, settings));
    ASSERT_TRUE(store().WriteList(name, lines));
}

bool TemplatesFixture::keyExists(const QString& relative) const
{
    return platform::Registry().keyExists(platform::RegistryRoot::LocalMachine,
                                          store().TemplatesKey() + u'\\' + relative);
}
