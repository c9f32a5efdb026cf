// ProgressWindow and its bar, and the loader with the real list, bar and files.
#include "tests/windows/test_support_win.h"

#include "acquire/csv_loader.h"
#include "acquire/files_win.h"
#include "kit/gdi_scopes_win.h"
#include "ui/progress_bar_win.h"
#include "ui/progress_rules.h"
#include "ui/progress_window_win.h"

#include <commctrl.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace velmora::test {
namespace {

// Fixture built on MainWindowTest with a ProgressWindowControl made from the environment's loader.
// TearDown destroys any progress window that is still shown before the main window goes, so each
// test starts with none.
class ProgressWindow : public MainWindowTest {
protected:
    void TearDown() override {
        if (HWND window = ShownProgressWindow())
            ::DestroyWindow(window);
        MainWindowTest::TearDown();
    }

    // PBM_GETRANGE with FALSE returns the upper limit of the range; the check with TRUE below
    // reads the lower limit.
    std::int32_t Maximum() const {
        return static_cast<std::int32_t>(
            ::SendMessageA(ShownProgressBar(), PBM_GETRANGE, FALSE, 0));
    }
    std::int32_t Position() const {
        return static_cast<std::int32_t>(::SendMessageA(ShownProgressBar(), PBM_GETPOS, 0, 0));
    }

