// Runs a routine when the scope ends, on every way out, exceptions included.
#pragma once

#include <utility>

namespace kit {

template <typename Routine> class ScopeExit {
public:
    explicit ScopeExit(Routine routine) : routine_(std::move(routine)) {}
    ~ScopeExit() { routine_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    Routine routine_;
};

} // namespace kit
