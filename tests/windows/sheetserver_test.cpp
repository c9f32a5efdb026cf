// The stand-in spreadsheet server under Wine, loaded in this process from sheetserver.dll: its
// type information and registration, and whole fetches from a local HTTP server through the
// program's own automation client, good and bad. (The same server out of process, as users
// meet it: local_server_test.cpp.)
#include "tests/windows/fixture_rows.h"
#include "tests/windows/program_support_win.h"
#include "tests/windows/test_support_win.h"
#include "tests/windows/testserver/http_server_win.h"

#include "acquire/automation_win.h"
#include "acquire/fetch.h"
#include "acquire/files_win.h"
#include "app/desktop_win.h"
#include "kit/scope_exit.h"
#include "sheetserver/guids_win.h"
#include "ui/progress_window_win.h"

#include <commctrl.h>
#include <objbase.h>
#include <olectl.h>
#include <wrl/client.h>

#include <array>
#include <cstdlib>
#include <sstream>

using Microsoft::WRL::ComPtr;

namespace velmora::test {
namespace {

// sheetserver.dll, loaded in this process.
class SheetServerModule {
public:
    SheetServerModule() : dll_(::LoadLibraryA(BesideTestProgram("sheetserver.dll").c_str())) {}
    ~SheetServerModule() {
        SetTimeouts(10000, 30000, 300000);
        ::FreeLibrary(dll_);
    }
    SheetServerModule(const SheetServerModule&) = delete;
    SheetServerModule& operator=(const SheetServerModule&) = delete;

    template <typename Function> Function Export(const char* name) const {
        return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(dll_, name)));
    }
    void SetTimeouts(DWORD connectMs, DWORD silenceMs, DWORD totalMs) const {
        Export<void(WINAPI*)(DWORD, DWORD, DWORD)>("SheetServerSetTimeoutsForTest")(
            connectMs, silenceMs, totalMs);
    }
    // True once every object the server gave out is released.
    bool AllReleased() const { return Export<HRESULT(WINAPI*)()>("DllCanUnloadNow")() == S_OK; }
    // A new Application, straight from the DLL's class object.
    ComPtr<IUnknown> NewApplication() const {
        ComPtr<IClassFactory> factory;
        ComPtr<IUnknown> application;
        if (SUCCEEDED(Export<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>("DllGetClassObject")(
                sheetserver::kApplicationClassId, IID_PPV_ARGS(&factory))))
            factory->CreateInstance(nullptr, IID_PPV_ARGS(&application));
        return application;
    }

private:
    HMODULE dll_;
};

// The program's automation client, with "Excel.Application" made by the DLL in this process.
class InProcessAutomation final : public AutomationPort {
public:
    explicit InProcessAutomation(const SheetServerModule& module) : module_(module) {}
    bool Initialize() override { return client_.Initialize(); }
    void Uninitialize() override { client_.Uninitialize(); }
    Handle CreateObject(std::string_view) override {
        ComPtr<IUnknown> application = module_.NewApplication();
        if (!application || FAILED(::OleRun(application.Get())))
            return 0;
        return reinterpret_cast<Handle>(application.Detach());
    }
    Handle GetObjectProperty(Handle object, std::string_view member,
                             const AutomationArgs& args) override {
        return client_.GetObjectProperty(object, member, args);
    }
    bool PutProperty(Handle object, std::string_view member,
                     const AutomationValue& value) override {
        return client_.PutProperty(object, member, value);
    }
    bool InvokeMethod(Handle object, std::string_view member, const AutomationArgs& args) override {
        return client_.InvokeMethod(object, member, args);
    }
    Handle InvokeObjectMethod(Handle object, std::string_view member,
                              const AutomationArgs& args) override {
        return client_.InvokeObjectMethod(object, member, args);
    }
    void Release(Handle object) override { client_.Release(object); }

private:
    const SheetServerModule& module_;
    Win32Automation client_;
};