    ProgressWindowControl progress_{TestEnvironment().Loader()};
};

// Highlighted pixels along the middle row of the bar, read from the screen itself: what the
// window has drawn, and also what has reached the display.
int FilledPixels(HWND bar) {
    RECT client{};
    ::GetClientRect(bar, &client);
    POINT row{0, client.bottom / 2};
    ::ClientToScreen(bar, &row);
    // The strip is copied from the whole screen, so the count is what actually reached the display
    // at the bar's place.
    const kit::WindowDc screen(nullptr);
    const kit::UniqueDc memory(::CreateCompatibleDC(screen.Get()));
    const kit::UniqueGdiObject strip(::CreateCompatibleBitmap(screen.Get(), client.right, 1));
    const kit::SelectionScope selected(memory.Get(), strip.Get());
    ::BitBlt(memory.Get(), 0, 0, client.right, 1, screen.Get(), row.x, row.y, SRCCOPY);
    int filled = 0;
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    for (int x = 0; x < client.right; ++x)
        filled += ::GetPixel(memory.Get(), x, 0) == highlight;
    return filled;
}

// The bar's columns that the window's client area shows: the record places the bar 632 pixels
// wide at x = 8 in a window whose client area is narrower, so its right end is cut off.
int VisibleColumns(HWND bar) {
    RECT parent{};
    ::GetClientRect(::GetParent(bar), &parent);
    ::MapWindowPoints(::GetParent(bar), bar, reinterpret_cast<POINT*>(&parent), 2);
    RECT client{};
    ::GetClientRect(bar, &client);
    // For example, a 632-pixel bar at x = 8 in a client area 628 wide gives min(632, 620) - max(0,
    // -8) = 620 visible columns.
    return std::min(client.right, parent.right) - std::max(0L, parent.left);
}

int BarWidth(HWND bar) {
    RECT client{};
    ::GetClientRect(bar, &client);
    return client.right;
}

TEST_F(ProgressWindow, IsBuiltFromItsRecord) {
    ASSERT_TRUE(progress_.ShowProgressWindow());
    HWND window = ShownProgressWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(::IsWindowVisible(window));
    EXPECT_EQ(::GetForegroundWindow(), window);
    RECT outer{};
    ::GetWindowRect(window, &outer);
    // The window is centred on a 1920 by 1080 screen: (1920 - 644) / 2 = 638 and (1080 - 61) / 2 =
    // 509.
    EXPECT_EQ(outer.left, (1920 - 644) / 2);
    EXPECT_EQ(outer.top, (1080 - 61) / 2);
    EXPECT_EQ(outer.right - outer.left, 644);
    EXPECT_EQ(outer.bottom - outer.top, 61);
    const auto style = static_cast<DWORD>(::GetWindowLongPtrA(window, GWL_STYLE));
    EXPECT_EQ(style & WS_CAPTION, DWORD{WS_CAPTION});
    // The window has a caption but no system menu, sizing frame or maximize box, so the only ways
    // to close it are the ones the program gives.
    EXPECT_EQ(style & (WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX), 0u);
    EXPECT_EQ(WindowText(window), "导出中……");
    EXPECT_EQ(::GetWindow(window, GW_OWNER), nullptr);
    EXPECT_EQ(::GetSystemMenu(window, FALSE), nullptr);

    HWND bar = ShownProgressBar();
    char className[64] = {};
    ::GetClassNameA(bar, className, sizeof className);
    EXPECT_STREQ(className, "msctls_progress32");
    const RECT place = ClientRectInParent(bar);
    // The rectangle is given as left, top, right, bottom, so the bar is 632 by 24 pixels at (8, 8)
    // in the window.
    const RECT expected{8, 8, 640, 32};
    EXPECT_TRUE(::EqualRect(&place, &expected));
    EXPECT_TRUE(::GetWindowLongPtrA(bar, GWL_EXSTYLE) & WS_EX_STATICEDGE);
    EXPECT_FALSE(::GetWindowLongPtrA(bar, GWL_STYLE) & (WS_TABSTOP | PBS_VERTICAL));
    EXPECT_EQ(::SendMessageA(bar, PBM_GETRANGE, TRUE, 0), 0);
    EXPECT_EQ(Maximum(), 100);
    EXPECT_EQ(Position(), 0);
}

TEST_F(ProgressWindow, TheBarShowsTheFractionAtOnceAfterEveryOperation) {
    ASSERT_TRUE(progress_.ShowProgressWindow());
    HWND bar = ShownProgressBar();
    const int width = BarWidth(bar);
    // Each step sets either the maximum or the position and states what the bar reports
    // afterwards. The position is clamped into 0..maximum, and a negative maximum counts as 0. The
    // position 7, reported as 0 under a maximum of 0, is still stored: it comes back once the
    // maximum grows to 5000000.
    struct Step {
        bool maximum; // else position
        std::int32_t value;
        std::int32_t expectedMaximum, expectedPosition;
    } const steps[] = {
        {true, 100000, 100000, 0},
        {false, 50000, 100000, 50000},
        {false, 100000, 100000, 100000},
        {false, 250000, 100000, 100000}, // above the maximum: a full bar
        {false, -5, 100000, 0},          // negative counts as 0
        {false, 33333, 100000, 33333},
        {true, -3, 0, 0}, // a maximum of 0: nothing filled
        {false, 7, 0, 0},
        {true, 5000000, 5000000, 7}, // the stored position comes back into range
        {false, 2500000, 5000000, 2500000},
        {false, 4999999, 5000000, 4999999},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.value));
        if (step.maximum)
            progress_.SetProgressMaximum(step.value);
        else
            progress_.SetProgressPosition(step.value);
        // No message is handled before the screen is read.
        EXPECT_EQ(Maximum(), step.expectedMaximum);
        EXPECT_EQ(Position(), step.expectedPosition);
        // The bar can light only the columns its window shows, so the expected count is
        // FilledWidth capped at VisibleColumns.
        EXPECT_EQ(FilledPixels(bar),
                  std::min(VisibleColumns(bar),
                           FilledWidth(width, 0, step.expectedMaximum, step.expectedPosition)));
    }
}

