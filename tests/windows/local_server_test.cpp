// The real velmora.exe against the stand-in as users meet it: a server in a process of its own,
// started by COM. Its test build, sheetserver_test.exe, is what the tests' prefix registers: a
// file beside it (sheetserver.test) has it record each call and be slow, busy or die.
#include "tests/windows/fixture_rows.h"
#include "tests/windows/program_support_win.h"
#include "tests/windows/test_support_win.h"
#include "tests/windows/testserver/http_server_win.h"

#include "kit/handles_win.h"

#include <commctrl.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace velmora::test {
namespace {

// The switch file for as long as the object lives, with a call log; both go with it.
class ServerSwitch {
public:
    explicit ServerSwitch(const std::string& settings = "")
        : path_(BesideTestProgram("sheetserver.test")),
          log_(TempFolder() + "sheetserver-calls.txt") {
        ::DeleteFileA(log_.c_str());
        std::ofstream(path_, std::ios::binary) << "log=" << log_ << "\n" << settings << "\n";
    }
    ~ServerSwitch() {
        ::DeleteFileA(path_.c_str());
        ::DeleteFileA(log_.c_str());
    }
    ServerSwitch(const ServerSwitch&) = delete;
    ServerSwitch& operator=(const ServerSwitch&) = delete;

    // The servers that start from now on do what they always do.
    void Off() const { ::DeleteFileA(path_.c_str()); }

    std::vector<std::string> Lines() const {
        std::ifstream log(log_, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(log, line);)
            lines.push_back(line);
        return lines;
    }
    // The calls and object ends, in their order, without the lines of the process's start and end.
    std::vector<std::string> Calls() const {
        std::vector<std::string> calls;
        for (const std::string& line : Lines())
            if (line.rfind("started ", 0) != 0 && line != "ends")
                calls.push_back(line);
        return calls;
    }
    bool Logged(const std::string& start, int timeoutMs = 10000) const {
        return PumpUntil(
            [&] {
                for (const std::string& line : Lines())
                    if (line.rfind(start, 0) == 0)
                        return true;
                return false;
            },
            timeoutMs);
    }
    // The server processes that the log saw start.
    std::vector<DWORD> ServerPids() const {
        std::vector<DWORD> pids;
        for (const std::string& line : Lines())
            if (line.rfind("started ", 0) == 0)
                pids.push_back(std::stoul(line.substr(8)));
        return pids;
    }
    // True once every server process that the log saw start has ended.
    bool ServersEnded(int timeoutMs) const {
        const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
        for (const DWORD pid : ServerPids()) {
            HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
            if (!process)
                continue; // gone already
            const ULONGLONG now = ::GetTickCount64();
            const DWORD wait = ::WaitForSingleObject(
                process, now < deadline ? static_cast<DWORD>(deadline - now) : 0);
            ::CloseHandle(process);
            if (wait != WAIT_OBJECT_0)
                return false;
        }
        return true;
    }

private:
    std::string path_, log_;
};

HWND SearchBox(HWND main) {
    return ChildOfClass(main, "Edit");
}
HWND SearchButton(HWND main) {
    return ChildOfClass(main, "Button", 0);
}
HWND FetchButton(HWND main) {
    return ChildOfClass(main, "Button", 1);
}
HWND GameList(HWND main) {
    return ChildOfClass(main, "SysListView32");
}

Rows ListRows(HWND main) {
    HWND list = GameList(main);
    Rows rows;
    for (int r = 0; r < ::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0); ++r)
        rows.push_back(RemoteRowTexts(list, r, 5));
    return rows;
}

