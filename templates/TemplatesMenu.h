#pragma once
// The Templates menu: "&Manage Templates", a separator, then one sub-menu per template folder
// holding its templates, rebuilt from the registry every time the menu opens. Templates are
// numbered as commands from 1224 on, over all folders in registry order; the first 101 can be
// chosen, later ones are shown but do nothing.

#include <QString>

class ExplorerServices;
class QMenu;

namespace templates {

class TemplateStore;

inline constexpr int FirstTemplateCommand = 1224;
inline constexpr int LastTemplateCommand = 1324;

// Rebuilds the folder sub-menus behind the menu's first separator.
void Templates1Click(ExplorerServices& services, QMenu& menu, const TemplateStore& store);

// The template with this running index, counted as the menu counts; empty when none.
QString TemplateNumber(const TemplateStore& store, int index);

// Applies the template a command number stands for; commands outside 1224..1324 do nothing.
void TemplateCommand(ExplorerServices& services, const TemplateStore& store, int command);

} // namespace templates