// The middle row of the bar's visible columns, as its window holds them now.
std::vector<COLORREF> BarRow(HWND bar, HDC dc) {
    // Only the visible columns are copied, so the row is exactly VisibleColumns long.
    const int width = VisibleColumns(bar);
    RECT client{};
    ::GetClientRect(bar, &client);
    const kit::UniqueDc memory(::CreateCompatibleDC(dc));
    const kit::UniqueGdiObject strip(::CreateCompatibleBitmap(dc, width, 1));
    {
        // The scope ends before GetDIBits runs, so the bitmap is no longer selected into the
        // memory DC when its bits are read.
        const kit::SelectionScope selected(memory.Get(), strip.Get());
        ::BitBlt(memory.Get(), 0, 0, width, 1, dc, 0, client.bottom / 2, SRCCOPY);
    }
    BITMAPINFO info{};
    // The DIB is 32 bits per pixel, one row of width pixels; each RGBQUAD, stored blue first, is
    // rebuilt as a COLORREF so it can be compared with system colours.
    info.bmiHeader = {sizeof info.bmiHeader, width, 1, 1, 32, BI_RGB};
    std::vector<RGBQUAD> pixels(static_cast<std::size_t>(width));
    ::GetDIBits(memory.Get(), static_cast<HBITMAP>(strip.Get()), 0, 1, pixels.data(), &info,
                DIB_RGB_COLORS);
    std::vector<COLORREF> row;
    for (const RGBQUAD& pixel : pixels)
        row.push_back(RGB(pixel.rgbRed, pixel.rgbGreen, pixel.rgbBlue));
    return row;
}

// Before each change of position the bar is painted over with a colour of its own; afterwards
// exactly the columns whose state changed have been drawn again, and nothing else: an
// unchanged width draws nothing at all.
TEST_F(ProgressWindow, RepaintsOnlyTheColumnsWhoseStateChanged) {
    ASSERT_TRUE(progress_.ShowProgressWindow());
    HWND bar = ShownProgressBar();
    progress_.SetProgressMaximum(1000000);
    const COLORREF sentinel = RGB(255, 0, 255);
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    ASSERT_NE(sentinel, highlight);
    ASSERT_NE(sentinel, face);
    const kit::WindowDc barDc(bar);
    HDC dc = barDc.Get();
    const kit::UniqueGdiObject paintOverBrush(::CreateSolidBrush(sentinel));
    const auto paintOver = static_cast<HBRUSH>(paintOverBrush.Get());
    RECT client{};
    ::GetClientRect(bar, &client);
    int drawn = 0, previous = 0, wrong = 0, steps = 0, redrawnSteps = 0;
    std::string firstWrong;
    // Steps of 97 through 0..1000000 give 10310 positions, far more than the bar has columns, so
    // most steps leave the filled width unchanged and must draw nothing.
    for (std::int32_t position = 0; position <= 1000000; position += 97, ++steps) {
        ::FillRect(dc, &client, paintOver);
        progress_.SetProgressPosition(position);
        const int width = FilledWidth(BarWidth(bar), 0, 1000000, position);
        const std::vector<COLORREF> row = BarRow(bar, dc);
        bool redrawn = false;
        for (int x = 0; x < static_cast<int>(row.size()); ++x) {
            // The columns between the old and new widths are the changed ones. For example, a
            // previous width of 10 and a new width of 12 make columns 10 and 11 changed and drawn
            // highlighted, while every other column must keep the sentinel.
            const bool changed = x >= std::min(previous, width) && x < std::max(previous, width);
            const COLORREF expected = !changed ? sentinel : x < width ? highlight : face;
            redrawn = redrawn || row[x] != sentinel;
            // Every wrong pixel is counted, but only the first one is described.
            if (row[x] != expected && wrong++ == 0)
                firstWrong =
                    "position " + std::to_string(position) + ", column " + std::to_string(x);
        }
        redrawnSteps += redrawn;
        drawn = std::max(drawn, width);
        previous = width;
    }
    EXPECT_EQ(wrong, 0) << "first at " << firstWrong;
    // The position only grows here, so each column changes state at most once, and at most
    // VisibleColumns steps can draw anything.
    EXPECT_LE(redrawnSteps, VisibleColumns(bar)) << "of " << steps << " changes of position";
    ::RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(FilledPixels(bar),
              std::min(VisibleColumns(bar), FilledWidth(BarWidth(bar), 0, 1000000, 999995)));
}

