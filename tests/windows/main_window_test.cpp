// MainWindow as built from its record, checked against the real window and controls.
#include "tests/windows/test_support_win.h"

#include "kit/gdi_scopes_win.h"

#include <commctrl.h>

namespace velmora::test {
namespace {

using MainWindow = MainWindowTest;

// The code page and screen size are pinned first because the expected rectangle depends on them.
// Centring an 831x514 window on 1920x1080 gives left (1920-831)/2 = 544 (544.5 truncated) and top
// (1080-514)/2 = 283, so right = 544+831 = 1375 and bottom = 283+514 = 797.
TEST_F(MainWindow, IsCentredWithItsRecordedOuterSizeAndFixedFrame) {
    ASSERT_EQ(::GetACP(), 936u);
    ASSERT_EQ(::GetSystemMetrics(SM_CXSCREEN), 1920);
    ASSERT_EQ(::GetSystemMetrics(SM_CYSCREEN), 1080);
    RECT outer{};
    ::GetWindowRect(hwnd_, &outer);
    EXPECT_EQ(outer.left, 544);
    EXPECT_EQ(outer.top, 283);
    EXPECT_EQ(outer.right, 1375);
    EXPECT_EQ(outer.bottom, 797);

    const auto style = static_cast<DWORD>(::GetWindowLongPtrA(hwnd_, GWL_STYLE));
    // Masking with the three wanted bits and comparing to all three requires each of them, not
    // just one.
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX),
              DWORD{WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX});
    // A fixed frame means no sizing border and no maximise box; WS_CHILD must also be absent for a
    // top-level window.
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX | WS_CHILD), 0u);
    EXPECT_TRUE(style & WS_VISIBLE);
    EXPECT_EQ(::GetWindowLongPtrA(hwnd_, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(WindowText(hwnd_), "Velmora");
    EXPECT_EQ(::GetMenu(hwnd_), nullptr);
    EXPECT_EQ(::GetWindow(hwnd_, GW_OWNER), nullptr);
    EXPECT_EQ(::GetParent(hwnd_), nullptr);
    EXPECT_NE(::SendMessageA(hwnd_, WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(::SendMessageA(hwnd_, WM_GETICON, ICON_SMALL, 0), 0);
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(::SendMessageA(hwnd_, WM_GETFONT, 0, 0)),
              ::GetStockObject(DEFAULT_GUI_FONT));
    // The class brush is stored by the Windows convention of a system colour index plus one, not
    // as a brush handle.
    EXPECT_EQ(::GetClassLongPtrA(hwnd_, GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
}

TEST_F(MainWindow, CanBeMinimisedButNeitherMaximisedNorResized) {
    HMENU system = ::GetSystemMenu(hwnd_, FALSE);
    ASSERT_NE(system, nullptr);
    // GetMenuState returns -1 for a missing item, so this checks that Move exists before the next
    // line checks that it is enabled.
    EXPECT_NE(::GetMenuState(system, SC_MOVE, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_EQ(::GetMenuState(system, SC_MOVE, MF_BYCOMMAND) & MF_GRAYED, 0u);

    // A double click on the caption does not maximise a window without a maximise box.
    RECT outer{};
    ::GetWindowRect(hwnd_, &outer);
    ::SendMessageA(hwnd_, WM_NCLBUTTONDBLCLK, HTCAPTION,
                   MAKELPARAM(outer.left + 100, outer.top + 8));
    PumpFor(50);
    EXPECT_FALSE(::IsZoomed(hwnd_));
    RECT after{};
    ::GetWindowRect(hwnd_, &after);
    // The rectangle taken before the double click must be unchanged, so neither a maximise nor any
    // resize happened.
    EXPECT_TRUE(::EqualRect(&outer, &after));

    ::ShowWindow(hwnd_, SW_MINIMIZE);
    PumpFor(50);
    EXPECT_TRUE(::IsIconic(hwnd_));
    ::ShowWindow(hwnd_, SW_RESTORE);
    PumpFor(50);
    EXPECT_FALSE(::IsIconic(hwnd_));
    ::GetWindowRect(hwnd_, &after);
    // Restoring from minimised must bring back the same outer rectangle that the window had
    // before.
    EXPECT_TRUE(::EqualRect(&outer, &after));
}

// styleSet bits must all be present, styleClear bits must all be absent, and exStyleSet bits must
// all be present; bits in none of the masks are not checked.
struct ControlCase {
    Role role;
    const char* className;
    RECT place; // left, top, right, bottom in MainWindow's client area
    const char* text;
    DWORD styleSet;
    DWORD styleClear;
    DWORD exStyleSet;
};

TEST_F(MainWindow, ControlsHaveTheirRecordedPlacesTextsAndStyles) {
    constexpr DWORD kButton = BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | WS_TABSTOP;
    // The styleClear of BS_DEFPUSHBUTTON & ~BS_PUSHBUTTON isolates the default-button bit, so
    // neither button may be the dialog's default.
    const ControlCase cases[] = {
        {Role::AuthorLabel,
         "Static",
         {672, 440, 816, 464},
         "作者：Quessel   版本：0.1",
         SS_OWNERDRAW,
         WS_TABSTOP | WS_BORDER,
         0},
        {Role::NoticeLabel,
         "Static",
         {624, 8, 744, 48},
         "游戏资源来源于网络\r\n作者仅收集\r\n请在下载24内删除",
         SS_OWNERDRAW,
         WS_TABSTOP | WS_BORDER,
         0},
        {Role::SearchButton,
         "Button",
         {512, 8, 592, 40},
         "标题查找",
         kButton,
         BS_DEFPUSHBUTTON & ~BS_PUSHBUTTON,
         0},
        {Role::SearchBox,
         "Edit",
         {280, 8, 496, 40},
         "",
         ES_AUTOHSCROLL | WS_TABSTOP,
         ES_NOHIDESEL | ES_READONLY | ES_PASSWORD | ES_UPPERCASE | ES_LOWERCASE | ES_MULTILINE |
             ES_CENTER | ES_RIGHT,
         WS_EX_CLIENTEDGE},
        {Role::FetchButton,
         "Button",
         {32, 8, 216, 40},
         "云端获取列表",
         kButton,
         BS_DEFPUSHBUTTON & ~BS_PUSHBUTTON,
         0},
        {Role::GameList,
         "SysListView32",
         {8, 56, 816, 440},
         "",
         WS_CLIPSIBLINGS | WS_CLIPCHILDREN | LVS_REPORT | LVS_SINGLESEL | WS_TABSTOP,
         WS_BORDER | LVS_SHOWSELALWAYS | LVS_EDITLABELS | LVS_SORTASCENDING | LVS_SORTDESCENDING |
             LVS_NOCOLUMNHEADER | LVS_NOSORTHEADER | LVS_OWNERDATA,
         WS_EX_CLIENTEDGE},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.className);
        HWND control = Control(c.role);
        ASSERT_NE(control, nullptr);
        char className[64] = {};
        ::GetClassNameA(control, className, sizeof className);
        // The comparison is case-insensitive, because class names can come back in a different
        // case from the name used to register them.
        EXPECT_STRCASEEQ(className, c.className);
        // The place is the control's rectangle in its parent's client coordinates, so it matches
        // the table directly; on a mismatch the actual four values are streamed.
        const RECT place = ClientRectInParent(control);
        EXPECT_TRUE(::EqualRect(&place, &c.place))
            << place.left << "," << place.top << "," << place.right << "," << place.bottom;
        EXPECT_EQ(WindowText(control), c.text);
        const auto style = static_cast<DWORD>(::GetWindowLongPtrA(control, GWL_STYLE));
        EXPECT_EQ(style & c.styleSet, c.styleSet);
        EXPECT_EQ(style & c.styleClear, 0u);
        // Every control must be a visible child that is not disabled, whatever its own style masks
        // say.
        EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE | WS_DISABLED), DWORD{WS_CHILD | WS_VISIBLE});
        const auto exStyle = static_cast<DWORD>(::GetWindowLongPtrA(control, GWL_EXSTYLE));
        EXPECT_EQ(exStyle & c.exStyleSet, c.exStyleSet);
        EXPECT_EQ(reinterpret_cast<HGDIOBJ>(::SendMessageA(control, WM_GETFONT, 0, 0)),
                  ::GetStockObject(DEFAULT_GUI_FONT));
    }
    EXPECT_EQ(WindowText(Control(Role::NoticeLabel)).size(), 48u);
    // This role is expected to have no window while the test runs.
    EXPECT_EQ(Control(Role::ContextMenu), nullptr); // hidden: no menu bar, popped up on demand
}

TEST_F(MainWindow, SearchBoxHasNoLimitOfItsOwnAndStartsEmpty) {
    HWND box = Control(Role::SearchBox);
    // The bound accepts the edit control's largest default limit or anything above it, so any
    // narrowing by the program fails.
    EXPECT_GE(static_cast<DWORD>(::SendMessageA(box, EM_GETLIMITTEXT, 0, 0)), 0x7FFFFFFEu);
    // Both values start at 1 so that a reply that leaves them unwritten cannot pass as an empty
    // selection at 0.
    DWORD start = 1, end = 1;
    ::SendMessageA(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 0u);
}

// Counts pixels of a colour in a window's area of the screen.
int CountPixels(HWND hwnd, COLORREF colour) {
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    // The redraw above is synchronous, so the pixels read below come from a fresh paint rather
    // than whatever was on screen.
    RECT rect{};
    ::GetClientRect(hwnd, &rect);
    const kit::WindowDc dc(hwnd);
    int count = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x)
            count += ::GetPixel(dc.Get(), x, y) == colour;
    }
    return count;
}

TEST_F(MainWindow, LabelsDrawRedTextOnTheButtonFaceColour) {
    for (Role role : {Role::AuthorLabel, Role::NoticeLabel}) {
        HWND label = Control(role);
        RECT rect{};
        ::GetClientRect(label, &rect);
        // GetClientRect always gives left and top as 0, so right times bottom is the whole client
        // area.
        const int area = rect.right * rect.bottom;
        const int red = CountPixels(label, RGB(255, 0, 0));
        const int face = CountPixels(label, ::GetSysColor(COLOR_BTNFACE));
        // More than 20 pure red pixels shows that the text was painted in red rather than the
        // default text colour.
        EXPECT_GT(red, 20);
        // More than half the area in the button face colour shows that the background is that
        // colour rather than the window colour.
        EXPECT_GT(face, area / 2);
    }
}

TEST_F(MainWindow, NoticeLabelStartsEachLineOfItsTextOnANewRow) {
    // Three lines of red text: three bands of rows holding red pixels, from the top.
    HWND label = Control(Role::NoticeLabel);
    ::RedrawWindow(label, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    RECT rect{};
    ::GetClientRect(label, &rect);
    const kit::WindowDc dc(label);
    int bands = 0, firstRedRow = -1;
    bool inBand = false;
    // A band starts on each red row that follows a non-red row. For example, red rows 2 to 12,
    // clear rows 13 to 15 and red rows 16 to 26 give bands = 2 and firstRedRow = 2.
    for (int y = 0; y < rect.bottom; ++y) {
        bool red = false;
        // The row scan stops at its first red pixel, because one is enough to mark the row.
        for (int x = 0; x < rect.right && !red; ++x)
            red = ::GetPixel(dc.Get(), x, y) == RGB(255, 0, 0);
        if (red && firstRedRow < 0)
            firstRedRow = y;
        if (red && !inBand)
            ++bands;
        inBand = red;
    }
    EXPECT_GE(bands, 2); // the label is 40 pixels high: the third line may be cut off
    // The first red row is within the top six rows, so the text is drawn from the top and not
    // centred vertically.
    EXPECT_LT(firstRedRow, 6);
}

TEST_F(MainWindow, FocusStartsOnGameListAndTabCyclesTheTabOrder) {
    // Starting from GameList, Tab wraps to FetchButton and visits each control once before
    // returning to GameList.
    const Role forward[] = {Role::FetchButton, Role::SearchBox, Role::SearchButton, Role::GameList};
    ASSERT_EQ(::GetFocus(), Control(Role::GameList));
    for (Role role : forward) {
        PressKey(VK_TAB);
        EXPECT_TRUE(PumpUntil([&] { return ::GetFocus() == Control(role); }))
            << static_cast<int>(role);
    }
    // Shift+Tab walks the same cycle in reverse and ends back on GameList.
    const Role backward[] = {Role::SearchButton, Role::SearchBox, Role::FetchButton,
                             Role::GameList};
    for (Role role : backward) {
        PressKey(VK_TAB, {VK_SHIFT});
        EXPECT_TRUE(PumpUntil([&] { return ::GetFocus() == Control(role); }))
            << static_cast<int>(role);
    }
    EXPECT_EQ(WindowText(Control(Role::SearchBox)), ""); // no tab character typed
}

// When the main window is activated again, its focus must return to SearchBox, not to a default
// control.
TEST_F(MainWindow, ActivationAgainHandsTheFocusBackToTheControlThatHadIt) {
    ::SetFocus(Control(Role::SearchBox));
    HWND other = ::CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE | WS_CAPTION, 0, 0,
                                   200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    ::SetForegroundWindow(other);
    ASSERT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == other; }));
    EXPECT_NE(::GetFocus(), Control(Role::SearchBox));
    ::SetForegroundWindow(hwnd_);
    EXPECT_TRUE(PumpUntil([&] { return ::GetFocus() == Control(Role::SearchBox); }));
    ::DestroyWindow(other);
}

