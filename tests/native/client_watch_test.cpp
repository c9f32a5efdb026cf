// When the stand-in takes its client to be gone: idle for the limit, with no call in progress.
#include "sheetserver/client_watch.h"

#include <gtest/gtest.h>

#include <vector>

namespace sheetserver {
namespace {

// The cases show that the limit is inclusive and is counted from the last call's end: a call
// ending at 1600 is gone at 3600, which is 1600+2000, but not at 3599.
TEST(ClientWatch, TheClientIsGoneAfterTheLimitWithoutACallButNeverDuringOne) {
    enum class Step { Start, End, Look };
    struct Event {
        Step step;
        std::uint64_t atMs;
        // This field is ignored for Start and End events.
        bool gone; // for Look
    };
    struct Case {
        const char* name;
        std::vector<Event> events;
    } const cases[] = {
        {"no call from the start", {{Step::Look, 1999, false}, {Step::Look, 2000, true}}},
        {"each call starts the time again",
         {{Step::Start, 1500, false},
          {Step::End, 1600, false},
          {Step::Look, 3599, false},
          {Step::Look, 3600, true}}},
        {"a long call is never idle",
         {{Step::Start, 100, false},
          {Step::Look, 300000, false}, // five minutes into a download
          {Step::End, 300100, false},
          {Step::Look, 302099, false},
          {Step::Look, 302100, true}}},
        {"nested calls: idle once the outer one has ended",
         {{Step::Start, 0, false},
          {Step::Start, 10, false},
          {Step::End, 20, false},
          {Step::Look, 5000, false},
          {Step::End, 6000, false},
          {Step::Look, 8000, true}}},
        {"an end without a start does not count below zero",
         {{Step::End, 0, false}, {Step::Start, 10, false}, {Step::Look, 9000, false}}},
    };
    // Every case uses a limit of 2000 ms, so the expected times are each the last call's end plus
    // 2000.
    constexpr std::uint32_t kLimitMs = 2000;
    for (const Case& c : cases) {
        // A fresh watch for each case, so no call count or time carries over.
        ClientWatch watch(0);
        for (const Event& event : c.events) {
            switch (event.step) {
            case Step::Start: watch.CallStarted(event.atMs); break;
            case Step::End: watch.CallEnded(event.atMs); break;
            case Step::Look:
                // With no Start seen, the watch counts from 0, which is why the first case is gone
                // at 2000. The last case shows an unmatched End cannot cancel the next Start.
                EXPECT_EQ(watch.ClientGone(event.atMs, kLimitMs), event.gone)
                    << c.name << " at " << event.atMs;
                break;
            }
        }
    }
}

} // namespace
} // namespace sheetserver
