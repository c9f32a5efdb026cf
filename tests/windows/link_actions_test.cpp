// Search, popup, clipboard, message box and shell, with the real window, input and clipboard.
#include "tests/windows/test_support_win.h"

#include "actions/link_actions.h"
#include "actions/search.h"
#include "app/clipboard_text.h"
#include "acquire/automation_win.h"
#include "acquire/files_win.h"
#include "app/desktop_win.h"
#include "ui/progress_window_win.h"

#include <commctrl.h>

#include <atomic>
#include <thread>

namespace velmora::test {
namespace {

std::string ClipboardBytes() {
    std::string text = "<unreadable>";
    if (!::OpenClipboard(nullptr))
        return text;
    if (HANDLE data = ::GetClipboardData(CF_TEXT)) {
        if (const char* bytes = static_cast<const char*>(::GlobalLock(data))) {
            text = bytes;
            ::GlobalUnlock(data);
        }
    } else {
        text = "<none>";
    }
    ::CloseClipboard();
    return text;
}

// The real desktop, except that links handed to the shell are recorded, not opened.
class RecordingDesktop final : public DesktopPort {
public:
    explicit RecordingDesktop(const Form* mainWindow) : real_(mainWindow) {}
    // The real box is shown, and the count only goes up once it has returned, that is, once the
    // box is closed.
    void ShowMessageBox(std::string_view text, std::uint32_t style,
                        std::string_view title) override {
        real_.ShowMessageBox(text, style, title);
        boxesClosed++;
    }
    bool CopyToClipboard(const std::string& text) override { return real_.CopyToClipboard(text); }
    void OpenWithHandler(std::string_view, const std::string& text) override {
        opened.push_back(text);
        openCount = static_cast<int>(opened.size());
        // A snapshot of how many boxes had closed when the link was opened; it stays -1 if nothing
        // was opened.
        boxesClosedAtOpen = boxesClosed;
    }
    void PopUpMenu(Role menu) override { real_.PopUpMenu(menu); }

    std::vector<std::string> opened;
    std::atomic<int> openCount{0}; // read by a helper thread
    int boxesClosed = 0;
    int boxesClosedAtOpen = -1;

private:
    Win32Desktop real_;
};

class LinkActions : public MainWindowTest {
protected:
    // Five rows are made with names in column 1 and example.org links in column 2. The draw and
    // the workbook address are left empty because these tests never fetch. run_ sends clicks on
    // the window to this context.
    void SetUp() override {
        MainWindowTest::SetUp();
        desktop_ = std::make_unique<RecordingDesktop>(form_);
        searchBox_ = std::make_unique<Win32TextBox>(Control(Role::SearchBox));
        context_ = std::make_unique<HandlerContext>(
            HandlerContext{*list_, *searchBox_, *desktop_, automation_, files_, progress_, {}, {}});
        run_ = context_.get();
        for (int i = 0; i < 5; ++i) {
            const int row = List().InsertRow();
            List().SetCellText(row, 1, "游戏" + std::to_string(i));
            List().SetCellText(row, 2, "https://example.org/g" + std::to_string(i));
        }
    }
    void TearDown() override {
        // ClipboardText is shared by the process, so it is emptied for the next test.
        ClipboardText.clear();
        MainWindowTest::TearDown();
    }

    POINT RowPoint(int row) {
        RECT rect{LVIR_BOUNDS, 0, 0, 0};
        ::SendMessageA(Control(Role::GameList), LVM_GETITEMRECT, row,
                       reinterpret_cast<LPARAM>(&rect));
        // The point is 60 pixels in from the row's left edge, at half its height, in screen
        // coordinates.
        POINT point{rect.left + 60, (rect.top + rect.bottom) / 2};
        ::ClientToScreen(Control(Role::GameList), &point);
        return point;
    }

