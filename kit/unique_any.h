// Owning wrappers for Windows handles, in the style of WIL's unique_any: one template, and a
// line per kind of handle naming the routine that closes it and the value that means none.
#pragma once

#include <utility>

namespace kit {

// How a kind of handle is closed, with null as "none".
template <typename HandleType, auto CloseRoutine> struct ClosedBy {
    using Handle = HandleType;
    static constexpr Handle None() { return Handle{}; }
    static void Close(Handle handle) { CloseRoutine(handle); }
};

template <typename Policy> class UniqueAny {
public:
    using Handle = typename Policy::Handle;

    UniqueAny() = default;
    explicit UniqueAny(Handle handle) : handle_(handle) {}
    ~UniqueAny() { Reset(); }
    UniqueAny(UniqueAny&& other) noexcept : handle_(other.Release()) {}
    UniqueAny& operator=(UniqueAny&& other) noexcept {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    UniqueAny(const UniqueAny&) = delete;
    UniqueAny& operator=(const UniqueAny&) = delete;

    Handle Get() const { return handle_; }
    explicit operator bool() const { return handle_ != Policy::None(); }
    // Hands the handle over; the object then holds none.
    Handle Release() { return std::exchange(handle_, Policy::None()); }
    void Reset(Handle handle = Policy::None()) {
        if (handle_ != Policy::None())
            Policy::Close(handle_);
        handle_ = handle;
    }
    // For a routine that returns a handle through a pointer.
    Handle* Put() {
        Reset();
        return &handle_;
    }

private:
    Handle handle_ = Policy::None();
};

} // namespace kit
