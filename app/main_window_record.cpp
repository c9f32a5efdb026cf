/*
 * Describes the main window as constant data: its caption, size and frame buttons, and its
 * components in creation order. Each component has a kind, a role, a position, a text and the
 * handlers bound to its events. The loader creates the controls from these records, and an event
 * raised on a component reaches the handler that its bindings name.
 */
#include "app/main_window_record.h"

#include "acquire/fetch.h"
#include "actions/link_actions.h"
#include "actions/search.h"

#include <array>

namespace velmora {
namespace {

constexpr std::uint32_t kRed = 0x000000FF; // COLORREF of RGB(255, 0, 0)

// A binding pairs an event id with the handler that runs when the component raises that event.
constexpr std::array kSearchButtonBindings{EventBinding{EventId::Click, Bind<OnSearchClicked>()}};
constexpr std::array kFetchButtonBindings{EventBinding{EventId::Click, Bind<OnFetchClicked>()}};
// The list takes both pointer events: the event loop raises its double-click, and the window's
// NM_RCLICK notification raises its right click.
constexpr std::array kGameListBindings{
    EventBinding{EventId::RightClick, Bind<OnListRightClick>()},
    EventBinding{EventId::LeftDoubleClick, Bind<OnListDoubleClick>()},
};
// The menu is component 2 and hidden, so it stays out of the menu bar, and these items come back
// as commands 40200, 40201 and 40202.
constexpr std::array kContextMenuItems{
    MenuItemRecord{"打开链接", Bind<OnOpenLinkSelected>()},
    MenuItemRecord{"复制标题", Bind<OnCopyTitleSelected>()},
    MenuItemRecord{"复制链接", Bind<OnCopyLinkSelected>()},
};

// In record order, which is the order of creation.
constexpr std::array kComponents{
    ComponentRecord{.kind = ComponentKind::Label,
                    .role = Role::AuthorLabel,
                    .x = 672,
                    .y = 440,
                    .width = 144,
                    .height = 24,
                    .text = "作者：Quessel   版本：0.1",
                    .textColour = kRed,
                    .layout = TextLayout::SingleLineCentredVertically},
    ComponentRecord{.kind = ComponentKind::Label,
                    .role = Role::NoticeLabel,
                    .x = 624,
                    .y = 8,
                    .width = 120,
                    .height = 40,
                    .text = "游戏资源来源于网络\r\n作者仅收集\r\n请在下载24内删除",
                    .textColour = kRed,
                    .layout = TextLayout::WordBreak},
    ComponentRecord{.kind = ComponentKind::Menu,
                    .role = Role::ContextMenu,
                    .text = "菜单",
                    .hidden = true,
                    .items = kContextMenuItems},
    ComponentRecord{.kind = ComponentKind::PushButton,
                    .role = Role::SearchButton,
                    .x = 512,
                    .y = 8,
                    .width = 80,
                    .height = 32,
                    .tabStop = true,
                    .text = "标题查找",
                    .bindings = kSearchButtonBindings},
    ComponentRecord{.kind = ComponentKind::EditBox,
                    .role = Role::SearchBox,
                    .x = 280,
                    .y = 8,
                    .width = 216,
                    .height = 32,
                    .tabStop = true},
    ComponentRecord{.kind = ComponentKind::PushButton,
                    .role = Role::FetchButton,
                    .x = 32,
                    .y = 8,
                    .width = 184,
                    .height = 32,
                    .tabStop = true,
                    .text = "云端获取列表",
                    .bindings = kFetchButtonBindings},
    ComponentRecord{.kind = ComponentKind::ReportList,
                    .role = Role::GameList,
                    .x = 8,
                    .y = 56,
                    .width = 808,
                    .height = 384,
                    .tabStop = true,
                    .bindings = kGameListBindings},
};

} // namespace

// Width 831 and height 514 are the outer size, which creation and WM_GETMINMAXINFO keep. With
// maximizeBox false, the style adds only WS_SYSMENU and WS_MINIMIZEBOX to the fixed caption frame.
const WindowRecord kMainWindowRecord{
    .caption = "Velmora",
    .width = 831,
    .height = 514,
    .controlBox = true,
    .minimizeBox = true,
    .maximizeBox = false,
    .components = kComponents,
};

} // namespace velmora
