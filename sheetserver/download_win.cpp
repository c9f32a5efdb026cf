// WinINet blocks without a deadline under Wine, which ignores its time-out options. So the
// transfer runs on a worker thread, and the caller watches the clock: when the connection or
// the next bytes are late, it closes the transfer's handles and stops waiting. The worker holds
// a reference to this module until it has returned, so a late worker never runs unloaded code.
#include "sheetserver/download_win.h"

#include "kit/handles_win.h"
#include "sheetserver/dispatch_win.h"

#include <wininet.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace sheetserver {
namespace {

using UniqueInternet = kit::UniqueAny<kit::ClosedBy<HINTERNET, ::InternetCloseHandle>>;

class Transfer {
public:
    Transfer(std::wstring url, const DownloadLimits& limits)
        : url_(std::move(url)), limits_(limits) {}

    void Run();

    // The caller gives up: whatever the worker does next fails on closed handles. (Between its
    // check and its next call the worker could in principle meet a reused handle value; that
    // call would only fail too.)
    void Abandon() {
        std::lock_guard guard(lock_);
        abandoned_ = true;
        CloseLocked();
    }

    bool Connected() const { return connected_; }
    ULONGLONG ProgressAt() const { return progressAt_; }
    bool Succeeded() const { return ok_; }
    std::string& Body() { return body_; }
    const std::wstring& Error() const { return error_; }

private:
    static void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID, DWORD) {
        auto* transfer = reinterpret_cast<Transfer*>(context);
        if (!transfer)
            return; // the session handle, which carries no context
        if (status == INTERNET_STATUS_CONNECTED_TO_SERVER)
            transfer->connected_ = true;
        if (status == INTERNET_STATUS_CONNECTED_TO_SERVER ||
            status == INTERNET_STATUS_RESPONSE_RECEIVED)
            transfer->progressAt_ = ::GetTickCount64();
    }

    // Keeps a new handle for closing, in place of the one before it, unless the caller has
    // given up already.
    bool Adopt(HINTERNET handle, UniqueInternet& slot) {
        UniqueInternet adopted(handle);
        std::lock_guard guard(lock_);
        if (abandoned_)
            return false; // closed on the way out
        slot = std::move(adopted);
        return true;
    }

    void CloseLocked() {
        request_.Reset();
        internet_.Reset();
    }

    bool Fail(const std::wstring& error) {
        error_ = error;
        return false;
    }
    bool Fetch();
    bool Open(HINTERNET internet);
    bool ReadBody();

    const std::wstring url_;
    const DownloadLimits limits_;
    std::mutex lock_;
    UniqueInternet internet_, request_;
    bool abandoned_ = false;
    std::atomic<bool> connected_{false};
    std::atomic<ULONGLONG> progressAt_{::GetTickCount64()};
    // Written by the worker, read by the caller only after the worker has ended.
    std::string body_;
    std::wstring error_;
    bool ok_ = false;
};

void Transfer::Run() {
    ok_ = Fetch();
    if (!ok_)
        body_.clear();
    std::lock_guard guard(lock_);
    CloseLocked();
}

bool Transfer::Fetch() {
    HINTERNET internet =
        ::InternetOpenW(L"Velmora sheet server", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!internet || !Adopt(internet, internet_))
        return Fail(L"WinINet could not start.");
    ::InternetSetStatusCallbackW(internet, &Transfer::OnStatus);
    return Open(internet) && ReadBody();
}

// Opens the URL, following redirects ourselves: WinINet would follow them for as long as the
// server sends them, and to any scheme.
bool Transfer::Open(HINTERNET internet) {
    constexpr DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                            INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_AUTH |
                            INTERNET_FLAG_NO_AUTO_REDIRECT;
    std::wstring url = url_;
    for (int redirects = 0;; ++redirects) {
        if (!IsWebAddress(url))
            return Fail(L"The server redirected to something other than a web address.");
        HINTERNET request = ::InternetOpenUrlW(internet, url.c_str(), nullptr, 0, flags,
                                               reinterpret_cast<DWORD_PTR>(this));
        if (!request || !Adopt(request, request_))
            return Fail(L"The server could not be reached (error " +
                        std::to_wstring(::GetLastError()) + L").");
        connected_ = true;
        progressAt_ = ::GetTickCount64();
        DWORD status = 0, size = sizeof status;
        if (!::HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status,
                              &size, nullptr))
            return Fail(L"The server sent no HTTP status.");
        if (status == 200)
            return true;
        const bool redirect =
            status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        if (!redirect)
            return Fail(L"The server answered with HTTP status " + std::to_wstring(status) + L".");
        if (redirects == limits_.maxRedirects)
            return Fail(L"The server redirected more than " +
                        std::to_wstring(limits_.maxRedirects) + L" times.");
        wchar_t location[2048] = {};
        size = sizeof location;
        if (!::HttpQueryInfoW(request, HTTP_QUERY_LOCATION, location, &size, nullptr))
            return Fail(L"The server redirected without a location.");
        wchar_t next[4096] = {};
        DWORD length = ARRAYSIZE(next);
        if (!::InternetCombineUrlW(url.c_str(), location, next, &length, ICU_NO_ENCODE))
            return Fail(L"The server redirected to an address that cannot be read.");
        url.assign(next, length);
    }
}