    std::unique_ptr<RecordingDesktop> desktop_;
    std::unique_ptr<Win32TextBox> searchBox_;
    Win32Automation automation_;
    Win32Files files_;
    ProgressWindowControl progress_{TestEnvironment().Loader()};
    std::unique_ptr<HandlerContext> context_;
};

TEST_F(LinkActions, CopyPutsTheExactBytesOnTheClipboard) {
    Win32Desktop desktop(form_);
    // The texts include an empty string and one with a high byte, a comma and CR LF; each must
    // come back byte for byte.
    for (const std::string text : {"游戏,\x81\x61 link\r\n", "", "https://example.org/g1"}) {
        EXPECT_TRUE(desktop.CopyToClipboard(text));
        EXPECT_EQ(ClipboardBytes(), text);
    }
}

TEST_F(LinkActions, ACopyWhileAnotherProgramHoldsTheClipboardLeavesItAsItWas) {
    Win32Desktop desktop(form_);
    ASSERT_TRUE(desktop.CopyToClipboard("before"));
    // The helper program holds the clipboard for 3000 ms.
    std::string command = "\"" + BesideTestProgram("velmora_driver.exe") + "\" hold-clipboard 3000";
    STARTUPINFOA startup{sizeof startup};
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 nullptr, &startup, &process));
    // Wait until the other program has the clipboard.
    bool held = false;
    // Polls up to 600 times at 5 ms, about three seconds, until OpenClipboard fails. That failure
    // means the other program holds the clipboard. Each successful open is closed at once so the
    // helper can take the clipboard.
    for (int i = 0; i < 600 && !held; ++i) {
        held = !::OpenClipboard(nullptr);
        if (!held) {
            ::CloseClipboard();
            ::Sleep(5);
        }
    }
    ASSERT_TRUE(held);
    List().SetSelectedRow(1);
    // The copy into the system clipboard fails, yet ClipboardText still takes the link, and no box
    // is shown.
    OnCopyLinkSelected(*context_);
    EXPECT_EQ(ClipboardText, "https://example.org/g1");
    ::WaitForSingleObject(process.hProcess, 5000);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    // Once the helper has exited, the clipboard still holds what was there before.
    EXPECT_EQ(ClipboardBytes(), "before");
    EXPECT_EQ(::FindWindowA("#32770", nullptr), nullptr); // nothing shown
}

// The popup menu window, its menu and the cursor when it appeared, found from another thread.
struct SeenMenu {
    RECT rect{};
    POINT cursor{};
    std::vector<std::string> items;
};

SeenMenu LookAtMenu(HWND menuWindow) {
    SeenMenu seen;
    ::GetWindowRect(menuWindow, &seen.rect);
    ::GetCursorPos(&seen.cursor);
    // MN_GETHMENU gives the menu behind the popup window. Its captions are read by position into
    // 64 bytes each.
    HMENU menu = reinterpret_cast<HMENU>(::SendMessageA(menuWindow, MN_GETHMENU, 0, 0));
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        char caption[64] = {};
        ::GetMenuStringA(menu, i, caption, sizeof caption, MF_BYPOSITION);
        seen.items.push_back(caption);
    }
    return seen;
}

TEST_F(LinkActions, RightClickShowsTheThreeItemsAtTheCursorAndEscapeRunsNothing) {
    SeenMenu seen;
    std::atomic<bool> found{false};
    // The popup runs its own modal loop, so it is inspected and closed from a second thread while
    // the main thread pumps messages.
    std::thread helper([&] {
        if (HWND menu = WaitForWindow("#32768", nullptr)) {
            seen = LookAtMenu(menu);
            found = true;
            PressKey(VK_ESCAPE);
        }
    });
    ClickAt(RowPoint(2), true);
    PumpFor(300);
    helper.join();
    ASSERT_TRUE(found);
    EXPECT_EQ(seen.items, (std::vector<std::string>{"打开链接", "复制标题", "复制链接"}));
    // The menu's top-left corner must be three pixels right of and below the cursor.
    EXPECT_EQ(seen.rect.left, seen.cursor.x + 3);
    EXPECT_EQ(seen.rect.top, seen.cursor.y + 3);
    ASSERT_EQ(events_.size(), 1u); // the right click only
    EXPECT_EQ(events_[0].handler, Bind<OnListRightClick>());
    EXPECT_TRUE(::IsWindow(hwnd_)); // Escape closed the menu, not the window
}

