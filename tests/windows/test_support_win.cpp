/*
 * Provides the fixture and helpers for the Windows tests: a process-wide form environment, a
 * MainWindowTest fixture that loads MainWindow from a rewritten copy of its record, and utilities
 * for message pumping, clicks, window lookup, pixels and files. The copy replaces each bound
 * handler with a Recording<routine>. That binding forwards to the current fixture through
 * g_recording, which SetUp sets and TearDown clears. Record logs each event and runs the real
 * handler only when run_ is set. SetUp must load the form before building RecordingPorts, because
 * the ports read the form's controls.
 */
#include "tests/windows/test_support_win.h"

#include "kit/gdi_scopes_win.h"
#include "kit/wide_text_win.h"

#include "acquire/automation_win.h"
#include "acquire/fetch.h"
#include "acquire/files_win.h"
#include "actions/link_actions.h"
#include "actions/search.h"
#include "app/desktop_win.h"
#include "app/main_window_record.h"
#include "demo/message_pump_win.h"
#include "ui/program_controls_win.h"
#include "ui/progress_window_win.h"

#include <array>
#include <fstream>
#include <sstream>

#include <commctrl.h>

namespace velmora::test {

FormEnvironment& TestEnvironment() {
    static FormEnvironment environment(::GetModuleHandleA(nullptr));
    // The comma expression runs AddProgramControlKinds exactly once, right after the static
    // environment is built from the executable's module handle, without a separate flag.
    static const bool kindsAdded = (AddProgramControlKinds(environment), true);
    (void)kindsAdded;
    return environment;
}

HWND ShownProgressWindow() {
    // Walks the top-level VelmoraForm windows with the progress caption, each search resuming
    // after the previous match, and returns the first one owned by this process, so windows of
    // other processes are skipped.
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
    // The bar is the first child of the progress common-control class; the result is null when no
    // progress window is shown.
    return window ? ::FindWindowExA(window, nullptr, PROGRESS_CLASSA, nullptr) : nullptr;
}

HandlerContext WithList(const HandlerContext& c, ListPort& list) {
    // Every field is copied except the list; the initializer order must follow HandlerContext's
    // field order.
    return {list,    c.searchBox, c.desktop,    c.automation,
            c.files, c.progress,  c.drawNumber, c.listUrl};
}

namespace {

// Null outside SetUp and TearDown, and then the recording bindings do nothing.
MainWindowTest* g_recording = nullptr; // the test whose window is loaded

// Each routine gets its own instantiation, so the binding reports Bind<routine>() to the fixture.
template <auto routine> void Recording(HandlerContext&, const PointerArgs& args) {
    if (g_recording)
        g_recording->Record(Bind<routine>(), args);
}

// Each routine that MainWindow's record binds, and the binding that records it in its place.
constexpr std::array<std::pair<Handler, Handler>, 7> kRecordings{{
    {Bind<OnFetchClicked>(), Recording<OnFetchClicked>},
    {Bind<OnSearchClicked>(), Recording<OnSearchClicked>},
    {Bind<OnListRightClick>(), Recording<OnListRightClick>},
    {Bind<OnListDoubleClick>(), Recording<OnListDoubleClick>},
    {Bind<OnOpenLinkSelected>(), Recording<OnOpenLinkSelected>},
    {Bind<OnCopyTitleSelected>(), Recording<OnCopyTitleSelected>},
    {Bind<OnCopyLinkSelected>(), Recording<OnCopyLinkSelected>},
}};

// Linear lookup of a routine's recording twin; a routine missing from kRecordings fails the
// current test and yields null.
Handler RecordingOf(Handler bound) {
    for (const auto& [routine, recording] : kRecordings)
        if (routine == bound)
            return recording;
    ADD_FAILURE() << "a handler that the tests do not know is bound";
    return nullptr;
}

// MainWindow's record, places, texts and all, with recording bindings.
struct RecordingRecord {
    // Each component's bindings and menu items are rebuilt with recording handlers in
    // per-component vectors, then assigned back to the copied component.
    RecordingRecord() {
        const auto& source = kMainWindowRecord.components;
        components.assign(source.begin(), source.end());
        bindings.resize(source.size());
        items.resize(source.size());
        for (std::size_t i = 0; i < source.size(); ++i) {
            for (EventBinding binding : source[i].bindings)
                bindings[i].push_back({binding.event, RecordingOf(binding.handler)});
            for (MenuItemRecord item : source[i].items)
                items[i].push_back({item.caption, RecordingOf(item.handler)});
            components[i].bindings = bindings[i];
            components[i].items = items[i];
        }
        // Copying the whole record keeps places, texts and other fields; only components is
        // replaced.
        record = kMainWindowRecord;
        record.components = components;
    }
    std::vector<ComponentRecord> components;
    std::vector<std::vector<EventBinding>> bindings;
    std::vector<std::vector<MenuItemRecord>> items;
    WindowRecord record;
};

const WindowRecord& MainWindowRecordThatRecords() {
    // Built on first use; the reference stays valid for the rest of the process.
    static const RecordingRecord recording;
    return recording.record;
}

} // namespace

// The window's real ports, for the context that the environment hands every binding.
struct RecordingPorts {
    explicit RecordingPorts(Form* form)
        : list(form->Control(Role::GameList)), searchBox(form->Control(Role::SearchBox)),
          desktop(form) {}
    GameListControl list;
    Win32TextBox searchBox;
    Win32Desktop desktop;
    Win32Automation automation;
    Win32Files files;
    ProgressWindowControl progress{TestEnvironment().Loader()};
    // The last two context fields are left value-initialized.
    HandlerContext context{list, searchBox, desktop, automation, files, progress, {}, {}};
};

MainWindowTest::MainWindowTest() = default;
MainWindowTest::~MainWindowTest() = default;

void MainWindowTest::Record(Handler handler, const PointerArgs& args) {
    // The selection is read before the handler runs, so it is the row seen when the event was
    // raised. It is -2 when no list wrapper exists yet, and the probe value is 0 when no probe is
    // set.
    events_.push_back({handler, list_ ? list_->SelectedRow() : -2, probe_ ? probe_() : 0});
    if (run_)
        handler(*run_, args);
}

void MainWindowTest::SetUp() {
    ASSERT_TRUE(TestEnvironment().Ready());
    g_recording = this;
    // g_recording is set before Load, so events raised while the form is created are recorded too.
    form_ = TestEnvironment().Load(MainWindowRecordThatRecords());
    ASSERT_NE(form_, nullptr);
    ports_ = std::make_unique<RecordingPorts>(form_);
    TestEnvironment().SetHandlerContext(&ports_->context);
    hwnd_ = form_->hwnd;
    list_ = std::make_unique<GameListControl>(form_->Control(Role::GameList));
    ::SetForegroundWindow(hwnd_);
    // Waits up to 2000 ms for the window to reach the foreground, ignoring the result, then pumps
    // 50 ms more.
    PumpUntil([&] { return ::GetForegroundWindow() == hwnd_; }, 2000);
    PumpFor(50);
}

void MainWindowTest::TearDown() {
    if (hwnd_ && ::IsWindow(hwnd_))
        ::DestroyWindow(hwnd_);
    PumpFor(20);
    // The context is cleared only after the window is destroyed and its last messages pumped, and
    // before ports_ is freed, so no binding reaches freed ports.
    TestEnvironment().SetHandlerContext(nullptr);
    ports_.reset();
    g_recording = nullptr;
}

// Pending messages are handled before each check, so done is evaluated at least once even with a
// zero timeout. Between checks it waits up to 10 ms for new input; with 3000 ms, done is checked
// about every 10 ms until three seconds pass, then the call returns false.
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
    // A predicate that never holds makes PumpUntil pump for the whole time.
    PumpUntil([] { return false; }, ms);
}