// A control's text as the control gives it: GetWindowText does not ask another process's
// controls.
std::string ControlText(HWND control) {
    char text[256] = {};
    ::SendMessageA(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

POINT Centre(HWND hwnd) {
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

HWND FocusOf(HWND main) {
    GUITHREADINFO info{sizeof info};
    ::GetGUIThreadInfo(::GetWindowThreadProcessId(main, nullptr), &info);
    return info.hwndFocus;
}

// A message box of any process: none may appear.
bool AMessageBoxIsShown() {
    return ::FindWindowA("#32770", nullptr) != nullptr;
}

class LocalServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(web_.Listening());
        web_.Serve("/650.xlsx", {200, FixtureBytes("fixture.xlsx")});
        filesBefore_ = TemporaryCsvFiles();
        main_ = program_.MainWindow();
        ASSERT_NE(main_, nullptr);
    }
    void TearDown() override {
        EXPECT_FALSE(AMessageBoxIsShown());
        ::PostMessageA(main_, WM_CLOSE, 0, 0);
        EXPECT_EQ(program_.ExitCode(), 0);
        EXPECT_EQ(TemporaryCsvFiles(), filesBefore_);
    }
    // A click on FetchButton; it returns once the fetch has ended.
    void Fetch() { ::SendMessageA(FetchButton(main_), BM_CLICK, 0, 0); }

    HttpServer web_{8650};
    int filesBefore_ = 0;
    Program program_;
    HWND main_ = nullptr;
};

TEST_F(LocalServer, AFetchRunsTheSequenceInAServerProcessThatEndsWithIt) {
    ServerSwitch serverSwitch;
    Fetch();
    EXPECT_EQ(ListRows(main_), kFixtureRows);
    const std::string csv = TempFolder() + "templateNNNNNN.csv";
    const std::vector<std::string> expected{
        "Application put DisplayAlerts(false)",
        "Application get Workbooks()",
        "Workbooks method Open(\"http://127.0.0.1:8650/650.xlsx\")",
        "Workbooks ends",
        "Workbook get Sheets()",
        "Sheets get Item(1)",
        "Worksheet method Activate()",
        "Application get Cells()",
        "Range method Replace(\"\\n\", \"\")",
        "Range method Replace(\"\\r\", \"\")",
        "Range method Replace(\",\", \";\")",
        "Workbook method SaveAs(\"" + csv + "\", 6)",
        "Range ends",
        "Worksheet ends",
        "Sheets ends",
        "Workbook method Close()",
        "Workbook ends",
        "Application method Quit()",
        "Application ends",
    };
    std::vector<std::string> calls;
    for (const std::string& call : serverSwitch.Calls())
        calls.push_back(
            std::regex_replace(call, std::regex("template[0-9]{6}\\.csv"), "templateNNNNNN.csv"));
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(serverSwitch.ServersEnded(5000)) << "the server process ends with its last object";
    EXPECT_EQ(serverSwitch.Lines().back(), "ends");
}

// Input that arrives while the program waits for the server is handled after the fetch, in its
// order: a paste into the search box, Home and Delete, then a click on SearchButton, which finds
// a fetched row with what is left of the text.
TEST_F(LocalServer, InputDuringASlowOpenIsHandledAfterTheFetchInItsOrder) {
    ServerSwitch serverSwitch("slow-open-ms=3000");
    Foreground(main_);
    ClickAt(Centre(SearchBox(main_)));
    ASSERT_TRUE(PumpUntil([&] { return FocusOf(main_) == SearchBox(main_); }));
    // The click as the button reports it, which leaves the focus in the search box.
    ::PostMessageA(main_, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(FetchButton(main_)), BN_CLICKED),
                   reinterpret_cast<LPARAM>(FetchButton(main_)));
    ASSERT_TRUE(serverSwitch.Logged("Workbooks method Open("));
    ASSERT_TRUE(PasteText("Night"));
    PressKey(VK_HOME);
    PressKey(VK_DELETE);
    ClickAt(Centre(SearchButton(main_)));
    PumpFor(500);
    // Still inside Open: nothing of it has been handled (the text is asked with a sent message,
    // which the waiting program answers).
    EXPECT_EQ(serverSwitch.Calls().back(),
              "Workbooks method Open(\"http://127.0.0.1:8650/650.xlsx\")");
    EXPECT_EQ(ControlText(SearchBox(main_)), "");
    EXPECT_EQ(::SendMessageA(GameList(main_), LVM_GETITEMCOUNT, 0, 0), 0);
    const auto selected = [&] {
        return ::SendMessageA(GameList(main_), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED);
    };
    EXPECT_TRUE(PumpUntil([&] { return selected() >= 0; }, 10000));
    EXPECT_EQ(ListRows(main_), kFixtureRows);
    EXPECT_EQ(ControlText(SearchBox(main_)), "ight") << "pasted, then its first letter deleted";
    EXPECT_EQ(selected(), 1) << "the search ran after the rows had arrived";
}

