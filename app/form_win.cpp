// Loading a window from its record by the window rules, and the way from a window and an event
// to the handler that the record binds.
#include "app/form_win.h"

#include "app/control_kinds_win.h"
#include "app/form_proc_win.h"
#include "app/menus_win.h"
#include "app/window_rules.h"

#include <exception>
#include <memory>

namespace velmora {
namespace {

DWORD WindowStyle(const WindowRecord& record) {
    DWORD style = WS_OVERLAPPED | WS_CAPTION; // fixed single frame: no WS_THICKFRAME
    if (record.controlBox)
        style |= WS_SYSMENU;
    if (record.minimizeBox)
        style |= WS_MINIMIZEBOX;
    if (record.maximizeBox)
        style |= WS_MAXIMIZEBOX;
    return style;
}

} // namespace

HWND Form::Control(Role role) const {
    for (std::size_t i = 0; i < record->components.size(); ++i) {
        if (record->components[i].role == role)
            return controls[i];
    }
    return nullptr;
}

int Form::ComponentOf(HWND child) const {
    if (!child)
        return -1;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (controls[i] == child)
            return static_cast<int>(i);
    }
    return -1;
}

Form* FormEnvironment::Load(const WindowRecord& record) {
    if (!ready_)
        return nullptr;
    const Point origin =
        record.centred ? CentredOrigin(::GetSystemMetrics(SM_CXSCREEN),
                                       ::GetSystemMetrics(SM_CYSCREEN), record.width, record.height)
                       : Point{record.x, record.y};
    auto form = std::make_unique<Form>();
    form->environment = this;
    form->record = &record;
    form->controls.assign(record.components.size(), nullptr);
    const std::string caption(record.caption);
    kit::UniqueMenu menuBar = BuildMenuBar(record);
    HWND hwnd =
        ::CreateWindowExA(record.alwaysOnTop ? WS_EX_TOPMOST : 0, kFormClass, caption.c_str(),
                          WindowStyle(record), origin.x, origin.y, record.width, record.height,
                          nullptr, menuBar.Get(), instance_, form.get());
    if (!hwnd)
        return nullptr;
    menuBar.Release(); // the window's now
    Form* loaded = form.release();
    loaded->ownedByWindow = true; // freed at WM_NCDESTROY
    if (record.controlBox && !record.movable)
        ::DeleteMenu(::GetSystemMenu(hwnd, FALSE), SC_MOVE, MF_BYCOMMAND);
    GiveIcons(hwnd);
    ::SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), FALSE);
    for (std::size_t i = 0; i < record.components.size(); ++i)
        loaded->controls[i] = CreateControl(*loaded, i);
    if (record.visible)
        ::ShowWindow(hwnd, SW_SHOW);
    return loaded;
}

Form* FormOfWindow(HWND hwnd) noexcept {
    // Only a window of ours has FormProc as its window procedure: another process's window
    // gives something else, and other windows keep something else in their user data.
    if (!hwnd || ::GetWindowLongPtrA(hwnd, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(FormProc))
        return nullptr;
    return reinterpret_cast<Form*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

namespace {

// The one guard: no exception leaves a handler. One that a handler lets go is traced for a
// debugger, without allocating (memory may be short), and dropped; the program goes on with
// its next message.
void RunGuarded(Handler handler, HandlerContext& context, const PointerArgs& args) noexcept {
    try {
        handler(context, args);
    } catch (const std::exception& e) {
        ::OutputDebugStringA("velmora: handler failed: ");
        ::OutputDebugStringA(e.what());
        ::OutputDebugStringA("\n");
    } catch (...) {
        ::OutputDebugStringA("velmora: handler failed\n");
    }
}

} // namespace

void RaiseEvent(const Form& form, int component, const Event& event,
                const PointerArgs& args) noexcept {
    if (component < 0 || static_cast<std::size_t>(component) >= form.record->components.size())
        return;
    const Handler handler =
        BoundHandler(form.record->components[static_cast<std::size_t>(component)], event);
    if (handler && form.environment->Context())
        RunGuarded(handler, *form.environment->Context(), args);
}

} // namespace velmora
