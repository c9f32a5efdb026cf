/*
 * Serves canned HTTP responses on the loopback interface for tests, with one thread per
 * connection. The constructor binds and starts an accept thread. Each accepted socket gets its own
 * answering thread, which reads the request head, picks a response from the routes under the
 * shared lock, and sends it in the chosen manner. The stop event, the listener and the connection
 * list let the destructor wake every thread: Silent and Drip answers wait on the event, and
 * blocked recv calls end when their sockets are shut down.
 */
#include "tests/windows/testserver/http_server_win.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace velmora::test {
namespace {

struct WinsockScope {
    WinsockScope() {
        WSADATA data{};
        ::WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~WinsockScope() { ::WSACleanup(); }
};

// Loops because send may take only part of the buffer; it gives up silently at the first error or
// zero return, leaving the rest unsent.
void SendAll(SOCKET s, const std::string& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        const int n = ::send(s, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

// Only the statuses the tests use have their phrase; any other status, such as 500, is sent as
// "Error".
const char* Reason(int status) {
    return status == 200 ? "OK" : status == 302 ? "Found" : status == 404 ? "Not Found" : "Error";
}

} // namespace

// Reads a fixture from the directory named by VELMORA_FIXTURES; a missing file yields an empty
// string.
std::string FixtureBytes(const char* name) {
    std::ifstream file(std::string(VELMORA_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

HttpServer::HttpServer(unsigned short port) : stop_(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    // Started on the first construction and cleaned up at process exit, so sockets in any later
    // server stay usable.
    static WinsockScope winsock;
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = ::htons(port);
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    BOOL reuse = TRUE;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse), sizeof reuse);
    // On any failure the listener stays unset, Listening() is false and no thread starts.
    if (s == INVALID_SOCKET ||
        ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(s, 16) != 0) {
        if (s != INVALID_SOCKET)
            ::closesocket(s);
        return;
    }
    // With port 0 the system picks the port, so it is read back from the bound socket.
    int length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ::ntohs(address.sin_port);
    listener_ = s;
    accepting_ = std::thread([this] { Accept(); });
}

// The event is set first so Silent and Drip answers stop waiting. Closing the listener makes
// accept fail and the accept thread return. Joining that thread before the loop below means no new
// connection or thread is added while they are shut down and joined.
HttpServer::~HttpServer() {
    ::SetEvent(stop_);
    if (Listening()) {
        ::closesocket(listener_);
        accepting_.join();
    }
    {
        std::lock_guard guard(lock_);
        for (std::uintptr_t c : connections_)
            ::shutdown(c, SD_BOTH);
    }
    for (std::thread& t : answering_)
        t.join();
    ::CloseHandle(stop_);
}

std::string HttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpServer::Serve(const std::string& path, HttpResponse response) {
    std::lock_guard guard(lock_);
    routes_[path] = std::move(response);
}

void HttpServer::Accept() {
    for (;;) {
        const SOCKET connection = ::accept(listener_, nullptr, nullptr);
        if (connection == INVALID_SOCKET)
            return; // the listener was closed
        std::lock_guard guard(lock_);
        connections_.push_back(connection);
        answering_.emplace_back([this, connection] { Answer(connection); });
    }
}

void HttpServer::Answer(std::uintptr_t connection) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        const int n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    // For "GET /650.xlsx HTTP/1.1", start is 4 and end is 12, giving "/650.xlsx". With no space,
    // find returns npos and npos + 1 wraps to 0, so the path is empty and the 404 stands.
    const std::size_t start = request.find(' ') + 1, end = request.find(' ', start);
    const std::string path =
        start && end != std::string::npos ? request.substr(start, end - start) : "";
    HttpResponse response{404, "not found"};
    {
        std::lock_guard guard(lock_);
        if (const auto found = routes_.find(path); found != routes_.end())
            response = found->second;
        // Any RedirectOnward route that is a prefix of the path overrides an exact match: with
        // "/loop" served that way, "/loop/x" is redirected to "/loop/x/x", and so on without end.
        for (const auto& [route, served] : routes_)
            if (served.delivery == Delivery::RedirectOnward && path.starts_with(route))
                response = {302, "", Delivery::RedirectOnward, path + "/x"};
    }
    // Holds the connection open with nothing sent until the destructor sets the event.
    if (response.delivery == Delivery::Silent) {
        ::WaitForSingleObject(stop_, INFINITE); // until the server stops
    } else {
        const std::string head =
            "HTTP/1.1 " + std::to_string(response.status) + " " + Reason(response.status) +
            "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
            std::to_string(response.body.size()) +
            (response.location.empty() ? "" : "\r\nLocation: " + response.location) +
            "\r\nConnection: close\r\n\r\n";
        SendAll(connection, head);
        // Each piece first waits up to 100 ms on the stop event, so a 1000-byte body goes out in
        // four pieces over about 400 ms, and stopping the server ends it early.
        if (response.delivery == Delivery::Drip) {
            constexpr std::size_t kPiece = 256;
            for (std::size_t i = 0;
                 i < response.body.size() && ::WaitForSingleObject(stop_, 100) == WAIT_TIMEOUT;
                 i += kPiece) {
                const int piece = static_cast<int>(std::min(kPiece, response.body.size() - i));
                if (::send(connection, response.body.data() + i, piece, 0) != piece)
                    break;
            }
        } else {
            // Content-Length still gives the whole size, so for a 1000-byte body the client is
            // promised 1000 bytes and gets 500.
            SendAll(connection, response.delivery == Delivery::HalfThenClose
                                    ? response.body.substr(0, response.body.size() / 2)
                                    : response.body);
        }
        ::shutdown(connection, SD_SEND);
        // After the send side is shut, input is read until the client closes, so the socket is
        // closed only once the client has finished.
        while (::recv(connection, buffer, sizeof buffer, 0) > 0) {
        }
    }
    // Removed under the lock, so the destructor never shuts down a socket already closed here.
    std::lock_guard guard(lock_);
    std::erase(connections_, connection);
    ::closesocket(connection);
}

} // namespace velmora::test
