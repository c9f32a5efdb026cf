// Fetches a URL with WinINet, under deadlines of its own and a size cap.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace sheetserver {

struct DownloadLimits {
    DWORD connectMs = 10000; // until the server accepts the connection
    DWORD silenceMs = 30000; // longest wait for the next bytes
    // The whole transfer, however steadily bytes arrive: enough for the size cap at about
    // 220 KB/s, a slow line; a drip feed cannot hold the caller longer.
    DWORD totalMs = 300000;
    std::uint64_t maxBytes = 64ull << 20;
    int maxRedirects = 10; // followed per download, each to a web address
};

// The body of a 200 response, complete, after at most `maxRedirects` redirects. False, with a
// description, for any other status, a refused or timed-out connection, a redirect to anything
// but a web address or one too many, a body cut short, or one over the cap.
// Whether a name is an http:// or https:// address.
bool IsWebAddress(const std::wstring& name);

bool Download(const std::wstring& url, const DownloadLimits& limits, std::string& body,
              std::wstring& error);

} // namespace sheetserver
