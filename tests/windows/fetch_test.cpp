// The whole fetch through the real automation client, files, list and progress window, with
// an in-process stand-in for the spreadsheet application.
#include "tests/windows/program_support_win.h"
#include "tests/windows/test_support_win.h"

#include "acquire/automation_win.h"
#include "acquire/fetch.h"
#include "acquire/files_win.h"
#include "app/desktop_win.h"
#include "tests/windows/testserver/fake_spreadsheet_win.h"
#include "ui/progress_window_win.h"

#include <objbase.h>

#include <fstream>

namespace velmora::test {
namespace {

// True when the attributes of the path can be read, whether it names a file or a folder; the tests
// use it to check that the fetch's temporary CSV is gone, or that a file it must not touch is
// still there.
bool Exists(const std::string& path) {
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Each test gets COM on its thread, a registered spreadsheet server with a cleared log, and a
// HandlerContext that ties the real list, search box, desktop, automation, files and progress
// window to one workbook address. TearDown undoes this in reverse: the registration goes before
// CoUninitialize, and the window goes last.
class Fetch : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // COM must be initialised before the registration is made and before any automation call;
        // each success here is paired with the CoUninitialize in TearDown.
        ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
        registration_ = std::make_unique<FakeSpreadsheetRegistration>();
        ASSERT_TRUE(registration_->Active());
        // The log is shared by the whole process, so calls, liveObjects and failOpen left by an
        // earlier test are reset here.
        FakeSpreadsheetLog() = {};
        // Fifteen header lines come before two data rows. The tests expect exactly the two data
        // rows in the list, so none of these lines may reach it. The first data row's name holds a
        // semicolon, and the second row has an empty code and empty remarks.
        std::string csv;
        for (int i = 1; i <= 15; ++i)
            csv += "header " + std::to_string(i) + ",,,\r\n";
        FakeSpreadsheetLog().csv =
            csv + "游戏;一,http://x/1,CODE,备注\r\nGame Two,magnet:?xt=2,,\r\n";
        desktop_ = std::make_unique<Win32Desktop>(form_);
        searchBox_ = std::make_unique<Win32TextBox>(Control(Role::SearchBox));
        // The context is built once here; tests that need a different port copy it and change one
        // member.
        context_ = std::make_unique<HandlerContext>(
            HandlerContext{*list_, *searchBox_, *desktop_, automation_, files_, progress_,
                           [this] {
                               // The draw lambda returns the front of draws_ and drops it only
                               // while more than one value is left, so the last value repeats for
                               // every later draw. For example, {111111, 222222} gives 111111,
                               // then 222222 for every draw after it. The default {314159} gives
                               // 314159 every time, which is why the tests look for
                               // template314159.csv.
                               const std::int32_t n = draws_.front();
                               if (draws_.size() > 1)
                                   draws_.erase(draws_.begin());
                               return n;
                           },
                           "http://127.0.0.1:8650/650.xlsx"});
    }
    void TearDown() override {
        registration_.reset();
        ::CoUninitialize();
        MainWindowTest::TearDown();
    }