// Pumps 30 ms after moving the cursor and 20 ms after each click, so clicks=2 sends two clicks 20
// ms apart.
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
        // Polls every 10 ms without handling messages. A null caption matches any title, and a
        // zero timeout still checks once.
        HWND hwnd = ::FindWindowA(className, caption);
        if (hwnd && ::IsWindowVisible(hwnd))
            return hwnd;
        ::Sleep(10);
    } while (::GetTickCount64() < deadline);
    return nullptr;
}

int BlackPixelsOfFirstRow(HWND list) {
    ::RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // LVM_GETITEMRECT takes the rectangle kind in left and the item index (0) in wParam.
    RECT row{LVIR_BOUNDS, 0, 0, 0};
    ::SendMessageA(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    const kit::WindowDc dc(list);
    int count = 0;
    // Counts exact RGB(0,0,0) pixels in the first 300 columns across the row's height.
    for (int y = row.top; y < row.bottom; ++y) {
        for (int x = 0; x < 300; ++x)
            count += ::GetPixel(dc.Get(), x, y) == RGB(0, 0, 0);
    }
    return count;
}

std::string FileBytes(const std::string& path) {
    // For a missing file the stream fails, nothing is read from its buffer, and the result is
    // empty.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::string BesideTestProgram(const char* fileName) {
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    // Keeps the folder and its trailing backslash: C:\t\tests.exe with a.exe gives C:\t\a.exe. A
    // path with no backslash gives just fileName, since npos + 1 is 0.
    folder.resize(folder.rfind('\\') + 1);
    return folder + fileName;
}

} // namespace velmora::test