class SheetServerFetch : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
        ASSERT_TRUE(server_.Listening());
        server_.Serve("/650.xlsx", {200, FixtureBytes("fixture.xlsx")});
        module_.SetTimeouts(2000, 500, 3000);
        desktop_ = std::make_unique<Win32Desktop>(form_);
        searchBox_ = std::make_unique<Win32TextBox>(Control(Role::SearchBox));
        context_ = std::make_unique<HandlerContext>(HandlerContext{*list_,
                                                                   *searchBox_,
                                                                   *desktop_,
                                                                   automation_,
                                                                   files_,
                                                                   progress_,
                                                                   [this] { return ++draw_; },
                                                                   {}});
        filesBefore_ = TemporaryCsvFiles();
    }
    void TearDown() override {
        context_.reset();
        ::CoUninitialize();
        MainWindowTest::TearDown();
    }

    // A fetch as FetchButton does it, of `url`.
    void FetchFrom(const std::string& url) {
        List().DeleteAllRows();
        const std::array<std::int32_t, 4> columnMap{1, 2, 3, 4};
        ImportWorkbook(*context_, List(), url, kSheetIndex, kFirstDataRow, columnMap);
    }

    // A fetch of a fixture workbook, served under its own name.
    void FetchFixture(const std::string& name) {
        server_.Serve("/" + name, {200, FixtureBytes(name.c_str())});
        FetchFrom(server_.Url("/" + name));
    }

    // The rows of a workbook that gives a label and its value a row: columns 1 and 2.
    std::vector<std::pair<std::string, std::string>> LabelledValues() {
        std::vector<std::pair<std::string, std::string>> shown;
        for (const auto& row : ListRows())
            shown.emplace_back(row[1], row[2]);
        return shown;
    }

    Rows ListRows() {
        Rows rows;
        for (int r = 0; r < List().RowCount(); ++r) {
            rows.emplace_back();
            for (int c = 0; c < 5; ++c)
                rows.back().push_back(List().GetCellText(r, c));
        }
        return rows;
    }

    SheetServerModule module_;
    HttpServer server_;
    std::int32_t draw_ = 700000;
    InProcessAutomation automation_{module_};
    Win32Files files_;
    ProgressWindowControl progress_{TestEnvironment().Loader()};
    std::unique_ptr<Win32Desktop> desktop_;
    std::unique_ptr<Win32TextBox> searchBox_;
    std::unique_ptr<HandlerContext> context_;
    int filesBefore_ = 0;
};

TEST_F(SheetServerFetch, FillsTheListFromTheServedWorkbookAndReleasesEverything) {
    FetchFrom(server_.Url("/650.xlsx"));
    EXPECT_EQ(ListRows(), kFixtureRows);
    EXPECT_EQ(TemporaryCsvFiles(), filesBefore_);
    EXPECT_TRUE(module_.AllReleased());
    // The same workbook in a ZIP64 container, as some writers always make it.
    FetchFixture("zip64.xlsx");
    EXPECT_EQ(ListRows(), kFixtureRows);
}

// formats.xlsx: each value in a cell format of its own, written as a spreadsheet in this
// prefix's locale (Chinese, China) shows it. Group separators are left out.
TEST_F(SheetServerFetch, WritesValuesAsTheirFormatsShowThem) {
    FetchFixture("formats.xlsx");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"time", "14:40:30"},
        {"date and time", "03-08-2017 14:35:00"},
        {"whole", "-13"},
        {"decimals", "0.10300"},
        {"month", "1月-85"},
        {"percent", "25.60%"},
        {"scientific", "1.23E+04"},
        {"east asian date", "2024年3月15日"},
        {"locale tag", "2024年3月"},
        {"groups", "1234567.89 元"},
        {"month day", "3月15日"},
        {"short date time", "2024/3/15 18:00"},
        {"elapsed", "36:00"},
        {"day names", "周五 星期五"},
        {"zero section", "零"},
        {"negative section", "(2.5)"},
        {"general", "1234567890123456"},
    };
    EXPECT_EQ(LabelledValues(), expected);
    EXPECT_TRUE(module_.AllReleased());
}

