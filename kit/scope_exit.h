// Runs a routine when the scope ends, on every way out, exceptions included.
#pragma once

#include <utility>

namespace velmora {

template <typename Routine>
class ScopeExit {
public:
    explicit ScopeExit(Routine routine) : routine_(std::move(routine)) {}
    ~ScopeExit() {
        if (armed_)
            routine_();
    }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

    // The routine will not run.
    void Release() { armed_ = false; }

private:
    Routine routine_;
    bool armed_ = true;
};

} // namespace velmora
