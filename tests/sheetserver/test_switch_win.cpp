// The test switch of the server's test build: see test_switch_win.h. Never linked into the
// server that ships.
#include "tests/sheetserver/test_switch_win.h"

#include "kit/com_values_win.h"
#include "kit/handles_win.h"
#include "kit/static_com_object_win.h"
#include "sheetserver/download_win.h"
#include "sheetserver/text_win.h"

#include <objbase.h>
#include <oleauto.h>

#include <cstdlib>
#include <optional>
#include <string>

#ifndef SHEETSERVER_TEST_BUILD
#error "the test switch belongs to the test build of the server only"
#endif

namespace sheetserver {
namespace {

// Settings read once from the switch file. The defaults mean no log, no delay, no busy play, no
// death, the build's own download limits, and the idle limit kClientIdleLimitMs.
struct TestSwitch {
    std::wstring callLog;                 // "log=PATH": a UTF-8 line per call and per object end
    DWORD slowOpenMs = 0;                 // "slow-open-ms=N": Open waits this long first
    DWORD busyMs = 0;                     // "busy-ms=N": calls are rejected this long after Open
    bool dieInOpen = false;               // "die-in=Open": the process ends inside Open
    bool dieInSaveAs = false;             // "die-in=SaveAs": it ends once part of the file is out
    std::optional<DownloadLimits> limits; // "timeouts=CONNECT,SILENCE,TOTAL" in milliseconds
    std::uint32_t idleMs = kClientIdleLimitMs; // "idle-ms=N": the client is gone after this
};

// A function-local static: one instance per process, made on first use. LoadTestSwitch fills it,
// so a hook that runs before StartTestSwitch sees the defaults.
TestSwitch& Switch() {
    static TestSwitch loaded;
    return loaded;
}

// When the server stops playing busy (GetTickCount64 time).
ULONGLONG& BusyUntil() {
    // Zero means not busy, because GetTickCount64 is never below zero.
    static ULONGLONG until = 0;
    return until;
}

// Sharing read and write lets a test read the log, and later opens append to it, while a handle is
// open. The returned handle may be invalid, so callers test it.
kit::UniqueFile OpenFile(const std::wstring& path, DWORD access, DWORD disposition) {
    return kit::UniqueFile(::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Unknown keys are ignored, and a later line with the same key overrides an earlier one. Numbers
// go through strtoul in base 10, so a value with no digits, such as "busy-ms=x", gives 0 and turns
// that setting off. Any die-in value other than Open or SaveAs clears both.
void Apply(TestSwitch& settings, const std::string& key, const std::string& value) {
    const auto number = [&] {
        return static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
    };
    if (key == "log") {
        settings.callLog = FromUtf8(value);
    } else if (key == "slow-open-ms") {
        settings.slowOpenMs = number();
    } else if (key == "busy-ms") {
        settings.busyMs = number();
    } else if (key == "die-in") {
        settings.dieInOpen = value == "Open";
        settings.dieInSaveAs = value == "SaveAs";
    } else if (key == "idle-ms") {
        settings.idleMs = number();
    } else if (key == "timeouts") {
        // Each strtoul stops at the first non-digit, and one comma after it is skipped.
        // "5000,200,9000" gives connect 5000, silence 200 and total 9000. "5000" alone leaves next
        // at the terminator, so silence and total parse as 0.
        DownloadLimits limits;
        char* next = nullptr;
        limits.connectMs = static_cast<DWORD>(std::strtoul(value.c_str(), &next, 10));
        limits.silenceMs = static_cast<DWORD>(std::strtoul(next + (*next == ','), &next, 10));
        limits.totalMs = static_cast<DWORD>(std::strtoul(next + (*next == ','), &next, 10));
        settings.limits = limits;
    }
}

// A value as the log shows it: texts quoted, with line breaks escaped.
std::string Describe(const VARIANT& value) {
    // A by-reference VARIANT is followed one level, so the log shows the value pointed at.
    const VARIANT& plain = value.vt == (VT_BYREF | VT_VARIANT) ? *value.pvarVal : value;
    // Booleans are taken before the conversion, which would otherwise print them as numbers.
    if (plain.vt == VT_BOOL)
        return plain.boolVal ? "true" : "false";
    kit::Variant text;
    if (FAILED(::VariantChangeType(text.Get(), const_cast<VARIANT*>(&plain), 0, VT_BSTR)))
        return "?";
    const std::string shown = ToUtf8({text->bstrVal, ::SysStringLen(text->bstrVal)});
    // Only texts are quoted; a number is logged as it converts, for example 5.
    if ((plain.vt & VT_TYPEMASK) != VT_BSTR)
        return shown;
    std::string quoted = "\"";
    // CR, LF and quote are escaped so that each call stays on one log line; a\nb is logged as
    // "a\nb" with a backslash. Other bytes, backslash included, pass unchanged.
    for (char c : shown)
        quoted += c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '"' ? "\\\"" : std::string(1, c);
    return quoted + "\"";
}

// With MEMBERID_NIL, GetDocumentation gives the type's own name instead of a member's.
std::string Name(ITypeInfo* type, MEMBERID id) {
    kit::Bstr name;
    if (!type || FAILED(type->GetDocumentation(id, name.Put(), nullptr, nullptr, nullptr)))
        return "?";
    return ToUtf8(name.View());
}

// Puts are tested first. A call flagged both as a method and as a get, as late-bound callers often
// send, is logged as a method.
const char* Kind(WORD flags) {
    return flags & DISPATCH_PROPERTYPUT      ? "put"
           : flags & DISPATCH_PROPERTYPUTREF ? "putref"
           : flags & DISPATCH_METHOD         ? "method"
                                             : "get";
}

// The file is opened, appended to and closed for every line, so each line is on disk before any
// later ExitProcess. A failure to open or write loses the line without error.
void LogLine(const std::string& line) {
    if (Switch().callLog.empty())
        return;
    kit::UniqueFile log = OpenFile(Switch().callLog, FILE_APPEND_DATA, OPEN_ALWAYS);
    const std::string text = line + "\n";
    DWORD written = 0;
    if (log)
        ::WriteFile(log.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// The line is logged first. ExitProcess(3) then ends the server in the middle of the call, so the
// client sees its server vanish.
[[noreturn]] void Die(const char* where) {
    LogLine(std::string("dies in ") + where);
    ::ExitProcess(3);
}

bool PlayingBusy() {
    return ::GetTickCount64() < BusyUntil();
}

// Plays a busy spreadsheet application when the switch asks for it: calls that come in then
// are rejected, to be retried later.
class BusyFilter final : public kit::StaticComObject<IMessageFilter, IID_IMessageFilter> {
public:
    // While playing busy, the incoming call is refused with SERVERCALL_RETRYLATER, and the
    // caller's own message filter decides whether to retry.
    DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) override {
        if (!PlayingBusy())
            return SERVERCALL_ISHANDLED;
        LogLine("rejects a call");
        return SERVERCALL_RETRYLATER;
    }
    // Calls this process makes itself are never retried: -1 cancels them.
    DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK, DWORD, DWORD) override { return DWORD(-1); }
    DWORD STDMETHODCALLTYPE MessagePending(HTASK, DWORD, DWORD) override {
        return PENDINGMSG_WAITDEFPROCESS;
    }
};

// One filter per process, registered only when busy-ms is nonzero.
BusyFilter g_busyFilter;
// Records whether the filter was registered, so EndTestSwitch removes only a filter that
// StartTestSwitch set.
bool g_playsBusy = false;

// Looks up the module that holds this function rather than the process's executable, so the DLL
// build finds the switch beside the DLL. UNCHANGED_REFCOUNT means no FreeLibrary is owed.
std::wstring BesideProgram(const wchar_t* fileName) {
    wchar_t path[MAX_PATH] = {};
    HMODULE self = nullptr; // the module of this code: the EXE, or the DLL of in-process tests
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                             GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&BesideProgram), &self);
    const DWORD length = ::GetModuleFileNameW(self, path, MAX_PATH);
    std::wstring beside(path, length);
    // With no slash or backslash, find_last_of gives npos, and npos + 1 wraps to 0, so only
    // fileName is returned. A failed GetModuleFileNameW gives length 0 and has the same result.
    return beside.substr(0, beside.find_last_of(L"\\/") + 1) + fileName;
}

// A missing file changes nothing and logs nothing. One ReadFile takes at most 4096 bytes, and
// lines beyond that are not seen.
void LoadTestSwitch(const std::wstring& path) {
    kit::UniqueFile file = OpenFile(path, GENERIC_READ, OPEN_EXISTING);
    if (!file)
        return;
    char buffer[4096];
    DWORD read = 0;
    if (!::ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr))
        return;
    std::string text(buffer, read);
    TestSwitch& settings = Switch();
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Lines without '=' are skipped. Key and value are not trimmed, so "log = x" has the key
        // "log " and is ignored.
        if (const std::size_t equals = line.find('='); equals != std::string::npos)
            Apply(settings, line.substr(0, equals), line.substr(equals + 1));
        start = end + 1;
    }