// A screen point of the window's frame where hit-testing gives `part`.
POINT FramePart(HWND hwnd, LRESULT part) {
    RECT outer{};
    ::GetWindowRect(hwnd, &outer);
    // The scan covers the top 40 rows from the right edge leftwards in steps of 2, where the
    // caption and its buttons lie, and returns the first point whose hit test matches.
    for (LONG y = outer.top; y < outer.top + 40; y += 2) {
        for (LONG x = outer.right - 1; x > outer.left; x -= 2) {
            if (::SendMessageA(hwnd, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == part)
                return {x, y};
        }
    }
    // On a miss the test records a failure and returns {0, 0}, so the following click lands
    // somewhere harmless instead of the test crashing.
    ADD_FAILURE() << "no frame part " << part;
    return {};
}

// Minimised with a real click on its minimise box, then restored as the taskbar restores a
// window: the focus comes back to the control that had it, whatever was active meanwhile.
TEST_F(MainWindow, RestoringAfterMinimisingHandsTheFocusBackToTheControlThatHadIt) {
    enum class Between { Nothing, DesktopClicked, OtherWindowActivated };
    WNDCLASSA plain{};
    plain.lpfnWndProc = ::DefWindowProcA;
    plain.hInstance = ::GetModuleHandleA(nullptr);
    plain.lpszClassName = "VelmoraTestOther";
    ::RegisterClassA(&plain);
    HWND other =
        ::CreateWindowExA(0, plain.lpszClassName, "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 1500,
                          100, 300, 200, nullptr, nullptr, plain.hInstance, nullptr);
    ASSERT_NE(other, nullptr);
    // Four controls times three in-between cases makes twelve rounds; each round first makes the
    // main window active again.
    for (Role role : {Role::GameList, Role::FetchButton, Role::SearchBox, Role::SearchButton}) {
        for (Between between :
             {Between::Nothing, Between::DesktopClicked, Between::OtherWindowActivated}) {
            SCOPED_TRACE(testing::Message() << "control " << static_cast<int>(role) << ", between "
                                            << static_cast<int>(between));
            ::SetForegroundWindow(hwnd_);
            ASSERT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == hwnd_; }));
            // Waiting past the double-click time keeps this click from pairing with the previous
            // round's click.
            PumpFor(static_cast<int>(::GetDoubleClickTime()) + 50); // no double clicks
            const RECT place = ClientRectInParent(Control(role));
            POINT centre{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
            ::ClientToScreen(hwnd_, &centre);
            ClickAt(centre);
            ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == Control(role); }));

            PumpFor(static_cast<int>(::GetDoubleClickTime()) + 50);
            // The minimise box is clicked with real input, so the window goes through the same
            // path as a user's click.
            ClickAt(FramePart(hwnd_, HTMINBUTTON));
            ASSERT_TRUE(PumpUntil([&] { return ::IsIconic(hwnd_) != FALSE; }));
            if (between == Between::DesktopClicked)
                ClickAt({1000, 60});
            if (between == Between::OtherWindowActivated) {
                ClickAt(FramePart(other, HTCAPTION));
                EXPECT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == other; }));
            }
            PumpFor(50);

            ::SendMessageA(hwnd_, WM_SYSCOMMAND, SC_RESTORE, 0);
            ASSERT_TRUE(PumpUntil([&] { return !::IsIconic(hwnd_); }));
            EXPECT_TRUE(PumpUntil([&] { return ::GetFocus() == Control(role); }))
                << "the focus is on " << ::GetFocus() << ", the window is " << hwnd_ << ", it kept "
                << form_->lastFocus;
            events_.clear(); // the buttons were never clicked
        }
    }
    ::DestroyWindow(other);
    ::UnregisterClassA(plain.lpszClassName, plain.hInstance);
}