TEST_F(LinkActions, CopyLinkChosenWithTheKeyboardPutsTheLinkOnTheClipboard) {
    std::thread helper([&] {
        if (WaitForWindow("#32768", nullptr)) {
            // From no highlighted item, three Down presses reach the third item and Return chooses
            // it. The events are then the right click followed by the copy-link handler.
            PressKey(VK_DOWN);
            PressKey(VK_DOWN);
            PressKey(VK_DOWN);
            PressKey(VK_RETURN);
        }
    });
    ClickAt(RowPoint(3), true);
    PumpUntil([&] { return events_.size() >= 2; });
    helper.join();
    ASSERT_EQ(events_.size(), 2u);
    EXPECT_EQ(events_[1].handler, Bind<OnCopyLinkSelected>());
    EXPECT_EQ(ClipboardBytes(), "https://example.org/g3");
    EXPECT_EQ(ClipboardText, "https://example.org/g3");
}

TEST_F(LinkActions, CopyTitleChosenWithTheMouseRunsAfterTheMenuHasClosed) {
    std::atomic<bool> menuGoneAtHandler{false};
    // probe_ reports 1 when a visible popup window exists at the moment the handler runs. The test
    // expects 0.
    probe_ = [] {
        return ::FindWindowA("#32768", nullptr) &&
                       ::IsWindowVisible(::FindWindowA("#32768", nullptr))
                   ? 1
                   : 0;
    };
    std::thread helper([&] {
        if (HWND menuWindow = WaitForWindow("#32768", nullptr)) {
            HMENU menu = reinterpret_cast<HMENU>(::SendMessageA(menuWindow, MN_GETHMENU, 0, 0));
            RECT item{};
            ::GetMenuItemRect(nullptr, menu, 1, &item);
            ClickAt({(item.left + item.right) / 2, (item.top + item.bottom) / 2});
        }
    });
    ClickAt(RowPoint(4), true);
    PumpUntil([&] { return events_.size() >= 2; });
    helper.join();
    ASSERT_EQ(events_.size(), 2u);
    EXPECT_EQ(events_[0].selectedRow, 4);
    EXPECT_EQ(events_[1].handler, Bind<OnCopyTitleSelected>());
    EXPECT_EQ(events_[1].probed, 0) << "the menu was still open when the handler ran";
    EXPECT_EQ(ClipboardBytes(), "游戏4");
}

// EnumChildWindows: the text of the message box's non-empty static control.
BOOL CALLBACK TakeStaticText(HWND child, LPARAM out) {
    char name[16] = {};
    ::GetClassNameA(child, name, sizeof name);
    const std::string text = WindowText(child);
    // Enumeration always continues, so the last non-empty static control found is the one kept.
    if (lstrcmpiA(name, "Static") == 0 && !text.empty())
        *reinterpret_cast<std::string*>(out) = text;
    return TRUE;
}

