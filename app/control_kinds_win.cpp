/*
 * Makes one child control of a form from its component record. Class, extended style and style
 * come from the form environment's kind table, and visibility, disabled state and tab stop come
 * from the record. Each control then gets the stock GUI font, and finally its kind's optional
 * setup hook runs.
 */
#include "app/control_kinds_win.h"

#include <string>

namespace velmora {
namespace {

// A control's id is this plus its component index, so component 3 gets id 1003.
constexpr int kFirstControlId = 1000;

DWORD CommonControlStyle(const ComponentRecord& c) {
    DWORD style = WS_CHILD;
    if (c.visible)
        style |= WS_VISIBLE;
    if (c.disabled)
        style |= WS_DISABLED;
    if (c.tabStop)
        style |= WS_TABSTOP;
    return style;
}

void SetUpEditBox(HWND edit, const ComponentRecord&) {
    ::SendMessageA(edit, EM_SETLIMITTEXT, 0, 0); // 0: the system's maximum
}

} // namespace

HFONT GuiFont() {
    return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

std::array<ControlKind, kComponentKindCount> StandardControlKinds() {
    // Kinds not set here keep a null class name, so CreateControl makes nothing for them until the
    // program fills them in.
    std::array<ControlKind, kComponentKindCount> kinds{};
    // Drawn by the window (WM_DRAWITEM), so that colour and text layout are exactly ours.
    kinds[static_cast<std::size_t>(ComponentKind::Label)] = {"STATIC", 0, SS_OWNERDRAW, nullptr};
    kinds[static_cast<std::size_t>(ComponentKind::PushButton)] = {
        "BUTTON", 0, BS_PUSHBUTTON | BS_CENTER | BS_VCENTER, nullptr};
    kinds[static_cast<std::size_t>(ComponentKind::EditBox)] = {
        "EDIT", WS_EX_CLIENTEDGE, ES_LEFT | ES_AUTOHSCROLL, SetUpEditBox};
    return kinds;
}

HWND CreateControl(const Form& form, std::size_t index) {
    const ComponentRecord& c = form.record->components[index];
    const ControlKind& kind = form.environment->KindOf(c.kind);
    if (c.kind == ComponentKind::Menu || !kind.className)
        return nullptr; // menus are not windows; see menus_win.h
    const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + index));
    const std::string text(c.text);
    HWND hwnd = ::CreateWindowExA(kind.exStyle, kind.className, text.c_str(),
                                  kind.style | CommonControlStyle(c), c.x, c.y, c.width, c.height,
                                  form.hwnd, id, form.environment->Instance(), nullptr);
    if (!hwnd)
        return nullptr;
    ::SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), FALSE);
    // The hook runs after the font is set, on a control that already exists.
    if (kind.setUp)
        kind.setUp(hwnd, c);
    return hwnd;
}

} // namespace velmora