    // Must never be empty, because the draw lambda reads front() without a check.
    std::vector<std::int32_t> draws_{314159};
    Win32Automation automation_;
    Win32Files files_;
    ProgressWindowControl progress_{TestEnvironment().Loader()};
    std::unique_ptr<Win32Desktop> desktop_;
    std::unique_ptr<Win32TextBox> searchBox_;
    std::unique_ptr<HandlerContext> context_;
    std::unique_ptr<FakeSpreadsheetRegistration> registration_;
};

TEST_F(Fetch, AClickFillsTheListFromTheConvertedWorkbookAndDeletesTheFile) {
    // The path the fetch is expected to save to: the temp folder plus the single drawn number.
    const std::string csv = TempFolder() + "template314159.csv";
    OnFetchClicked(*context_);
    // The order in which the application is driven: alerts are turned off, the workbook is opened,
    // its first item is activated, three replacements are made, the sheet is saved to the drawn
    // path, and then the workbook is closed and the application quits.
    const std::vector<std::string> expected{
        "DisplayAlerts false",
        "Open http://127.0.0.1:8650/650.xlsx",
        "Item 1",
        "Activate",
        "Replace \\n|",
        "Replace \\r|",
        "Replace ,|;",
        "SaveAs " + csv + "|6",
        "Close",
        "Quit",
    };
    EXPECT_EQ(FakeSpreadsheetLog().calls, expected);
    ASSERT_EQ(List().RowCount(), 2);
    // The data rows are numbered from 1 in column 0. The semicolon in the first name is kept as
    // written, and the second row's link lands in column 2.
    EXPECT_EQ(List().GetCellText(0, 0), "1");
    EXPECT_EQ(List().GetCellText(0, 1), "游戏;一");
    EXPECT_EQ(List().GetCellText(1, 2), "magnet:?xt=2");
    EXPECT_FALSE(Exists(csv)) << "the temporary file is deleted";
    // A count of zero means every COM object the server handed out was released again, on the
    // success path as well.
    EXPECT_EQ(FakeSpreadsheetLog().liveObjects, 0) << "every object the server gave is released";
    // More than ten black pixels in the first row show that the list painted it, so redrawing was
    // turned back on after the rows were filled.
    EXPECT_GT(BlackPixelsOfFirstRow(Control(Role::GameList)), 10); // redrawing is on again
    EXPECT_NE(ShownProgressWindow(), nullptr); // shown, and going once the loop runs
    // Pumping messages for 50 ms is enough for the progress window to close.
    PumpFor(50);
    EXPECT_EQ(ShownProgressWindow(), nullptr);
}

// The real desktop, but the message box is not shown: when it would be, a row is put into the
// list and what the list then draws is recorded.
class BoxLooksAtTheList final : public DesktopPort {
public:
    BoxLooksAtTheList(GameListControl& list, HWND window) : list_(list), window_(window) {}
    // At the moment the box would appear, a row is added and the first row's pixels are counted.
    // If redrawing were still off, the count would be 0.
    void ShowMessageBox(std::string_view text, std::uint32_t, std::string_view) override {
        shown.emplace_back(text);
        list_.SetCellText(list_.InsertRow(), 1, "game");
        pixelsAtBox = BlackPixelsOfFirstRow(window_);
    }
    bool CopyToClipboard(const std::string&) override { return false; }
    void OpenWithHandler(std::string_view, const std::string&) override {}
    void PopUpMenu(Role) override {}

