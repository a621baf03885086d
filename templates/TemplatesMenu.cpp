/*
 * Fills a menu with one sub-menu per template folder each time it opens, and turns a chosen
 * command number back into a template to apply. Templates1Click first removes the sub-menus it
 * tagged on the last opening. It shows the separator only when the store has folders, then numbers
 * every template from FirstTemplateCommand on, across folders in store order. TemplateNumber walks
 * the same contents to turn a running index back into a name. TemplateCommand checks the range
 * before applying the template.
 */
#include "templates/TemplatesMenu.h"

#include "templates/ApplyTemplate.h"
#include "templates/TemplateStore.h"

#include <QApplication>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace templates {

namespace {

// Marks the sub-menus this builder added, so the next opening can take them away again.
const char* const FolderMenuProperty = "templateFolderMenu";

// Returns the first separator already in the menu, or appends one when there is none, so repeated
// openings reuse one separator instead of piling up new ones.
QAction* separatorOf(QMenu& menu)
{
    for (QAction* action : menu.actions())
        if (action->isSeparator()) return action;
    return menu.addSeparator();
}

void removeFolderMenus(QMenu& menu)
{
    // actions() returns a list copy, so removing actions inside the loop does not disturb the
    // walk; only sub-menus carrying the marker property are removed, leaving fixed entries such as
    // Manage Templates in place.
    for (QAction* action : menu.actions()) {
        QMenu* folderMenu = action->menu();
        if (folderMenu == nullptr || !folderMenu->property(FolderMenuProperty).toBool()) continue;
        menu.removeAction(action);
        delete folderMenu;
    }
}

} // namespace

void Templates1Click(ExplorerServices& services, QMenu& menu, const TemplateStore& store)
{
    // Paired with restoreOverrideCursor at the end; there is no early return between them, so the
    // cursor is always restored.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    removeFolderMenus(menu);
    const QList<TemplateFolder> contents = store.Contents();
    separatorOf(menu)->setVisible(!contents.isEmpty());
    // Numbers run on across folders: with two templates in the first folder and three in the
    // second, they get 1224 and 1225, then 1226 to 1228.
    int command = FirstTemplateCommand;
    for (const auto& [folder, names] : contents) {
        // An empty folder gets no sub-menu but also uses no numbers, so numbering still matches
        // TemplateNumber, which subtracts its size of zero.
        if (names.isEmpty()) continue;
        auto* folderMenu = new QMenu(folder, &menu);
        folderMenu->setProperty(FolderMenuProperty, true);
        for (const QString& name : names) {
            QAction* item = folderMenu->addAction(name);
            item->setData(command);
            // The store and command are captured by value and services by reference, so services
            // must outlive the menu; the menu as context object drops the connection when the menu
            // goes.
            QObject::connect(item, &QAction::triggered, &menu, [&services, store, command] {
                TemplateCommand(services, store, command);
            });
            ++command;
        }
        menu.addMenu(folderMenu);
    }
    QApplication::restoreOverrideCursor();
}

QString TemplateNumber(const TemplateStore& store, int index)
{
    for (const auto& [folder, names] : store.Contents()) {
        // Subtracts each folder's size until the index falls inside one: with folders of 2 and 3
        // templates, index 3 is past the first folder, becomes 1, and returns the second folder's
        // second name; an index past every folder gives an empty string.
        if (index < names.size()) return names[index];
        index -= int(names.size());
    }
    return QString();
}

void TemplateCommand(ExplorerServices& services, const TemplateStore& store, int command)
{
    // Commands above LastTemplateCommand still have menu items but return here, so only the first
    // 101 templates can be applied.
    if (command < FirstTemplateCommand || command > LastTemplateCommand) return;
    const QString name = TemplateNumber(store, command - FirstTemplateCommand);
    if (!name.isEmpty()) ApplyTemplate(services, store, name);
}

} // namespace templates
