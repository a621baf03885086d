// Not a test: writes pictures of the main window with each of its menus open, and of the
// Configuration dialog and the about box, for the documentation.
//
//   explorer_screenshots OUTPUT_FOLDER ARCHIVE
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise, with its settings,
// temporary folders and desktop data in a scratch folder (the user's are not touched). An open
// menu is a window of its own, so each picture is the main window's with the menu's painted
// over it where it opened.

#include "explorer/ExplorerSettings.h"
#include "explorer/TExploreForm.h"
#include "explorer/TOptionForm.h"
#include "explorer/UnattendedDialogHandler.h"
#include "platform/Registry.h"
#include "templates/TemplateStore.h"
#include "widgets/TAboutBox.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using namespace Qt::StringLiterals;
using platform::RegistryRoot;

namespace {

void settle(int ms = 100)
{
    QTest::qWait(ms);
}

bool save(const QPixmap& picture, const QString& file)
{
    const bool saved = picture.save(file, "PNG");
    std::fprintf(stderr, "%s %s\n", saved ? "wrote" : "cannot write", qPrintable(file));
    return saved;
}

// The scratch store: the window at a size that shows the menus whole, details view, comments.
void seedSettings(const QString& programFile)
{
    const platform::Registry store;
    const QString key = ExplorerSettings::KeyFor(programFile);
    const QString defaults = ExplorerSettings::DefaultsKey(key);
    constexpr auto HKLM = RegistryRoot::LocalMachine;
    store.writeString(HKLM, key, u"Current Version"_s, ProgramVersion);
    const QList<std::pair<QString, int>> values{
        {u"Left"_s, 40},      {u"Top"_s, 40},        {u"Width"_s, 780}, {u"Height"_s, 500},
        {u"Splitter"_s, 200}, {u"DisplayType"_s, 4}, {u"FontSize"_s, 9}};
    for (const auto& [name, value] : values)
        store.writeInteger(HKLM, defaults, name, value);
    store.writeString(HKLM, defaults, u"FontName"_s, u"DejaVu Sans"_s);
    store.writeBool(HKLM, defaults, u"Comments"_s, true);
}

// Two template folders, so the Templates menu shows its folder sub-menus.
void seedTemplates(const QString& programFile)
{
    const templates::TemplateStore store(ExplorerSettings::KeyFor(programFile));
    const std::pair<QString, QString> seeds[] = {
        {u"Weekly"_s, u"Backups"_s}, {u"Daily Run"_s, u"Backups"_s}, {u"Photos"_s, u"Pictures"_s}};
    for (const auto& [name, folder] : seeds) {
        store.Write(name, folder, {});
        store.WriteList(name, {u"/home/ann/Documents/*.txt"_s});
    }
}

// The first sub-menu of a menu (looked for once it is open: some are built on opening).
QMenu* firstSubmenu(QMenu* menu)
{
    for (QAction* action : menu->actions())
        if (action->menu() != nullptr) return action->menu();
    return nullptr;
}

// The window with its open menus (a menu and its open sub-menus) painted where they opened.
QPixmap withMenus(TExploreForm& window, const QList<QMenu*>& menus)
{
    const QPixmap frame = window.grab();
    QRect bounds = frame.rect();
    for (const QMenu* menu : menus)
        bounds |= QRect(window.mapFromGlobal(menu->pos()), menu->size());
    QPixmap picture(bounds.size());
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, frame);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    for (QMenu* menu : menus) {
        const QPoint at = window.mapFromGlobal(menu->pos());
        painter.drawPixmap(at, menu->grab());
        painter.drawRect(QRect(at, menu->size()).adjusted(0, 0, -1, -1));
    }
    return picture;
}

} // namespace

int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: explorer_screenshots OUTPUT_FOLDER ARCHIVE\n");
        return 2;
    }
    const QString output = arguments[1];
    const QString archive = QFileInfo(arguments[2]).absoluteFilePath();
    QDir().mkpath(output);

    QTemporaryDir scratch;
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "WINTARN_TEMP_DIR"}) {
        const QString folder = scratch.filePath(QString::fromLatin1(variable));
        QDir().mkpath(folder);
        qputenv(variable, folder.toUtf8());
    }
    qputenv("WINTARN_REGISTRY", scratch.filePath(u"registry.db"_s).toUtf8());
    seedSettings(QCoreApplication::applicationFilePath());
    seedTemplates(QCoreApplication::applicationFilePath());
    UnattendedDialogHandler unattended;
    platform::Dialogs::setHandler(&unattended);

    TExploreForm window;
    window.SetArchive(archive);
    window.RefreshContents();
    window.show();
    settle(300);
    // The status texts and buttons follow at idle moments, which waiting here does not make.
    window.IdleUpdate();

    bool saved = true;
    const QList<std::pair<const char*, QString>> menus{{"File1", u"explorer-menu-file"_s},
                                                       {"Action1", u"explorer-menu-edit"_s},
                                                       {"View1", u"explorer-menu-view"_s},
                                                       {"Tools1", u"explorer-menu-templates"_s},
                                                       {"Help1", u"explorer-menu-help"_s}};
    auto* bar = window.findChild<QMenuBar*>(u"MainMenu1"_s);
    for (const auto& [name, file] : menus) {
        auto* menu = window.findChild<QMenu*>(QString::fromLatin1(name));
        bar->setActiveAction(menu->menuAction());
        settle();
        saved &= save(withMenus(window, {menu}), output + u'/' + file + u".png"_s);
        // View > Options, and the first folder of the Templates menu.
        const bool view = qstrcmp(name, "View1") == 0;
        QMenu* submenu = view                           ? window.findChild<QMenu*>(u"options1"_s)
                         : qstrcmp(name, "Tools1") == 0 ? firstSubmenu(menu)
                                                        : nullptr;
        const QString submenuFile = view ? u"view-options"_s : u"templates-folder"_s;
        if (submenu != nullptr) {
            menu->setActiveAction(submenu->menuAction());
            submenu->popup(
                menu->mapToGlobal(menu->actionGeometry(submenu->menuAction()).topRight()));
            settle();
            saved &= save(withMenus(window, {menu, submenu}),
                          output + u"/explorer-menu-"_s + submenuFile + u".png"_s);
            submenu->hide();
        }
        menu->hide();
        settle();
    }

    ConfigurationChoices choices;
    choices.Scanner = {u"/usr/bin/clamscan"_s, u"-r --log=%f %d"_s, false};
    TOptionForm configuration(choices, &window);
    configuration.show();
    settle();
    saved &= save(configuration.grab(), output + u"/explorer-configuration.png"_s);
    configuration.hide();

    TAboutBox about(&window);
    about.setProductName(u"Win Tarn ZIP Explorer"_s);
    about.setVersion(ProgramVersion);
    about.setComments(u"Shows a zip archive the way a file manager shows a disk."_s);
    about.show();
    settle();
    saved &= save(about.grab(), output + u"/explorer-about.png"_s);
    return saved ? 0 : 1;
}
