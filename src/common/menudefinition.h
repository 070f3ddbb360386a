#pragma once

#include <QString>
#include <vector>

namespace pv {

// One entry of the main menu. `menu` is the top-level menu's component name, `submenu` the
// component name of the submenu holding the item (nullptr for items directly in the menu).
// Component names are data: the keys of the menu access rights and of the desktop cells.
struct MenuItemDefinition {
    const char* menu;
    const char* submenu;
    const char* component;
    const char* caption;
    bool separatorBefore = false;
};

struct MenuDefinition {
    const char* component;
    const char* caption;
};

// The top-level menus, in order.
const std::vector<MenuDefinition>& topLevelMenus();
// The submenus (component, caption), each placed in its top-level menu where its first item is.
const std::vector<MenuDefinition>& subMenus();
// Every command of the main menu, in order.
const std::vector<MenuItemDefinition>& menuItems();
// A command of the administrator's menu.
bool isAdministratorCommand(const QString& component);

} // namespace pv
