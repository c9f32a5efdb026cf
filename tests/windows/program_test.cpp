// The real velmora.exe, started as its own process: how it ends.
#include "tests/windows/program_support_win.h"
#include "tests/windows/test_support_win.h"

#include "kit/handles_win.h"

#include <commctrl.h>

namespace velmora::test {
namespace {

// Clicking the search box puts the keyboard focus there before Esc is pressed; the process must
// then end by itself with code 0.
TEST(Program, EscInTheSearchBoxEndsTheProgramWithExitCodeZero) {
    Program program;
    ASSERT_TRUE(program.Started());
    HWND main = program.MainWindow();
    ASSERT_NE(main, nullptr);
    HWND searchBox = ChildOfClass(main, "Edit");
    ASSERT_NE(searchBox, nullptr);
    Foreground(main);
    RECT box{};
    ::GetWindowRect(searchBox, &box);
    // The click lands at the centre of the box in screen coordinates, as GetWindowRect gives them.
    ClickAt({(box.left + box.right) / 2, (box.top + box.bottom) / 2});
    PressKey(VK_ESCAPE);
    EXPECT_EQ(program.ExitCode(), 0);
}

TEST(Program, TheCloseBoxEndsTheProgramWithExitCodeZero) {
    Program program;
    HWND main = program.MainWindow();
    ASSERT_NE(main, nullptr);
    ::PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(program.ExitCode(), 0);
}

TEST(Program, AltF4EndsTheProgramWithExitCodeZero) {
    Program program;
    HWND main = program.MainWindow();
    ASSERT_NE(main, nullptr);
    Foreground(main);
    // F4 is pressed while Alt (VK_MENU) is held down.
    PressKey(VK_F4, {VK_MENU});
    EXPECT_EQ(program.ExitCode(), 0);
}

TEST(Program, AFetchWithoutASpreadsheetApplicationLeavesTheListEmptyAndShowsNothing) {
    // Once the server is unregistered, "Excel.Application" names nothing for the whole test; the
    // registration returns when unregistered goes out of scope at the end.
    SheetServerUnregistered unregistered;
    ASSERT_TRUE(unregistered.Done());
    Program program;
    HWND main = program.MainWindow();
    ASSERT_NE(main, nullptr);
    HWND fetch = ChildOfClass(main, "Button", 1); // FetchButton follows SearchButton
    ASSERT_EQ(WindowText(fetch), "云端获取列表");
    ::SendMessageA(fetch, BM_CLICK, 0, 0);
    ::SendMessageA(fetch, BM_CLICK, 0, 0); // the handler has run once the click returns
    HWND list = ChildOfClass(main, "SysListView32");
    EXPECT_EQ(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 0);
    // #32770 is the dialog class that message boxes use, so no message box may exist anywhere
    // after the failed fetch.
    EXPECT_EQ(::FindWindowA("#32770", nullptr), nullptr);
    ::PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.ExitCode(), 0);
}

TEST(Program, AUrlThatDoesNotEndInXlsxIsRefusedWithTheMessageBox) {
    Program program("velmora_wrong_extension.exe");
    HWND main = program.MainWindow();
    ASSERT_NE(main, nullptr);
    HWND fetch = ChildOfClass(main, "Button", 1);
    ASSERT_EQ(WindowText(fetch), "云端获取列表");
    ::PostMessageA(fetch, BM_CLICK, 0, 0); // posted: the box holds the program's thread
    // The box is found by the dialog class and its caption "提示".
    HWND box = WaitForWindow("#32770", "提示");
    ASSERT_NE(box, nullptr);
    std::vector<std::string> texts;
    bool icon = false;
    for (HWND child : ChildrenOfClass(box, "Static")) {
        if (!WindowText(child).empty())
            texts.push_back(WindowText(child));
        // An icon counts only when the static has the icon style, is shown and actually holds an
        // icon, so only a box that displays an icon fails the check.
        icon = icon || ((::GetWindowLongPtrA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
                        ::IsWindowVisible(child) && ::SendMessageA(child, STM_GETICON, 0, 0));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"文件后缀错误！"}));
    EXPECT_FALSE(icon);
    const std::vector<HWND> buttons = ChildrenOfClass(box, "Button");
    ASSERT_EQ(buttons.size(), 1u); // OK only
    HWND list = ChildOfClass(main, "SysListView32");
    ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(buttons[0]), BN_CLICKED),
                   reinterpret_cast<LPARAM>(buttons[0]));
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(box); }));
    EXPECT_EQ(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 0);
    ::PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.ExitCode(), 0);
}

TEST(Program, StartsWithTheFocusOnTheList) {
    Program program;
    HWND main = program.MainWindow();
    ASSERT_NE(main, nullptr);
    GUITHREADINFO info{sizeof info};
    DWORD thread = ::GetWindowThreadProcessId(main, nullptr);
    // The focus is read from the program's GUI thread information, because GetFocus sees only the
    // calling thread's focus; pumping gives the program time to set it.
    ASSERT_TRUE(PumpUntil([&] {
        return ::GetGUIThreadInfo(thread, &info) && info.hwndFocus &&
               info.hwndFocus == ChildOfClass(main, "SysListView32");
    }));
    ::PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.ExitCode(), 0);
}

TEST(Program, AMainWindowThatCannotBeCreatedGivesTheFatalErrorReportAndExitCodeMinusOne) {
    // The process is started by hand rather than through Program, so its handles outlive the box
    // and its exit code can be read afterwards; the two UniqueHandles close both handles.
    std::string command = "\"" + BesideTestProgram("velmora_no_main_window.exe") + "\"";
    STARTUPINFOA startup{sizeof startup};
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 nullptr, &startup, &process));
    const kit::UniqueHandle processHandle(process.hProcess), thread(process.hThread);
    // The fatal error report is a dialog titled "Velmora", and its error icon is looked for among
    // its static children.
    HWND box = WaitForWindow("#32770", "Velmora");
    ASSERT_NE(box, nullptr);
    bool hasErrorIcon = false;
    for (HWND child : ChildrenOfClass(box, "Static"))
        hasErrorIcon =
            hasErrorIcon || ((::GetWindowLongPtrA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
                             ::SendMessageA(child, STM_GETICON, 0, 0) != 0);
    EXPECT_TRUE(hasErrorIcon);
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_EQ(::WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    EXPECT_EQ(static_cast<int>(code), -1) << "2: the exit routines ran";
}

} // namespace
} // namespace velmora::test
