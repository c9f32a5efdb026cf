/*
 * Builds Win32 menus from menu components and gives each item a command number: 40000 plus
 * component times 100 plus item, which MenuChoiceOf turns back into the pair. The bar is created
 * at the first menu that is not hidden, and each popup passes to the bar once it is appended.
 */
#include "app/menus_win.h"

#include <string>

namespace velmora {
namespace {

constexpr UINT kFirstMenuCommand = 40000; // below the system commands of 0xF000 and up
// An item index of 100 or more would run into the next component's numbers.
constexpr UINT kMenuItemsPerComponent = 100;

UINT CommandOf(std::size_t component, std::size_t item) {
    // For example, component 2, item 1 gives 40000 + 201 = 40201.
    return kFirstMenuCommand + static_cast<UINT>(component * kMenuItemsPerComponent + item);
}

} // namespace

kit::UniqueMenu BuildMenu(const WindowRecord& record, std::size_t component) {
    kit::UniqueMenu menu(::CreatePopupMenu());
    if (!menu)
        return menu;
    const ComponentRecord& c = record.components[component];
    for (std::size_t item = 0; item < c.items.size(); ++item) {
        const std::string caption(c.items[item].caption);
        ::AppendMenuA(menu.Get(), MF_STRING, CommandOf(component, item), caption.c_str());
    }
    return menu;
}

kit::UniqueMenu BuildMenuBar(const WindowRecord& record) {
    kit::UniqueMenu bar;
    for (std::size_t component = 0; component < record.components.size(); ++component) {
        const ComponentRecord& c = record.components[component];
        if (c.kind != ComponentKind::Menu || c.hidden)
            continue;
        if (!bar)
            bar.Reset(::CreateMenu());
        kit::UniqueMenu popup = BuildMenu(record, component);
        const std::string text(c.text);
        if (bar && popup &&
            ::AppendMenuA(bar.Get(), MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup.Get()),
                          text.c_str()))
            popup.Release(); // the bar's now
    }
    return bar;
}

std::optional<MenuChoice> MenuChoiceOf(UINT command) {
    if (command < kFirstMenuCommand)
        return std::nullopt;
    // 40201 splits into 201 / 100 = component 2 and 201 % 100 = item 1.
    return MenuChoice{(command - kFirstMenuCommand) / kMenuItemsPerComponent,
                      static_cast<int>((command - kFirstMenuCommand) % kMenuItemsPerComponent)};
}

} // namespace velmora