// Reads what has arrived as it arrives, so that every byte counts as progress: a large read
// would wait until it was full.
bool Transfer::ReadBody() {
    wchar_t lengthText[32] = {};
    DWORD size = sizeof lengthText;
    std::uint64_t expected = UINT64_MAX; // unknown
    if (::HttpQueryInfoW(request_.Get(), HTTP_QUERY_CONTENT_LENGTH, lengthText, &size, nullptr)) {
        expected = std::wcstoull(lengthText, nullptr, 10);
        if (expected > limits_.maxBytes)
            return Fail(L"The workbook is larger than the download limit.");
        body_.reserve(static_cast<std::size_t>(expected));
    }
    constexpr DWORD kChunk = 1 << 20;
    const std::unique_ptr<char[]> buffer(new char[kChunk]);
    for (;;) {
        DWORD available = 0, read = 0;
        if (!::InternetQueryDataAvailable(request_.Get(), &available, 0, 0) ||
            !::InternetReadFile(request_.Get(), buffer.get(),
                                std::min<DWORD>(std::max<DWORD>(available, 1), kChunk), &read))
            return Fail(L"The download broke off (error " + std::to_wstring(::GetLastError()) +
                        L").");
        if (read == 0)
            break;
        progressAt_ = ::GetTickCount64();
        if (body_.size() + read > limits_.maxBytes)
            return Fail(L"The workbook is larger than the download limit.");
        body_.append(buffer.get(), read);
    }
    if (expected != UINT64_MAX && body_.size() != expected)
        return Fail(L"The download ended before the whole workbook had arrived.");
    return true;
}

DWORD WINAPI Worker(void* parameter) {
    {
        std::unique_ptr<std::shared_ptr<Transfer>> transfer(
            static_cast<std::shared_ptr<Transfer>*>(parameter));
        (*transfer)->Run();
    }
    ::FreeLibraryAndExitThread(ThisModule(), 0);
}

} // namespace

bool IsWebAddress(const std::wstring& name) {
    auto startsWith = [&](const wchar_t* prefix) {
        return ::_wcsnicmp(name.c_str(), prefix, wcslen(prefix)) == 0;
    };
    return startsWith(L"http://") || startsWith(L"https://");
}

bool Download(const std::wstring& url, const DownloadLimits& limits, std::string& body,
              std::wstring& error) {
    auto transfer = std::make_shared<Transfer>(url, limits);
    kit::UniqueModule pinned; // the worker's reference, released as it exits
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&Worker),
                         pinned.Put());
    auto parameter = std::make_unique<std::shared_ptr<Transfer>>(transfer);
    const kit::UniqueHandle thread(::CreateThread(nullptr, 0, Worker, parameter.get(), 0, nullptr));
    if (!thread) {
        error = L"No worker thread could be started.";
        return false;
    }
    parameter.release(); // the worker's now, with the module reference
    pinned.Release();
    const ULONGLONG start = ::GetTickCount64();
    while (::WaitForSingleObject(thread.Get(), 20) == WAIT_TIMEOUT) {
        const ULONGLONG now = ::GetTickCount64();
        const wchar_t* late =
            !transfer->Connected() && now - start > limits.connectMs ? L"The connection timed out."
            : transfer->Connected() && now - transfer->ProgressAt() > limits.silenceMs
                ? L"The server went silent."
            : now - start > limits.totalMs ? L"The download took too long."
                                           : nullptr;
        if (late) {
            transfer->Abandon();
            error = late;
            return false;
        }
    }
    if (!transfer->Succeeded()) {
        error = transfer->Error();
        return false;
    }
    body = std::move(transfer->Body());
    return true;
}

} // namespace sheetserver
