// When a call that the spreadsheet application rejected is tried again. A busy application
// answers "retry later"; it is asked again after a short wait. A fetch has one minute of such
// waiting in all, over all its calls: once that is spent, every rejected call is given up at
// once, so a server that stays busy cannot hold the window for a minute per call. A call
// rejected outright is given up at once. A call given up fails like any other automation call:
// the fetch's sequence runs on without its result.
#pragma once

#include <cstdint>

namespace velmora {

enum class Rejection {
    RetryLater, // the server is busy now
    Rejected,   // the server will not take the call
};

inline constexpr std::int32_t kGiveUpCall = -1;
inline constexpr std::uint32_t kRetryBudgetMs = 60000;
inline constexpr std::int32_t kRetryAfterMs = 250;
// COM tries again at once when told less than 100 ms: the wait must be a real one.
static_assert(kRetryAfterMs >= 100);

// The retry budget of one fetch. COM tells, at each rejection, the time since the rejected call
// was first made; a call's time counts from its first rejection to its last one.
class RetryBudget {
public:
    // The wait before the next try, in milliseconds, or kGiveUpCall.
    std::int32_t Delay(Rejection rejection, std::uint32_t elapsedMs) {
        if (elapsedMs < lastElapsedMs_) // a new call: the one before has ended
            spentMs_ += lastElapsedMs_;
        lastElapsedMs_ = elapsedMs;
        const std::uint64_t spent = spentMs_ + elapsedMs;
        return rejection == Rejection::RetryLater && spent < kRetryBudgetMs ? kRetryAfterMs
                                                                            : kGiveUpCall;
    }

private:
    std::uint64_t spentMs_ = 0;       // by the calls before this one
    std::uint32_t lastElapsedMs_ = 0; // of the call rejected last
};

} // namespace velmora