// habits.xlsx: what writers other than ours write, each habit a label and its value, fetched
// and converted by the server as a spreadsheet application would.
TEST_F(SheetServerFetch, ConvertsWhatRealWritersWrite) {
    FetchFixture("habits.xlsx");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"number with spaces", "40"},
        {"number with line breaks", "2.5"},
        {"boolean true", "TRUE"},
        {"boolean false", "FALSE"},
        {"shared index with spaces", "共享"},
        {"inline string", "内联文本"},
        {"formula string", "公式值"},
        {"iso date", "2024/3/15"},
        {"iso date and time", "2024/3/15 18:00"},
        {"iso date formatted", "2024年3月15日"},
        {"not an iso date", "someday"},
        {"escaped carriage return", "回车前后"}, // _x000D_ decoded, then replaced
        {"escaped letter", "字母A"},
        {"phonetic run", "漢字"},
        {"row without a number", "30"},
        {"cells without references", "7"},
    };
    EXPECT_EQ(LabelledValues(), expected);
    EXPECT_TRUE(module_.AllReleased());
}

// The same catalogue as Strict Open XML with its parts elsewhere, as a streamed ZIP, and with a
// damaged fourth sheet that the fetch never touches.
TEST_F(SheetServerFetch, FetchesTheFirstSheetWhereverItsPartsAreAndWhateverTheOthersHold) {
    for (const char* fixture : {"elsewhere.xlsx", "streamed.xlsx", "four-sheets.xlsx"}) {
        SCOPED_TRACE(fixture);
        FetchFixture(fixture);
        EXPECT_EQ(ListRows(), kFixtureRows);
    }
    EXPECT_TRUE(module_.AllReleased());
}

TEST_F(SheetServerFetch, FaultsLeaveTheListEmptyWithoutAMessageAndTheNextFetchWorks) {
    std::string refused;
    {
        HttpServer gone; // a port that nothing listens on once it has gone
        refused = gone.Url("/650.xlsx");
    }
    const struct {
        const char* what;
        const char* path;
        HttpResponse response;
    } cases[] = {
        {"HTTP 404", "/missing.xlsx", {404, "no such file"}},
        {"half the body",
         "/half.xlsx",
         {200, FixtureBytes("fixture.xlsx"), Delivery::HalfThenClose}},
        {"a silent server", "/silent.xlsx", {200, "", Delivery::Silent}},
        {"an HTML page", "/page.xlsx", {200, FixtureBytes("page.xlsx")}},
        {"a truncated ZIP", "/truncated.xlsx", {200, FixtureBytes("truncated.xlsx")}},
        {"no xl/workbook.xml", "/no-workbook.xlsx", {200, FixtureBytes("no-workbook.xlsx")}},
        {"a deflate bomb", "/bomb.xlsx", {200, FixtureBytes("bomb.xlsx")}},
        {"XML with a DTD", "/dtd.xlsx", {200, FixtureBytes("dtd.xlsx")}},
        {"a refused connection", nullptr, {}},
        {"a redirect loop", "/loop.xlsx", {302, "", Delivery::RedirectOnward}},
        {"a redirect to a local file",
         "/to-file.xlsx",
         {302, "", Delivery::Whole, "file:///C:/windows/win.ini"}},
        {"a drip feed longer than the whole transfer may take",
         "/drip.xlsx",
         {200, std::string(1 << 20, 'x'), Delivery::Drip}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.path)
            server_.Serve(c.path, c.response);
        List().SetCellText(List().InsertRow(), 1, "old");
        FetchFrom(c.path ? server_.Url(c.path) : refused);
        EXPECT_EQ(List().RowCount(), 0);
        EXPECT_EQ(ShownProgressWindow(), nullptr); // no file was written, so none was loaded
        EXPECT_EQ(::FindWindowA("#32770", nullptr), nullptr);
        EXPECT_TRUE(module_.AllReleased());
        FetchFrom(server_.Url("/650.xlsx"));
        EXPECT_EQ(ListRows(), kFixtureRows);
        PumpFor(20); // the progress window goes
    }
    EXPECT_EQ(TemporaryCsvFiles(), filesBefore_);
}