    // This is logged only after loading, because the log path itself comes from the file.
    LogLine("started " + std::to_string(::GetCurrentProcessId()));
}

} // namespace

void StartTestSwitch() {
    LoadTestSwitch(BesideProgram(L"sheetserver.test"));
    // If busy-ms is set but registration fails, g_playsBusy stays false. AfterOpen still starts
    // the busy window, but no filter rejects calls.
    g_playsBusy = Switch().busyMs && SUCCEEDED(::CoRegisterMessageFilter(&g_busyFilter, nullptr));
}

void EndTestSwitch() {
    if (g_playsBusy)
        ::CoRegisterMessageFilter(nullptr, nullptr);
    g_playsBusy = false;
}

void ServerEnded() {
    LogLine("ends");
}

// Logs one line per call, such as TYPE method MEMBER("a", 5), with names from the type info, or ?
// when they are missing.
void LogCall(ITypeInfo* type, DISPID id, WORD flags, const DISPPARAMS& params) {
    if (Switch().callLog.empty())
        return;

    std::string line = Name(type, MEMBERID_NIL) + " " + Kind(flags) + " " + Name(type, id) + "(";
    // Positional arguments are stored last first; a put's value is the one named argument.
    for (UINT i = params.cArgs; i-- > 0;)
        line += Describe(params.rgvarg[i]) + (i > 0 ? ", " : "");
    LogLine(line + ")");
}

