/*
 * Reads files and answers questions about them through the ANSI Win32 file functions. Opened files
 * are wrapped in a ReadableFile that owns the handle and shares the file for both reading and
 * writing. Size, existence, removal and the temporary folder each take a single system call.
 */
#include "acquire/files_win.h"

#include "kit/handles_win.h"

#include <windows.h>

namespace velmora {
namespace {

// An open file, closed when the object goes.
class Win32File final : public ReadableFile {
public:
    // Members initialise in declaration order, so handle_ is taken from file_ after the move.
    explicit Win32File(kit::UniqueFile file) : file_(std::move(file)), handle_(file_.Get()) {}

    std::int64_t Read(char* buffer, std::int32_t size) override {
        DWORD got = 0;
        // A failed read gives -1; success with zero bytes means the end of the file.
        if (!::ReadFile(handle_, buffer, static_cast<DWORD>(size), &got, nullptr))
            return -1;
        return got;
    }

    bool SetPosition(std::int64_t position) override {
        // The 64-bit position is split in halves: 0x100000010 gives high 1 and low 0x10.
        LONG high = static_cast<LONG>(position >> 32);
        const DWORD low =
            ::SetFilePointer(handle_, static_cast<LONG>(position & 0xFFFFFFFF), &high, FILE_BEGIN);
        // INVALID_SET_FILE_POINTER is also a valid low half, so only GetLastError marks a failure.
        return !(low == INVALID_SET_FILE_POINTER && ::GetLastError() != NO_ERROR);
    }

    // Measured by moving to the end and back, so the position is kept.
    std::int64_t Length() override {
        LONG high = 0;
        const DWORD here = ::SetFilePointer(handle_, 0, &high, FILE_CURRENT);
        if (here == INVALID_SET_FILE_POINTER && ::GetLastError() != NO_ERROR)
            return -1;
        const std::int64_t current = (std::int64_t{high} << 32) | here;
        LONG endHigh = 0;
        const DWORD end = ::SetFilePointer(handle_, 0, &endHigh, FILE_END);
        if (end == INVALID_SET_FILE_POINTER && ::GetLastError() != NO_ERROR)
            return -1;
        const std::int64_t length = (std::int64_t{endHigh} << 32) | end;
        // If the old position cannot be restored, the whole measurement counts as failed.
        return SetPosition(current) ? length : -1;
    }

private:
    kit::UniqueFile file_;
    HANDLE handle_;
};

} // namespace

std::int32_t Win32Files::FileSize(const std::string& path) {
    WIN32_FIND_DATAA data{};
    const kit::UniqueFind find(::FindFirstFileA(path.c_str(), &data));
    // -1 when no file matches the path.
    if (!find)
        return -1;
    // Only the low 32 bits of the size are kept, so the value holds only for files below 2 GiB.
    return static_cast<std::int32_t>(data.nFileSizeLow);
}

std::unique_ptr<ReadableFile> Win32Files::OpenForReading(const std::string& path) {
    kit::UniqueFile file(::CreateFileA(path.c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return nullptr;
    return std::make_unique<Win32File>(std::move(file));
}

bool Win32Files::FileExists(const std::string& path) {
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void Win32Files::RemoveFile(const std::string& path) {
    ::DeleteFileA(path.c_str());
}

std::string Win32Files::TempFolder() {
    char buffer[MAX_PATH] = {};
    const DWORD length = ::GetTempPathA(MAX_PATH, buffer);
    // Zero means failure, and MAX_PATH or more means the buffer was too small; both yield an empty
    // folder.
    if (length == 0 || length >= MAX_PATH)
        return {};
    return std::string(buffer, length);
}

} // namespace velmora
