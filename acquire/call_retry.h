// When a call that the spreadsheet application rejected is tried again. A busy application
// answers "retry later"; it is asked again after a short wait, for up to a minute in all, and
// then the call is given up. A call rejected outright is given up at once. A call given up
// fails like any other automation call: the fetch's sequence runs on without its result.
#pragma once

#include <cstdint>

namespace velmora {

enum class Rejection {
    RetryLater, // the server is busy now
    Rejected,   // the server will not take the call
};

inline constexpr std::int32_t kGiveUpCall = -1;
inline constexpr std::uint32_t kRetryWithinMs = 60000;
inline constexpr std::int32_t kRetryAfterMs = 250;

// The wait before the next try, in milliseconds, or kGiveUpCall; `elapsedMs` is the time since
// the call was first made.
constexpr std::int32_t RetryDelay(Rejection rejection, std::uint32_t elapsedMs) {
    return rejection == Rejection::RetryLater && elapsedMs < kRetryWithinMs ? kRetryAfterMs
                                                                            : kGiveUpCall;
}

} // namespace velmora