TEST_F(MainWindow, EnterAndF1OnAButtonDoNothingAndSpaceClicksIt) {
    ::SetFocus(Control(Role::SearchButton));
    PressKey(VK_RETURN);
    PressKey(VK_F1);
    PumpFor(100);
    // Neither key may raise an event while a button has the focus.
    EXPECT_TRUE(events_.empty());
    PressKey(VK_SPACE);
    ASSERT_TRUE(PumpUntil([&] { return !events_.empty(); }));
    // Space on a focused button produces its click, so the first recorded event is the search
    // handler.
    EXPECT_EQ(events_[0].handler, Bind<OnSearchClicked>());
}

TEST_F(MainWindow, ButtonClicksRaiseTheirBoundHandlers) {
    ::SendMessageA(Control(Role::FetchButton), BM_CLICK, 0, 0);
    ::SendMessageA(Control(Role::SearchButton), BM_CLICK, 0, 0);
    // SendMessage is synchronous, so both events are recorded in click order before this check,
    // without any pumping.
    ASSERT_EQ(events_.size(), 2u);
    EXPECT_EQ(events_[0].handler, Bind<OnFetchClicked>());
    EXPECT_EQ(events_[1].handler, Bind<OnSearchClicked>());
}

TEST_F(MainWindow, EscInTheSearchBoxClosesTheWindow) {
    ::SetFocus(Control(Role::SearchBox));
    PressKey(VK_ESCAPE);
    // Closing destroys the window, which is why the test waits for IsWindow to fail rather than
    // for the window to hide.
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(hwnd_); }));
}

