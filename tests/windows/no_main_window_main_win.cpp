// The program on a machine where its main window cannot be created: a hook of this thread
// refuses every window of the program's own class, as the system would refuse one it had no
// room for. Exit code: the program's own, or 2 when the exit routines ran after all (they
// release ClipboardText, which holds "kept" until then).
#include "app/clipboard_text.h"
#include "app/form_proc_win.h"
#include "app/program_win.h"

#include <cstring>

namespace {

LRESULT CALLBACK RefuseForms(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        const auto* create = reinterpret_cast<CBT_CREATEWNDA*>(lParam);
        const char* className = create->lpcs->lpszClass;
        if (!IS_INTRESOURCE(className) && std::strcmp(className, velmora::kFormClass) == 0)
            return 1; // not created
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    const HHOOK hook = ::SetWindowsHookExA(WH_CBT, RefuseForms, nullptr, ::GetCurrentThreadId());
    if (!hook)
        return 3;
    velmora::ClipboardText = "kept";
    const int code = velmora::RunProgram(instance, "http://127.0.0.1:8650/650.xlsx");
    ::UnhookWindowsHookEx(hook);
    return velmora::ClipboardText == "kept" ? code : 2;
}
