// What the windows of the program share: the window class, the icons, the kinds of control,
// the handlers' context, and the count of live windows that ends the event loop.
#include "app/control_kinds_win.h"
#include "app/form_proc_win.h"
#include "app/form_win.h"

#include <commctrl.h>

namespace velmora {
namespace {

kit::UniqueIcon LoadProgramIcon(HINSTANCE instance, int widthMetric, int heightMetric) {
    return kit::UniqueIcon(static_cast<HICON>(::LoadImageA(instance, "DEFAULT_ICON", IMAGE_ICON,
                                                           ::GetSystemMetrics(widthMetric),
                                                           ::GetSystemMetrics(heightMetric), 0)));
}

} // namespace

FormEnvironment::FormEnvironment(HINSTANCE instance)
    : instance_(instance), bigIcon_(LoadProgramIcon(instance, SM_CXICON, SM_CYICON)),
      smallIcon_(LoadProgramIcon(instance, SM_CXSMICON, SM_CYSMICON)),
      kinds_(StandardControlKinds()) {
    INITCOMMONCONTROLSEX controls{sizeof controls,
                                  ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = FormProc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kFormClass;
    // One environment a process: it owns the class while it lives.
    ready_ = ::RegisterClassExA(&wc) != 0;
}

FormEnvironment::~FormEnvironment() {
    if (ready_)
        ::UnregisterClassA(kFormClass, instance_);
}

const ControlKind& FormEnvironment::KindOf(ComponentKind kind) const {
    return kinds_[static_cast<std::size_t>(kind)];
}

void FormEnvironment::SetControlKind(ComponentKind kind, const ControlKind& how) {
    kinds_[static_cast<std::size_t>(kind)] = how;
}

void FormEnvironment::FormCreated() {
    ++liveForms_;
}

void FormEnvironment::GiveIcons(HWND hwnd) const {
    ::SendMessageA(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.Get()));
    ::SendMessageA(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.Get()));
}

void FormEnvironment::FormDestroyed() {
    if (--liveForms_ == 0 && loopEntered_)
        ::PostQuitMessage(0);
}

} // namespace velmora