void LogObjectEnd(ITypeInfo* type) {
    if (!Switch().callLog.empty())
        LogLine(Name(type, MEMBERID_NIL) + " ends");
}

void BeforeOpen() {
    // Death is tested before the delay, so die-in=Open ends the process at once, whatever
    // slow-open-ms says.
    if (Switch().dieInOpen)
        Die("Open");
    if (Switch().slowOpenMs)
        ::Sleep(Switch().slowOpenMs);
}

void AfterOpen() {
    // The busy window starts when Open finishes: busy-ms=2000 rejects calls for two seconds from
    // then.
    if (Switch().busyMs)
        BusyUntil() = ::GetTickCount64() + Switch().busyMs;
}

std::uint32_t ClientIdleLimitMs() {
    return Switch().idleMs;
}

void ClientTakenAsGone() {
    LogLine("client gone");
}

DownloadLimits DownloadLimitsInForce() {
    // Without a timeouts line or a call to SetDownloadLimitsForTest, the default DownloadLimits
    // apply.
    return Switch().limits.value_or(DownloadLimits{});
}

void SetDownloadLimitsForTest(const DownloadLimits& limits) {
    // Overrides any limits read from the switch file.
    Switch().limits = limits;
}

std::size_t LengthToWrite(std::size_t length) {
    // With die-in=SaveAs only half is written, for example 1000 bytes become 500. AfterSavedPiece
    // then ends the process and leaves a partial file.
    return Switch().dieInSaveAs ? length / 2 : length;
}

void AfterSavedPiece() {
    if (Switch().dieInSaveAs)
        Die("SaveAs");
}

} // namespace sheetserver
