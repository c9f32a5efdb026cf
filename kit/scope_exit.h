// Runs a routine when the scope ends, on every way out, exceptions included, unless dismissed
// before. The routine must not throw: the end of a scope is no place to fail.
#pragma once

#include <utility>

namespace kit {

template <typename Routine> class ScopeExit {
public:
    explicit ScopeExit(Routine routine) noexcept(noexcept(Routine(std::move(routine))))
        : routine_(std::move(routine)) {}
    ~ScopeExit() noexcept {
        if (armed_)
            routine_();
    }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

    // The routine will not run.
    void Dismiss() noexcept { armed_ = false; }

private:
    Routine routine_;
    bool armed_ = true;
};

} // namespace kit