TEST_F(LinkActions, OpenLinkShowsTheBoxAndOpensTheLinkOnlyAfterOk) {
    std::string boxText;
    std::atomic<bool> openedBeforeOk{false};
    std::thread helper([&] {
        // One Down press chooses the first item. The helper then waits for the box by its title,
        // reads its text, and waits 200 ms before checking that nothing was opened while the box
        // was still up.
        if (!WaitForWindow("#32768", nullptr))
            return;
        PressKey(VK_DOWN);
        PressKey(VK_RETURN);
        HWND box = WaitForWindow("#32770", "信息：");
        if (!box)
            return;
        ::EnumChildWindows(box, TakeStaticText, reinterpret_cast<LPARAM>(&boxText));
        ::Sleep(200);
        openedBeforeOk = desktop_->openCount > 0;
        PressKey(VK_RETURN); // OK
    });
    ClickAt(RowPoint(1), true);
    PumpUntil([&] { return !desktop_->opened.empty(); }, 8000);
    helper.join();
    EXPECT_EQ(boxText, "链接为https://example.org/g1");
    ASSERT_EQ(desktop_->opened, (std::vector<std::string>{"https://example.org/g1"}));
    // One box had closed when the link was opened, so the open came after OK.
    EXPECT_EQ(desktop_->boxesClosedAtOpen, 1);
    EXPECT_FALSE(openedBeforeOk);
}

TEST_F(LinkActions, DoubleClickOpensTheRowsLinkAtOnce) {
    // A double click opens the link straight away, with no box before it.
    ClickAt(RowPoint(2), false, 2);
    PumpUntil([&] { return !desktop_->opened.empty(); });
    EXPECT_EQ(desktop_->opened, (std::vector<std::string>{"https://example.org/g2"}));
    EXPECT_EQ(desktop_->boxesClosed, 0);
}

// A scheme's "open" command in the prefix's classes, set for a test and put back as it was.
class HandlerRegistration {
public:
    // Walks down scheme\shell\open\command under HKLM Software\Classes and notes each key that was
    // missing. RegSetValueA then creates those keys along with the value.
    HandlerRegistration(const std::string& scheme, const std::string& command) {
        std::string path = "Software\\Classes";
        for (const char* part : {scheme.c_str(), "shell", "open", "command"}) {
            path += std::string("\\") + part;
            HKEY key = nullptr;
            if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) ==
                ERROR_SUCCESS) {
                ::RegCloseKey(key);
            } else {
                created_.push_back(path); // made here, removed again afterwards
            }
        }
        command_ = path;
        char old[1024] = {};
        LONG size = sizeof old;
        // The old value is only kept when the whole path already existed; size is passed in as the
        // buffer size and comes back as the length read.
        hadValue_ = created_.empty() &&
                    ::RegQueryValueA(HKEY_LOCAL_MACHINE, path.c_str(), old, &size) == ERROR_SUCCESS;
        old_ = old;
        ::RegSetValueA(HKEY_LOCAL_MACHINE, path.c_str(), REG_SZ, command.c_str(),
                       static_cast<DWORD>(command.size()));
    }
    // Puts back the old default value if there was one. The keys made here are then deleted
    // deepest first, because RegDeleteKeyA cannot remove a key that still has subkeys.
    ~HandlerRegistration() {
        if (hadValue_)
            ::RegSetValueA(HKEY_LOCAL_MACHINE, command_.c_str(), REG_SZ, old_.c_str(),
                           static_cast<DWORD>(old_.size()));
        for (auto path = created_.rbegin(); path != created_.rend(); ++path)
            ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, path->c_str());
    }
    HandlerRegistration(const HandlerRegistration&) = delete;
    HandlerRegistration& operator=(const HandlerRegistration&) = delete;

private:
    std::vector<std::string> created_;
    std::string command_, old_;
    bool hadValue_ = false;
};