TEST_F(ProgressWindow, ShowingTwiceKeepsTheOneWindowAndItsBar) {
    ASSERT_TRUE(progress_.ShowProgressWindow());
    HWND first = ShownProgressWindow();
    progress_.SetProgressMaximum(500);
    progress_.SetProgressPosition(123);
    ::SetForegroundWindow(hwnd_);
    ASSERT_TRUE(progress_.ShowProgressWindow());
    EXPECT_EQ(ShownProgressWindow(), first);
    EXPECT_EQ(::GetForegroundWindow(), first);
    EXPECT_EQ(Maximum(), 500);
    EXPECT_EQ(Position(), 123);
}

TEST_F(ProgressWindow, DestroyThenShowInOneHandlerGivesAFreshWindow) {
    ASSERT_TRUE(progress_.ShowProgressWindow());
    HWND old = ShownProgressWindow();
    progress_.SetProgressMaximum(500);
    progress_.SetProgressPosition(400);
    // The window is destroyed and shown again in the same handler, before any message runs: the
    // old window is gone at once, and the new one starts at the record's 0 of 100.
    progress_.DestroyProgressWindow();
    ASSERT_TRUE(progress_.ShowProgressWindow());
    EXPECT_FALSE(::IsWindow(old));
    HWND fresh = ShownProgressWindow();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(Maximum(), 100);
    EXPECT_EQ(Position(), 0);
    PumpFor(100); // the old request is dropped
    EXPECT_TRUE(::IsWindow(fresh));
}

TEST_F(ProgressWindow, GoesAfterTheHandlerReturnsBeforeInputQueuedMeanwhile) {
    // A click on SearchButton arrives while the "handler" below still holds the thread.
    HWND window = nullptr;
    // The probe tells whether the progress window still exists; its value is stored with each
    // recorded event.
    probe_ = [&] { return ::IsWindow(window) ? 1 : 0; };
    ::SetFocus(Control(Role::FetchButton));
    RECT button{};
    ::GetWindowRect(Control(Role::SearchButton), &button);
    ::SetCursorPos((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    PumpFor(50);
    ASSERT_TRUE(progress_.ShowProgressWindow());
    window = ShownProgressWindow();
    // The click is queued while this thread is busy, and the Sleep keeps it busy for 200 ms, as a
    // long handler would.
    SendClick({(button.left + button.right) / 2, (button.top + button.bottom) / 2});
    ::Sleep(200);
    progress_.DestroyProgressWindow();
    EXPECT_TRUE(::IsWindowVisible(window)); // still shown until the loop runs

    events_.clear();
    // Clearing events_ drops everything seen so far. The first handler to run afterwards must be
    // the search click, and by then the progress window must already be gone: the queued destroy
    // runs before the input that was queued meanwhile.
    ASSERT_TRUE(PumpUntil([&] { return !events_.empty(); }));
    EXPECT_EQ(events_[0].handler, Bind<OnSearchClicked>());
    EXPECT_EQ(events_[0].probed, 0) << "the window was still there when the click was handled";
}

TEST_F(ProgressWindow, WhenItGoesTheFocusReturnsToTheControlThatHadIt) {
    ::SetFocus(Control(Role::FetchButton));
    ASSERT_TRUE(progress_.ShowProgressWindow());
    // While the progress window is shown, the focus is away from FetchButton; after
    // DestroyProgressWindow, the pumped messages give it back.
    EXPECT_NE(::GetFocus(), Control(Role::FetchButton));
    progress_.DestroyProgressWindow();
    EXPECT_TRUE(PumpUntil([&] { return ::GetFocus() == Control(Role::FetchButton); }));
}

TEST_F(ProgressWindow, EscClosesIt) {
    ASSERT_TRUE(progress_.ShowProgressWindow());
    HWND window = ShownProgressWindow();
    // Esc reaches the progress window as the foreground window; it must close only that window,
    // and the main window must survive.
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(window); }));
    EXPECT_TRUE(::IsWindow(hwnd_));
}

