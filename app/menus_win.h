// Menus from their records: a hidden menu pops up, any other stands in the window's menu bar.
// A chosen item comes back to the window as WM_COMMAND with a number that names the menu's
// component and the item, and is raised as that component's ItemChosen event.
#pragma once

#include "app/form_win.h"

#include <optional>

namespace velmora {

// The items of the menu that is component `component` of the record, for a popup or a bar.
kit::UniqueMenu BuildMenu(const WindowRecord& record, std::size_t component);

// The menu bar of the record's menus that are not hidden; none when every menu is hidden.
kit::UniqueMenu BuildMenuBar(const WindowRecord& record);

// The component and item that a menu command number names.
struct MenuChoice {
    std::size_t component;
    int item;
};
std::optional<MenuChoice> MenuChoiceOf(UINT command);

} // namespace velmora
