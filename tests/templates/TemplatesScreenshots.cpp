// Not a test: writes pictures of the Template Manager (a folder's templates and a template's
// settings) and of the template editor, for the documentation.
//
//   templates_screenshots OUTPUT_FOLDER
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise, with its registry store,
// desktop data and template lists in a scratch folder (the user's are not touched).

#include "ScreenshotTool.h"
#include "explorer/ExplorerSettings.h"
#include "explorer/TExploreForm.h"
#include "explorer/UnattendedDialogHandler.h"
#include "templates/TEditTempForm.h"
#include "templates/TTempManForm.h"
#include "widgets/TPathTreeView.h"

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using templates::TemplateSettings;
using templates::TemplateStore;

namespace {

// Seeds two folders, "backups" with two templates and "pictures" with one. The results of Write
// and WriteList are not checked.
void seedTemplates(const TemplateStore& store)
{
    struct Seed
    {
        QString name, folder;
        TemplateSettings settings;
        QStringList lines;
    };
    const Seed seeds[] = {
        {u"Weekly"_s,
         u"backups"_s,
         {u"/srv/backup/weekly.zip"_s, false, 1, 0, true, false, true},
         {u"/home/ann/Documents/*.odt"_s, u"/home/ann/Documents/*.txt"_s, u"/home/ann/.bashrc"_s}},
        {u"daily run"_s,
         u"backups"_s,
         {QString(), true, 0, 1, false, false, false},
         {u"/home/ann/Projects/*.*"_s}},
        {u"Photos"_s,
         u"pictures"_s,
         {u"photos.zip"_s, false, 2, 3, true, false, true},
         {u"/home/ann/Pictures/*.jpg"_s}},
    };
    for (const Seed& seed : seeds) {
        store.Write(seed.name, seed.folder, seed.settings);
        store.WriteList(seed.name, seed.lines);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The platform is set before QApplication is built, because the plugin is chosen when it is
    // constructed. A value already in the environment wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    const QString out =
        testsupport::prepareScreenshotRun(argc, argv, "templates_screenshots", scratch);
    // An empty output folder ends the run with exit code 2, before anything is written.
    if (out.isEmpty()) return 2;
    // Points home, config, data and the temp folder into the scratch folder before any window or
    // store exists.
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "WINTARN_TEMP_DIR"})
        qputenv(variable, scratch.filePath(QString::fromLatin1(variable)).toUtf8());
    UnattendedDialogHandler unattended;
    platform::Dialogs::setHandler(&unattended);

    TExploreForm window;
    // The store uses the window's own settings key, so the manager and editor built on this window
    // read the seeded templates.
    const TemplateStore store(window.SettingsKey());
    seedTemplates(store);

    bool ok = true;
    {
        templates::TTempManForm manager(window, store);
        auto* tree = manager.findChild<TPathTreeView*>(u"PathTreeView1"_s);
        // child(0) is the "backups" folder because folder nodes are sorted and "backups" comes
        // before "pictures".
        QTreeWidgetItem* backups = tree->root()->child(0);
        tree->setCurrentItem(backups);
        manager.findChild<QListWidget*>(u"ListBox1"_s)->item(1)->setSelected(true);
        ok &= testsupport::shoot(manager, out + u"/template-manager.png"_s);
        // The sorted children of "backups" are "Daily Run" then "Weekly", so child(1) selects
        // Weekly for the settings picture.
        tree->setCurrentItem(backups->child(1));
        ok &= testsupport::shoot(manager, out + u"/template-manager-settings.png"_s);
    }
    {
        templates::TEditTempForm editor(window, store);
        editor.FillFolders();
        editor.LoadTemplate(u"Weekly"_s);
        ok &= testsupport::shoot(editor, out + u"/template-editor.png"_s);
    }
    // Each shot's result is combined with &=, so a single failed picture makes the exit code 1.
    return ok ? 0 : 1;
}