// A temporary file of the test, deleted at the end.
class TempFile {
public:
    explicit TempFile(const std::string& bytes) {
        char folder[MAX_PATH] = {}, name[MAX_PATH] = {};
        ::GetTempPathA(MAX_PATH, folder);
        ::GetTempFileNameA(folder, "vtl", 0, name);
        path_ = name;
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    // The result is not checked, since a test may already have deleted the file.
    ~TempFile() { ::DeleteFileA(path_.c_str()); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// The text has 15 header lines, then rows numbered from 0, each with a name, a URL, a code and a
// note; a first data row of 16 makes the loader start right after the headers.
std::string Catalogue(int rows) {
    std::string text;
    for (int i = 1; i <= 15; ++i)
        text += "header,line " + std::to_string(i) + "\r\n";
    for (int i = 0; i < rows; ++i)
        text += "游戏" + std::to_string(i) + ",http://127.0.0.1/" + std::to_string(i) +
                ",CODE,备注\r\n";
    return text;
}

// List column 0 holds the 1-based row number, and this map puts CSV fields 1 to 4 into list
// columns 1 to 4, as the cell checks below show.
constexpr std::int32_t kColumnMap[] = {1, 2, 3, 4};

TEST_F(ProgressWindow, TheLoaderFillsTheRealListAndClosesTheFile) {
    const std::string bytes = Catalogue(300);
    TempFile file(bytes);
    Win32Files files;
    // FileSize gives the size in bytes, and -1 for a file that does not exist.
    EXPECT_EQ(files.FileSize(file.Path()), static_cast<std::int32_t>(bytes.size()));
    EXPECT_EQ(files.FileSize(file.Path() + ".missing"), -1);
    List().SetRedraw(false);
    LoadCsvRows(List(), progress_, files, file.Path(), 16, kColumnMap);
    List().SetRedraw(true);
    ASSERT_EQ(List().RowCount(), 300);
    EXPECT_EQ(List().GetCellText(0, 0), "1");
    EXPECT_EQ(List().GetCellText(0, 1), "游戏0");
    EXPECT_EQ(List().GetCellText(299, 0), "300");
    EXPECT_EQ(List().GetCellText(299, 2), "http://127.0.0.1/299");
    EXPECT_EQ(List().GetCellText(299, 4), "备注");
    EXPECT_TRUE(::DeleteFileA(file.Path().c_str())) << "the loader left the file open";
    ASSERT_NE(ShownProgressWindow(), nullptr); // asked to go, still shown
    // The maximum is the file's size in bytes, so the bar counts bytes read, not rows.
    EXPECT_EQ(Maximum(), static_cast<std::int32_t>(bytes.size()));
    // Pumping lets the queued destroy request run.
    PumpFor(50);
    EXPECT_EQ(ShownProgressWindow(), nullptr);
}

TEST_F(ProgressWindow, AWindowThatCannotBeCreatedDoesNotStopTheLoad) {
    // A loader that returns no form makes every window creation fail: Show must report false, and
    // the other calls must do nothing harmful.
    ProgressWindowControl failing([](const WindowRecord&) -> Form* { return nullptr; });
    EXPECT_FALSE(failing.ShowProgressWindow());
    failing.SetProgressMaximum(10);
    failing.SetProgressPosition(5);
    failing.DestroyProgressWindow();

    TempFile file(Catalogue(20));
    Win32Files files;
    // The load must still fill all 20 rows, with no progress window at any point.
    LoadCsvRows(List(), failing, files, file.Path(), 16, kColumnMap);
    EXPECT_EQ(List().RowCount(), 20);
    EXPECT_EQ(ShownProgressWindow(), nullptr);
    EXPECT_TRUE(::IsWindow(hwnd_));
}

TEST_F(ProgressWindow, TheFileStaysReadableWhileAnotherProgramWritesIt) {
    TempFile file(Catalogue(5));
    // This handle writes the file and shares it only for reading, so the loader can open it only
    // if its own share mode allows writing.
    HANDLE writer = ::CreateFileA(file.Path().c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    Win32Files files;
    LoadCsvRows(List(), progress_, files, file.Path(), 16, kColumnMap);
    ::CloseHandle(writer);
    EXPECT_EQ(List().RowCount(), 5);
}

} // namespace
} // namespace velmora::test