// A server that ends during a call: the program lives on without a message, keeps no rows and
// no file (not even the part of one that a dying SaveAs left), and the next fetch works.
TEST_F(LocalServer, AServerThatDiesLeavesAnEmptyListAndTheNextFetchWorks) {
    for (const char* where : {"Open", "SaveAs"}) {
        SCOPED_TRACE(where);
        {
            ServerSwitch serverSwitch(std::string("die-in=") + where);
            Fetch();
            EXPECT_TRUE(serverSwitch.Logged(std::string("dies in ") + where, 0));
            EXPECT_EQ(program_.ExitCode(0), -2) << "the program lives on";
            EXPECT_FALSE(AMessageBoxIsShown());
            EXPECT_EQ(::SendMessageA(GameList(main_), LVM_GETITEMCOUNT, 0, 0), 0);
            EXPECT_EQ(TemporaryCsvFiles(), filesBefore_);
        }
        Fetch();
        EXPECT_EQ(ListRows(main_), kFixtureRows);
    }
}

// A busy server rejects calls for a while after Open; the fetch still fills the list.
TEST_F(LocalServer, ABusyServerStillFillsTheList) {
    ServerSwitch serverSwitch("busy-ms=2000");
    Fetch();
    EXPECT_TRUE(serverSwitch.Logged("rejects a call", 0));
    EXPECT_EQ(ListRows(main_), kFixtureRows);
    EXPECT_TRUE(serverSwitch.ServersEnded(5000));
}

// Giving up on a silent web server leaves nothing running: the server process, with the
// download's worker in it, ends within a few seconds of the deadline.
TEST_F(LocalServer, GivingUpOnASilentWebServerLeavesNoServerBehind) {
    web_.Serve("/650.xlsx", {200, "", Delivery::Silent});
    ServerSwitch serverSwitch("timeouts=2000,1000,5000");
    Fetch();
    EXPECT_EQ(::SendMessageA(GameList(main_), LVM_GETITEMCOUNT, 0, 0), 0);
    EXPECT_TRUE(serverSwitch.ServersEnded(3000));
}

// A client that dies is never run down under Wine: its server ends by itself once the client
// has made no call for the idle limit (shortened here), but never during a call.
class ClientGone : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(web_.Listening());
        web_.Serve("/650.xlsx", {200, FixtureBytes("fixture.xlsx")});
    }
    // True while the server process that the log saw start first is running.
    static bool ServerRunning(const ServerSwitch& serverSwitch) {
        const std::vector<DWORD> pids = serverSwitch.ServerPids();
        if (pids.empty())
            return false;
        const kit::UniqueHandle process(::OpenProcess(SYNCHRONIZE, FALSE, pids.front()));
        return process && ::WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT;
    }

    HttpServer web_{8650};
};

TEST_F(ClientGone, AClientKilledAfterOpenLeavesNoServerOnceTheLimitHasPassed) {
    ServerSwitch serverSwitch("idle-ms=2000");
    const kit::UniqueHandle opened(::CreateEventA(nullptr, TRUE, FALSE, "VelmoraOpenClientOpened"));
    ::ResetEvent(opened.Get());
    Program client("velmora_open_client.exe", "http://127.0.0.1:8650/650.xlsx");
    ASSERT_EQ(::WaitForSingleObject(opened.Get(), 15000), WAIT_OBJECT_0);
    client.Kill();
    PumpFor(1000);
    EXPECT_TRUE(ServerRunning(serverSwitch)) << "ended before the limit";
    EXPECT_TRUE(serverSwitch.ServersEnded(5000)) << "still running after the limit";
    EXPECT_TRUE(serverSwitch.Logged("client gone", 0));
    EXPECT_EQ(serverSwitch.Lines().back(), "ends");
}

TEST_F(ClientGone, AClientKilledDuringASlowOpenLeavesNoServerAndTheOpenIsNotCutShort) {
    ServerSwitch serverSwitch("idle-ms=1000\nslow-open-ms=4000");
    Program velmora;
    HWND main = velmora.MainWindow();
    ASSERT_NE(main, nullptr);
    HWND fetch = ChildOfClass(main, "Button", 1);
    ::PostMessageA(main, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(fetch), BN_CLICKED),
                   reinterpret_cast<LPARAM>(fetch));
    ASSERT_TRUE(serverSwitch.Logged("Workbooks method Open("));
    velmora.Kill();
    PumpFor(3000); // three times the idle limit, all inside Open
    EXPECT_TRUE(ServerRunning(serverSwitch)) << "a call in progress was taken for idleness";
    EXPECT_TRUE(serverSwitch.ServersEnded(6000)) << "still running after Open and the limit";
    EXPECT_TRUE(serverSwitch.Logged("client gone", 0));
}

} // namespace
} // namespace velmora::test