// Links double-clicked in the list with the real desktop, so the real shell gets them. The
// program's folder is the working folder, as in the program; a marker program waits in a
// folder below it, where traversal links point; another copy of it is the registered handler
// of five of the six schemes (not "ed2k", which has none), and logs the links it is given.
class LinksThroughTheShell : public LinkActions {
protected:
    // The working folder is set to the program's folder. One copy of the marker sits in
    // link-target below it, and another copy is registered for five schemes with the link passed
    // quoted as "%1". realContext_ uses the real desktop, so links go to the shell.
    void SetUp() override {
        LinkActions::SetUp();
        programFolder_ = BesideTestProgram("");
        ::GetCurrentDirectoryA(MAX_PATH, previousFolder_);
        ::SetCurrentDirectoryA(programFolder_.c_str());
        const std::string marker = BesideTestProgram("velmora_link_marker.exe");
        ::CreateDirectoryA((programFolder_ + "link-target").c_str(), nullptr);
        target_ = programFolder_ + "link-target\\marker.exe";
        ASSERT_TRUE(::CopyFileA(marker.c_str(), target_.c_str(), FALSE));
        handler_ = programFolder_ + "link-handler.exe";
        ASSERT_TRUE(::CopyFileA(marker.c_str(), handler_.c_str(), FALSE));
        for (const char* path : {(target_ + ".log").c_str(), (handler_ + ".log").c_str()})
            ::DeleteFileA(path);
        for (const char* scheme : {"http", "https", "ftp", "magnet", "thunder"})
            handlers_.push_back(
                std::make_unique<HandlerRegistration>(scheme, "\"" + handler_ + "\" \"%1\""));
        realDesktop_ = std::make_unique<Win32Desktop>(form_);
        realContext_ = std::make_unique<HandlerContext>(HandlerContext{
            *list_, *searchBox_, *realDesktop_, automation_, files_, progress_, {}, {}});
        run_ = realContext_.get();
    }
    void TearDown() override {
        // The registrations are undone first, then the working folder is restored, and last the
        // copies, logs and folder are removed.
        handlers_.clear();
        ::SetCurrentDirectoryA(previousFolder_);
        for (const std::string& path : {target_, target_ + ".log", handler_, handler_ + ".log"})
            ::DeleteFileA(path.c_str());
        ::RemoveDirectoryA((programFolder_ + "link-target").c_str());
        LinkActions::TearDown();
    }

    void DoubleClickEach(const std::vector<std::string>& links) {
        // One row is made per link in column 2. Each row is scrolled into view and given 20 ms to
        // paint before RowPoint measures it for the double click.
        List().DeleteAllRows();
        for (const std::string& link : links)
            List().SetCellText(List().InsertRow(), 2, link);
        for (int row = 0; row < static_cast<int>(links.size()); ++row) {
            List().EnsureRowVisible(row);
            PumpFor(20);
            ClickAt(RowPoint(row), false, 2);
        }
    }

    std::unique_ptr<Win32Desktop> realDesktop_;
    std::string programFolder_, target_, handler_;
    char previousFolder_[MAX_PATH] = {};
    std::vector<std::unique_ptr<HandlerRegistration>> handlers_;
    std::unique_ptr<HandlerContext> realContext_;
};