TEST_F(MainWindow, EscWithAModifierDoesNotClose) {
    ::SetFocus(Control(Role::SearchBox));
    PressKey(VK_ESCAPE, {VK_SHIFT});
    PressKey(VK_ESCAPE, {VK_CONTROL});
    PumpFor(150);
    // Esc with Shift or Control held must leave the window open.
    EXPECT_TRUE(::IsWindow(hwnd_));
}

} // namespace
} // namespace velmora::test

namespace velmora::test {
namespace {

// Run on an 800x600 virtual desktop by small_screen_test.sh, not in the ordinary suite.
TEST_F(MainWindowTest, DISABLED_OnAn800x600ScreenStartsPartlyOffItAndIsNotMovedBack) {
    ASSERT_EQ(::GetSystemMetrics(SM_CXSCREEN), 800);
    ASSERT_EQ(::GetSystemMetrics(SM_CYSCREEN), 600);
    RECT outer{};
    ::GetWindowRect(hwnd_, &outer);
    // The same 831x514 window centred on 800x600 gives left (800-831)/2 = -15 (-15.5 truncated)
    // and top (600-514)/2 = 43, so the left edge sits off screen and stays there.
    EXPECT_EQ(outer.left, -15);
    EXPECT_EQ(outer.top, 43);
    // Width and height are unchanged from the large screen: the window is neither shrunk nor
    // clamped to fit.
    EXPECT_EQ(outer.right - outer.left, 831);
    EXPECT_EQ(outer.bottom - outer.top, 514);
}

} // namespace
} // namespace velmora::test