// A slow server that never pauses for long is not cut off while bytes arrive: the deadline
// is for silence (1 s here, with a piece every 0.1 s), and the whole transfer, about 1.7 s,
// may take much longer than that.
TEST_F(SheetServerFetch, ASlowButSteadyServerIsWaitedFor) {
    module_.SetTimeouts(2000, 1000, 30000);
    server_.Serve("/slow.xlsx", {200, FixtureBytes("fixture.xlsx"), Delivery::Drip});
    FetchFrom(server_.Url("/slow.xlsx"));
    EXPECT_EQ(ListRows(), kFixtureRows);
    EXPECT_TRUE(module_.AllReleased());
}

// Up to ten redirects are followed, to web addresses only.
TEST_F(SheetServerFetch, FollowsRedirectsToTheWorkbook) {
    std::string to = "/650.xlsx";
    for (int i = 10; i >= 1; --i) {
        const std::string from = "/hop" + std::to_string(i) + ".xlsx";
        server_.Serve(from, {302, "", Delivery::Whole, server_.Url(to)});
        to = from;
    }
    FetchFrom(server_.Url("/hop1.xlsx")); // ten redirects
    EXPECT_EQ(ListRows(), kFixtureRows);
    server_.Serve("/hop0.xlsx",
                  {302, "", Delivery::Whole, "/hop1.xlsx"}); // eleven, the first relative
    FetchFrom(server_.Url("/hop0.xlsx"));
    EXPECT_EQ(List().RowCount(), 0);
    EXPECT_TRUE(module_.AllReleased());
}

// HTTPS, against the servers that tests/https/https_test.sh starts with certificates of a
// test CA that only this prefix trusts: VELMORA_HTTPS_TRUSTED is one whose certificate holds,
// VELMORA_HTTPS_REFUSED lists self-signed, wrong-host and expired ones.
using HttpsFetch = SheetServerFetch;
TEST_F(HttpsFetch, ATrustedCertificateWorksAndOthersAreRefused) {
    const char* trusted = std::getenv("VELMORA_HTTPS_TRUSTED");
    const char* refused = std::getenv("VELMORA_HTTPS_REFUSED");
    if (!trusted || !refused)
        GTEST_SKIP() << "run by tests/https/https_test.sh, which starts the servers";
    FetchFrom(trusted);
    EXPECT_EQ(ListRows(), kFixtureRows);
    std::istringstream urls(refused);
    for (std::string url; urls >> url;) {
        SCOPED_TRACE(url);
        FetchFrom(url);
        EXPECT_EQ(List().RowCount(), 0);
        EXPECT_EQ(::FindWindowA("#32770", nullptr), nullptr);
        FetchFrom(trusted);
        EXPECT_EQ(ListRows(), kFixtureRows);
    }
    EXPECT_TRUE(module_.AllReleased());
    EXPECT_EQ(TemporaryCsvFiles(), filesBefore_);
}