TEST_F(LinksThroughTheShell, TraversalLinksNeverStartAProgramAndWebLinksReachTheirHandler) {
    // The marker's path without its drive, and the way up from the program's folder to it.
    const std::string fromRoot = target_.substr(2); // "\\...\\link-target\\marker.exe"
    // For each start and separator, three links are built. The first climbs sixteen ".." steps
    // toward the root and then follows the marker's path from the root. The second takes one ".."
    // and goes into link-target. The third goes into link-target from the working folder. For
    // example, "http:" with '/' gives "http:/link-target/marker.exe". In all, 11 starts, 2
    // separators and 3 forms make 66 links.
    std::vector<std::string> traversals;
    for (const char* start : {"http:", "https:", "ftp:", "magnet:", "ed2k:", "thunder:", "www.",
                              "WWW.example.com", "http://x", "thunder://", "www.x.org"}) {
        for (const char separator : {'\\', '/'}) {
            std::string up;
            for (int i = 0; i < 16; ++i)
                up += std::string("..") + separator;
            std::string below = "link-target" + std::string(1, separator) + "marker.exe";
            // The leading separator is dropped because one already follows the start.
            std::string deep = fromRoot.substr(1);
            for (char& c : deep)
                c = c == '\\' ? separator : c;
            traversals.push_back(start + std::string(1, separator) + up + deep);
            traversals.push_back(start + std::string(1, separator) + ".." + separator + below);
            traversals.push_back(start + std::string(1, separator) + below);
        }
    }
    const std::vector<std::string> legitimate{
        "http://example.org/g?id=1",      "HTTPS://example.org/a b",
        "ftp://files.example.org/g.zip",  "magnet:?xt=urn:btih:0123",
        "thunder://QUFodHRwOi8vYS5leGU=", "www.example.com/g/1"};
    std::vector<std::string> links = traversals;
    links.insert(links.end(), legitimate.begin(), legitimate.end());
    DoubleClickEach(links);
    // Every legitimate link reached its handler, as it was...
    const bool allArrived = PumpUntil(
        [&] {
            const std::string log = FileBytes(handler_ + ".log");
            for (const std::string& link : legitimate) {
                if (log.find("\"" + link + "\"") == std::string::npos)
                    return false;
            }
            return true;
        },
        15000);
    EXPECT_TRUE(allArrived) << FileBytes(handler_ + ".log");
    PumpFor(1000); // time for a program that a traversal started to leave its mark
    // ...and no traversal started the marker, under any allowed start.
    EXPECT_EQ(FileBytes(target_ + ".log"), "");
    EXPECT_EQ(::FindWindowA("#32770", nullptr), nullptr); // nothing was reported
}

TEST_F(LinksThroughTheShell, ASchemeWithoutAHandlerOpensNothing) {
    // ed2k has no registered handler, so neither a plain link nor a traversal starts anything or
    // shows a box.
    DoubleClickEach({"ed2k://|file|game.iso|1|0123|/", "ed2k:\\..\\link-target\\marker.exe"});
    PumpFor(1500);
    EXPECT_EQ(FileBytes(handler_ + ".log"), "");
    EXPECT_EQ(FileBytes(target_ + ".log"), "");
    EXPECT_EQ(::FindWindowA("#32770", nullptr), nullptr);
}

TEST_F(LinkActions, SearchSelectsFocusesAndShowsTheFoundRowOfAThousand) {
    HWND list = Control(Role::GameList);
    List().DeleteAllRows();
    // Only row 777 contains the search text, and 1000 rows are enough that it starts out of view.
    List().SetRedraw(false);
    for (int i = 0; i < 1000; ++i)
        List().SetCellText(List().InsertRow(), 1,
                           i == 777 ? "目标游戏" : "游戏" + std::to_string(i));
    List().SetRedraw(true);
    ::SetWindowTextA(Control(Role::SearchBox), "目标");
    ::SetFocus(Control(Role::SearchBox));
    ::SendMessageA(Control(Role::SearchButton), BM_CLICK, 0, 0);
    EXPECT_EQ(::GetFocus(), list);
    EXPECT_EQ(List().SelectedRow(), 777);
    EXPECT_EQ(::SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    EXPECT_EQ(::SendMessageA(list, LVM_GETITEMSTATE, 777, LVIS_SELECTED | LVIS_FOCUSED),
              LVIS_SELECTED | LVIS_FOCUSED);
    RECT row{LVIR_BOUNDS, 0, 0, 0}, client{};
    ::SendMessageA(list, LVM_GETITEMRECT, 777, reinterpret_cast<LPARAM>(&row));
    ::GetClientRect(list, &client);
    HWND header = reinterpret_cast<HWND>(::SendMessageA(list, LVM_GETHEADER, 0, 0));
    RECT headerRect{};
    ::GetWindowRect(header, &headerRect);
    // The found row must start below the header, which covers the top of the client area, and must
    // end inside the client area.
    EXPECT_GE(row.top, headerRect.bottom - headerRect.top);
    EXPECT_LE(row.bottom, client.bottom);
}

} // namespace
} // namespace velmora::test
