// Window records: constant descriptions of a window and its components, with the handler
// routines bound to their events. The Win32 layer builds windows from them; portable code reads
// them for the tab order and the bindings.
#pragma once

#include "app/handler_context.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

namespace velmora {

enum class ComponentKind { Label, PushButton, EditBox, ReportList, ProgressBar, Menu };
inline constexpr std::size_t kComponentKindCount = 6;
static_assert(static_cast<std::size_t>(ComponentKind::Menu) + 1 == kComponentKindCount);

// Every control and menu of the program, by its role.
enum class Role {
    AuthorLabel,
    NoticeLabel,
    ContextMenu,
    SearchButton,
    SearchBox,
    FetchButton,
    GameList,
    ProgressBar,
};

// A handler routine as a record binds it: it gets the context, and the pointer arguments of
// the event, which only the double-click's handler takes.
using Handler = void (*)(HandlerContext&, const PointerArgs&);

// The routine itself, as a Handler: Bind<OnFetchClicked>(), Bind<OnListDoubleClick>().
template <auto routine> constexpr Handler Bind() {
    if constexpr (std::is_invocable_v<decltype(routine), HandlerContext&, const PointerArgs&>)
        return routine;
    else
        return [](HandlerContext& context, const PointerArgs&) { routine(context); };
}

// The events that components raise, by the numbers that the records use for them.
enum class EventId : int {
    Click = 0,
    RightClick = 5,
    LeftDoubleClick = -3,
    ItemChosen = 1000, // an item of a menu was chosen; its record names the handler
};

struct Event {
    EventId id;
    int item = -1; // ItemChosen: which item of the menu
};

// How a label lays out its text.
enum class TextLayout {
    SingleLineCentredVertically, // one line, centred vertically
    WordBreak,                   // from the top-left corner, wrapped at word boundaries
};

struct EventBinding {
    EventId event;
    Handler handler;
};

struct MenuItemRecord {
    std::string_view caption = {};
    Handler handler = nullptr;
};

struct ComponentRecord {
    ComponentKind kind;
    Role role;
    int x = 0, y = 0, width = 0, height = 0;
    bool visible = true;
    bool disabled = false;
    bool tabStop = false;
    int tabIndex = 0;
    std::string_view text = {};
    std::span<const EventBinding> bindings = {};
    // Labels: text colour as a COLORREF (0x00BBGGRR) and layout.
    std::uint32_t textColour = 0;
    TextLayout layout = TextLayout::WordBreak;
    // Menus: hidden from the menu bar (popped up only) or in it under their text, and their
    // items.
    bool hidden = false;
    std::span<const MenuItemRecord> items = {};
};

struct WindowRecord {
    std::string_view caption = {};
    int x = 50, y = 50; // recorded place, unused when centred
    int width = 0, height = 0;
    bool centred = true;
    bool controlBox = true;
    bool minimizeBox = false;
    bool maximizeBox = false;
    bool movable = true;
    bool alwaysOnTop = false;
    bool escCloses = true;
    bool visible = true;
    std::span<const ComponentRecord> components = {};
};

// The handler bound to `event` of `component`, or null: every event of every component, menu
// items included, finds its handler here.
Handler BoundHandler(const ComponentRecord& component, const Event& event);

// The component of `record` with `role`, or null.
const ComponentRecord* FindComponent(const WindowRecord& record, Role role);

} // namespace velmora
