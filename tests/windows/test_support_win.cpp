#include "tests/windows/test_support_win.h"

#include "kit/gdi_scopes_win.h"
#include "kit/wide_text_win.h"

#include "app/bindings.h"
#include "app/main_window_record.h"
#include "demo/message_pump_win.h"
#include "ui/program_controls_win.h"

#include <commctrl.h>

namespace velmora::test {

FormEnvironment& TestEnvironment() {
    static FormEnvironment environment(::GetModuleHandleA(nullptr));
    static const bool kindsAdded = (AddProgramControlKinds(environment), true);
    (void)kindsAdded;
    return environment;
}

HWND ShownProgressWindow() {
    for (HWND hwnd = nullptr; (hwnd = ::FindWindowExA(nullptr, hwnd, "VelmoraForm", "导出中……"));) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(hwnd, &pid);
        if (pid == ::GetCurrentProcessId())
            return hwnd;
    }
    return nullptr;
}

HWND ShownProgressBar() {
    HWND window = ShownProgressWindow();
    return window ? ::FindWindowExA(window, nullptr, PROGRESS_CLASSA, nullptr) : nullptr;
}

HandlerContext WithList(const HandlerContext& c, ListPort& list) {
    return {list,    c.searchBox, c.desktop,    c.automation,
            c.files, c.progress,  c.drawNumber, c.listUrl};
}

void MainWindowTest::SetUp() {
    ASSERT_TRUE(TestEnvironment().Ready());
    TestEnvironment().SetEventSink([this](HandlerId handler, const PointerArgs& args) {
        events_.push_back({handler, list_ ? list_->SelectedRow() : -2, probe_ ? probe_() : 0});
        if (run_)
            RunHandler(handler, *run_, args);
    });
    form_ = TestEnvironment().Load(kMainWindowRecord);
    ASSERT_NE(form_, nullptr);
    hwnd_ = form_->hwnd;
    list_ = std::make_unique<GameListControl>(form_->Control(Role::GameList));
    ::SetForegroundWindow(hwnd_);
    PumpUntil([&] { return ::GetForegroundWindow() == hwnd_; }, 2000);
    PumpFor(50);
}

void MainWindowTest::TearDown() {
    if (hwnd_ && ::IsWindow(hwnd_))
        ::DestroyWindow(hwnd_);
    PumpFor(20);
    TestEnvironment().SetEventSink(nullptr);
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    for (;;) {
        HandlePendingMessages();
        if (done())
            return true;
        if (::GetTickCount64() >= deadline)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void PumpFor(int ms) {
    PumpUntil([] { return false; }, ms);
}

void ClickAt(POINT screen, bool right, int clicks) {
    ::SetCursorPos(screen.x, screen.y);
    PumpFor(30);
    for (int i = 0; i < clicks; ++i) {
        SendClick(screen, right);
        PumpFor(20);
    }
}

RECT ClientRectInParent(HWND child) {
    RECT rect{};
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::string WindowText(HWND hwnd) {
    return kit::WindowText(hwnd);
}

HWND WaitForWindow(const char* className, const char* caption, int timeoutMs) {
    const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    do {
        HWND hwnd = ::FindWindowA(className, caption);
        if (hwnd && ::IsWindowVisible(hwnd))
            return hwnd;
        ::Sleep(10);
    } while (::GetTickCount64() < deadline);
    return nullptr;
}

int BlackPixelsOfFirstRow(HWND list) {
    ::RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    RECT row{LVIR_BOUNDS, 0, 0, 0};
    ::SendMessageA(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    const kit::WindowDc dc(list);
    int count = 0;
    for (int y = row.top; y < row.bottom; ++y) {
        for (int x = 0; x < 300; ++x)
            count += ::GetPixel(dc.Get(), x, y) == RGB(0, 0, 0);
    }
    return count;
}

std::string BesideTestProgram(const char* fileName) {
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    folder.resize(folder.rfind('\\') + 1);
    return folder + fileName;
}

} // namespace velmora::test
