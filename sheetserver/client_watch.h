// When the server's client is taken to be gone. A client that dies is not always run down by
// COM (never under Wine; on Windows after some minutes), and a single-use server that waits for
// its last release would then run for ever. So the server watches its calls: once no call has
// come for the idle limit, and none is in progress, the client is gone and the server ends. A
// call in progress never counts as idle: an Open that downloads for minutes is not cut short.
#pragma once

#include <cstdint>

namespace sheetserver {

// Long enough for a client that is merely slow between two calls (a fetch makes its calls one
// after another, within one click), short enough that a dead client's server goes soon.
inline constexpr std::uint32_t kClientIdleLimitMs = 120000;

class ClientWatch {
public:
    // `nowMs` is a monotonic clock; the watch starts idle at the time it is made.
    explicit ClientWatch(std::uint64_t nowMs) : lastActivityMs_(nowMs) {}

    void CallStarted(std::uint64_t nowMs) {
        ++inProgress_;
        lastActivityMs_ = nowMs;
    }
    void CallEnded(std::uint64_t nowMs) {
        if (inProgress_ > 0)
            --inProgress_;
        lastActivityMs_ = nowMs;
    }
    bool ClientGone(std::uint64_t nowMs, std::uint32_t limitMs) const {
        return inProgress_ == 0 && nowMs - lastActivityMs_ >= limitMs;
    }

private:
    std::uint64_t lastActivityMs_;
    int inProgress_ = 0;
};

} // namespace sheetserver