    std::vector<std::string> shown;
    // Stays -1 unless ShowMessageBox was reached.
    int pixelsAtBox = -1;

private:
    GameListControl& list_;
    HWND window_;
};

TEST_F(Fetch, AWrongExtensionTurnsRedrawingBackOnBeforeTheBoxIsShown) {
    BoxLooksAtTheList desktop(List(), Control(Role::GameList));
    // Every port is kept except the desktop, and the address ends in .xls instead of .xlsx.
    HandlerContext context = *context_;
    HandlerContext wrong{context.gameList,
                         context.searchBox,
                         desktop,
                         context.automation,
                         context.files,
                         context.progress,
                         context.drawNumber,
                         "http://127.0.0.1:8650/650.xls"};
    OnFetchClicked(wrong);
    // Exactly one box is shown, with the extension message, before anything else happens.
    EXPECT_EQ(desktop.shown, (std::vector<std::string>{"文件后缀错误！"}));
    EXPECT_GT(desktop.pixelsAtBox, 10);
    EXPECT_TRUE(FakeSpreadsheetLog().calls.empty()); // nothing was asked of the application
}

TEST_F(Fetch, AWorkbookThatCannotBeOpenedLeavesTheListEmptyAndStillQuits) {
    // Open fails, so no Item, Activate, SaveAs or Close is logged. The replacements are still
    // logged, and Quit still follows.
    FakeSpreadsheetLog().failOpen = true;
    // A row put in before the click shows that the list is emptied even when the workbook never
    // opens.
    List().SetCellText(List().InsertRow(), 1, "old");
    OnFetchClicked(*context_);
    const std::vector<std::string> expected{
        "DisplayAlerts false", "Open http://127.0.0.1:8650/650.xlsx",
        "Replace \\n|",        "Replace \\r|",
        "Replace ,|;",         "Quit",
    };
    EXPECT_EQ(FakeSpreadsheetLog().calls, expected);
    EXPECT_EQ(List().RowCount(), 0);
    EXPECT_EQ(ShownProgressWindow(), nullptr); // the loader found no file
    EXPECT_EQ(FakeSpreadsheetLog().liveObjects, 0);
    // "#32770" is the dialog window class; finding none means no message box was left open.
    EXPECT_EQ(::FindWindowA("#32770", nullptr), nullptr);
}

// A file already at the first drawn name belongs to something else. The fetch must neither read it
// nor delete it.
TEST_F(Fetch, AFileLeftUnderTheDrawnNameIsNeverRead) {
    const std::string stale = TempFolder() + "template111111.csv";
    // The stale file holds the same CSV the server would produce, so reading it would put rows
    // into the list.
    std::ofstream(stale, std::ios::binary) << FakeSpreadsheetLog().csv;
    // The first draw names the stale file and the second draw gives a fresh name. The failing open
    // means the fresh file is never written.
    draws_ = {111111, 222222};
    FakeSpreadsheetLog().failOpen = true;
    OnFetchClicked(*context_);
    EXPECT_EQ(List().RowCount(), 0);
    EXPECT_TRUE(Exists(stale)) << "not this fetch's file: left alone";
    ::DeleteFileA(stale.c_str());
}

// GameList, except that memory runs out at the second row.
class ListThatFailsAtTheSecondRow final : public ListPort {
public:
    explicit ListThatFailsAtTheSecondRow(ListPort& list) : list_(list) {}
    void DeleteAllRows() override { list_.DeleteAllRows(); }
    // Throws once one row exists, so the first row is inserted and filled, and the second insert
    // fails in the middle of the fill.
    int InsertRow() override {
        if (list_.RowCount() == 1)
            throw std::bad_alloc();
        return list_.InsertRow();
    }
    void SetCellText(int row, int column, const std::string& text) override {
        list_.SetCellText(row, column, text);
    }
    void ReadCellText(int row, int column, std::string& text) const override {
        list_.ReadCellText(row, column, text);
    }
    int RowCount() const override { return list_.RowCount(); }
    int SelectedRow() const override { return list_.SelectedRow(); }
    void SetSelectedRow(int row) override { list_.SetSelectedRow(row); }
    void EnsureRowVisible(int row) override { list_.EnsureRowVisible(row); }
    void SetRedraw(bool on) override { list_.SetRedraw(on); }
    void Focus() override { list_.Focus(); }

private:
    ListPort& list_;
};

// A handler that fails part-way stops at the dispatch of its event: the window lives on, the
// progress window goes, no temporary file is left, and the next click works.
TEST_F(Fetch, AFailureInsideTheClickLeavesNoWindowOrFileBehind) {
    const std::string csv = TempFolder() + "template314159.csv";
    ListThatFailsAtTheSecondRow failing(List());
    // WithList copies the context with only its list replaced by the failing one.
    HandlerContext context = WithList(*context_, failing);
    // run_ points the window's handlers at this context, so the click goes through the real event
    // dispatch.
    run_ = &context;
    ::SendMessageA(Control(Role::FetchButton), BM_CLICK, 0, 0);
    // The row made before the throw stays in the list; the failure is stopped at the dispatch and
    // the program goes on.
    EXPECT_EQ(List().RowCount(), 1);
    EXPECT_FALSE(Exists(csv));
    EXPECT_EQ(FakeSpreadsheetLog().liveObjects, 0);
    EXPECT_TRUE(PumpUntil([&] { return ShownProgressWindow() == nullptr; }));
    EXPECT_TRUE(::IsWindow(hwnd_));

    // A second click with the normal context gives both rows, so nothing left by the failed click
    // gets in the way of a later fetch.
    run_ = context_.get();
    ::SendMessageA(Control(Role::FetchButton), BM_CLICK, 0, 0);
    EXPECT_EQ(List().RowCount(), 2);
    EXPECT_FALSE(Exists(csv));
    // Cleared before the local context goes out of scope, so no later dispatch reaches it.
    run_ = nullptr;
}

} // namespace
} // namespace velmora::test