TEST_F(SheetServerFetch, SaveAsWritesOnlyCommaSeparatedText) {
    const std::string path = "Z:" + std::string(VELMORA_FIXTURES) + "/fixture.xlsx";
    char folder[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    const std::string csv = std::string(folder) + "sheetserver_format.csv";
    {
        AutomationObject application(automation_, automation_.CreateObject(kSpreadsheetProgId));
        AutomationObject book = application.Get("Workbooks").InvokeForObject("Open", {path});
        ASSERT_FALSE(book.Empty());
        book.Invoke("SaveAs", {csv, std::int32_t{51}});
        EXPECT_EQ(::GetFileAttributesA(csv.c_str()), INVALID_FILE_ATTRIBUTES);
        book.Invoke("SaveAs", {csv, std::int32_t{6}});
        EXPECT_NE(::GetFileAttributesA(csv.c_str()), INVALID_FILE_ATTRIBUTES);
        // Saved again over the file, without asking.
        book.Invoke("SaveAs", {csv, std::int32_t{6}});
        book.Invoke("Close");
        application.Invoke("Quit");
    }
    EXPECT_TRUE(module_.AllReleased());
    EXPECT_TRUE(::DeleteFileA(csv.c_str()));
}

// The kinds of invocation that the type information gives each member of Application.
TEST(SheetServer, TypeInformationDescribesEachMemberWithItsKind) {
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
    {
        SheetServerModule module;
        ComPtr<IDispatch> application;
        ASSERT_TRUE(module.NewApplication());
        ASSERT_TRUE(SUCCEEDED(module.NewApplication().As(&application)));
        ComPtr<ITypeInfo> info;
        ASSERT_TRUE(SUCCEEDED(application->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info)));
        TYPEATTR* attributes = nullptr;
        ASSERT_TRUE(SUCCEEDED(info->GetTypeAttr(&attributes)));
        EXPECT_EQ(attributes->typekind, TKIND_DISPATCH);
        std::vector<std::string> members;
        for (UINT i = 0; i < attributes->cFuncs; ++i) {
            FUNCDESC* function = nullptr;
            ASSERT_TRUE(SUCCEEDED(info->GetFuncDesc(i, &function)));
            BSTR name = nullptr;
            info->GetDocumentation(function->memid, &name, nullptr, nullptr, nullptr);
            char text[64] = {};
            ::WideCharToMultiByte(CP_ACP, 0, name, -1, text, sizeof text, nullptr, nullptr);
            members.push_back(std::string(text) + " " + std::to_string(function->invkind) + " " +
                              std::to_string(function->cParams) + " " +
                              std::to_string(function->elemdescFunc.tdesc.vt));
            ::SysFreeString(name);
            info->ReleaseFuncDesc(function);
        }
        info->ReleaseTypeAttr(attributes);
        // name, kind (1 method, 2 get, 4 put), parameters, result type
        const std::vector<std::string> expected{
            "DisplayAlerts 2 0 11", "DisplayAlerts 4 1 24", "Workbooks 2 0 9",
            "Cells 2 0 9",          "Quit 1 0 24",
        };
        EXPECT_EQ(members, expected);
    }
    ::CoUninitialize();
}

// The value of HKCR\Excel.Application\CLSID, or empty.
std::string RegisteredClass() {
    char value[64] = {};
    LONG size = sizeof value;
    return ::RegQueryValueA(HKEY_CLASSES_ROOT, "Excel.Application\\CLSID", value, &size) ==
                   ERROR_SUCCESS
               ? value
               : "";
}

void SetRegisteredClass(const std::string& value) {
    ::RegSetValueA(HKEY_CLASSES_ROOT, "Excel.Application\\CLSID", REG_SZ, value.c_str(),
                   static_cast<DWORD>(value.size()));
}

// The value of HKCR\CLSID\{ours}\<server kind>, or empty.
std::string ServerEntry(const char* kind) {
    char value[MAX_PATH] = {};
    LONG size = sizeof value;
    const std::string key = "CLSID\\{476D2A83-9D7D-4416-AB44-F50C3CA922E6}\\" + std::string(kind);
    return ::RegQueryValueA(HKEY_CLASSES_ROOT, key.c_str(), value, &size) == ERROR_SUCCESS ? value
                                                                                           : "";
}

// The server as it ships registers and unregisters itself; the test build is registered again
// afterwards, as the tests' prefix has it.
TEST(SheetServer, NeverTakesOverAnIdentifierRegisteredToAnotherClass) {
    const std::string ours = RegisteredClass();
    ASSERT_FALSE(ours.empty());
    const kit::ScopeExit testServerBack([] { RunBeside(kTestServer, "/RegServer"); });
    const std::string other = "{00024500-0000-0000-C000-000000000046}";
    SetRegisteredClass(other);
    EXPECT_EQ(RunBeside("sheetserver.exe", "/RegServer"), 1);
    EXPECT_EQ(RegisteredClass(), other);
    EXPECT_EQ(RunBeside("sheetserver.exe", "/UnregServer"), 0);
    EXPECT_EQ(RegisteredClass(), other) << "another class's identifier is left alone";
    SetRegisteredClass(ours);
    EXPECT_EQ(RunBeside("sheetserver.exe", "-regserver"), 0);
    EXPECT_EQ(RegisteredClass(), ours);
    // A local server, quoted, and no in-process entry beside it.
    EXPECT_EQ(ServerEntry("LocalServer32"), "\"" + BesideTestProgram("sheetserver.exe") + "\"");
    EXPECT_EQ(ServerEntry("InprocServer32"), "");
}

} // namespace
} // namespace velmora::test
